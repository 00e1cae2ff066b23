// A report-server test in a fresh job: its files in a temporary folder, the
// log open on the run's unit 46 as log.txt, the console sent to a string.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/cp1252.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "postproc/report_server/report_input.h"
#include "postproc/report_server/report_objects.h"
#include "postproc/report_server/report_pages.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace qx::test {

class ReportTest : public FreshJobTest {
 public:
  // "OutputFile=<dir>/<name>" and the like.
  std::string key(const std::string& k, const std::string& name) const { return k + "=" + dir_.file(name); }

 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    console_redirect(console_, false);
    ASSERT_TRUE(LOG_OPEN(log_unit_, dir_.file("log.txt"), "test"));
  }
  // A file of the folder from its lines (CR LF line ends); its path.
  std::string write(const std::string& name, const std::vector<std::string>& lines) const {
    std::string t;
    for (const std::string& l : lines) t += l + "\r\n";
    return dir_.write(name, t);
  }
  // The report-input file r.ini from its lines, read.
  int32_t read_input(const std::vector<std::string>& lines) {
    input_ = write("r.ini", lines);
    return RPT_READ(RPT_UNIT_INPUT, input_);
  }
  // The report-input file r.ini from its lines, read, started and generated:
  // the result of the generation (-1 when the reading failed).
  int32_t generate(const std::vector<std::string>& lines) {
    if (read_input(lines) != 1) return -1;
    RPT_START(1);
    return RPT_GENERATE(1);
  }
  // The lines of a file of the folder.
  std::vector<std::string> lines_in(const std::string& name) const { return lines_of(TempDir::read(dir_.file(name))); }
  // The log's entries after the title, each as "KIND;text".
  std::vector<std::string> entries() {
    unit_flush(log_unit_);
    std::vector<std::string> out;
    for (const std::string& l : lines_of(TempDir::read(dir_.file("log.txt")))) {
      // "nnnnn;DD.MM.YYYY hh:mm:ss;KIND;text"
      if (l.size() > 26) out.push_back(l.substr(26));
    }
    if (!out.empty()) out.erase(out.begin());
    return out;
  }
  // The entries of one kind, their texts only.
  std::vector<std::string> entries(const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& e : entries()) {
      if (e.compare(0, kind.size() + 1, kind + ";") == 0) out.push_back(e.substr(kind.size() + 1));
    }
    return out;
  }
  static std::string cp(const char* utf8) { return utf8_to_cp1252(utf8); }

  TempDir dir_;
  std::ostringstream console_;
  int32_t log_unit_ = 46;
  std::string input_;
};

}  // namespace qx::test
