// The generator in a fresh job: the run's log <dir>/Sys.log on unit 46, the
// settings file <dir>/Sys.MCS written from lines, and the log's entries read
// back by kind.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "runs/generator/generator.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace qx::test {

// One entry of the run's log.
struct LogEntry {
  std::string kind;
  std::string text;  // a PROGRESS entry without its leading " -"
};

class GeneratorTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    ASSERT_TRUE(LOG_OPEN(log_unit_, dir_.file("Sys.log"), "test"));
    entries_seen_ = 0;
  }
  // The settings file from its lines (Windows line ends); its path.
  std::string settings(const std::vector<std::string>& lines, std::string_view name = "Sys.MCS") {
    std::string t;
    for (const std::string& l : lines) t += utf8_to_cp1252(l) + "\r\n";
    return dir_.write(name, t);
  }
  std::string file() const { return dir_.file("Sys.MCS"); }
  // GEN_MONTECARLO_INI with one generator on the log's unit.
  void one_generator() { ASSERT_EQ(generator::GEN_MONTECARLO_INI(1, log_unit_), 1); }
  // The log's lines after its header.
  std::vector<std::string> log_lines() {
    unit_flush(log_unit_);
    std::vector<std::string> l = lines_of(TempDir::read(dir_.file("Sys.log")));
    if (!l.empty()) l.erase(l.begin());
    return l;
  }
  // The entries written since the last call (plain lines are left out).
  std::vector<LogEntry> new_entries() {
    std::vector<LogEntry> all;
    for (const std::string& line : log_lines()) {
      // "<n in 5>;<19-character stamp>;<KIND>;<text>"
      if (line.size() < 27 || line[5] != ';' || line[25] != ';') continue;
      const size_t semi = line.find(';', 26);
      if (semi == std::string::npos) continue;
      LogEntry e{line.substr(26, semi - 26), line.substr(semi + 1)};
      if (e.kind == "PROGRESS" && e.text.rfind(" -", 0) == 0) e.text.erase(0, 2);
      all.push_back(e);
    }
    std::vector<LogEntry> out(all.begin() + static_cast<long>(std::min(entries_seen_, all.size())), all.end());
    entries_seen_ = all.size();
    return out;
  }
  // The texts of the new entries of one kind.
  std::vector<std::string> new_texts(std::string_view kind) {
    std::vector<std::string> out;
    for (const LogEntry& e : new_entries())
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }
  static std::string w(std::string_view utf8) { return utf8_to_cp1252(utf8); }

  TempDir dir_;
  int32_t log_unit_ = 46;
  size_t entries_seen_ = 0;
};

}  // namespace qx::test
