// A fresh job with the task server's log open in a temporary folder, a
// template file opened on unit 12, and the log's entries read back as kind and
// text.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/file_units.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx::test {

struct LogEntry {
  std::string kind;
  std::string text;
  bool operator==(const LogEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const LogEntry& e) { return os << e.kind << ";" << e.text; }

class TaskServerTest : public FreshJobTest {
 protected:
  static constexpr int32_t kTemplateUnit = 12;

  void SetUp() override {
    FreshJobTest::SetUp();
    LOG_INIT();
    int32_t unit = 9;
    log_path_ = dir_.file("tasksrv.test.log");
    ASSERT_TRUE(LOG_OPEN(unit, log_path_, "TASK-SERVER 2.1.2"));
    skip_ = 1;
  }

  // Writes the file (lines joined with CR LF, as from Windows) and opens it on
  // the template unit; its path.
  std::string open_template(const std::vector<std::string>& lines, const std::string& name = "job.tpl") {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    const std::string path = dir_.write(name, text);
    FILE_CLOSE(kTemplateUnit);
    EXPECT_EQ(FILE_OPEN_TEXT(kTemplateUnit, path, 1), 1);
    return path;
  }

  // The entries written since the last call (the header entry left out).
  std::vector<LogEntry> entries() {
    unit_flush(LOG_UNIT());
    std::vector<LogEntry> out;
    const std::string text = TempDir::read(log_path_);
    size_t pos = 0;
    int32_t n = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      if (++n <= skip_) continue;
      const size_t a = line.find(';');
      const size_t b = line.find(';', a + 1);
      const size_t c = line.find(';', b + 1);
      out.push_back({line.substr(b + 1, c - b - 1), line.substr(c + 1)});
    }
    skip_ = n;
    return out;
  }
  // The texts of the ERROR entries since the last call.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const LogEntry& e : entries())
      if (e.kind == "ERROR") out.push_back(e.text);
    return out;
  }

  TempDir dir_;
  std::string log_path_;
  int32_t skip_ = 1;
};

}  // namespace qx::test
