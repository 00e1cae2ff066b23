#include "postproc/report_server/report_server.h"

#include <array>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/text_search.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "postproc/report_server/report_input.h"
#include "postproc/report_server/report_objects.h"
#include "postproc/report_server/report_pages.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// Report lines are read up to this many characters.
constexpr size_t k_report_line_max = 1000;

constexpr std::array<std::string_view, 8> k_banner = {
    "***************************************", "***************************************",
    "**           REPORT-SERVER           **", "**           Version    1.0          **",
    "**                                   **", "**     Generierung von Berichten     **",
    "***************************************", "***************************************",
};

void banner() {
  CONSOLE_CLEAR();
  for (std::string_view l : k_banner) console_write_indented(18, l);
}

// The report-input path of a report line: the text after "-tpl" (or, when
// that is blank, after the first "tpl") up to the next " -".
std::string input_path(std::string_view line) {
  std::string p(trim_right_blanks(STR_BETWEEN(line, "-tpl", " -").view()));
  if (p.empty()) p = trim_right_blanks(STR_BETWEEN(line, "tpl", " -").view());
  return p;
}

}  // namespace

std::string_view RPT_VERSION() { return "1.0"; }

bool RPT_LOG_START(std::string_view directory, std::string_view name) {
  DATE_NOWSTAMP(report_state().ReportStamp);
  LOG_INIT();
  const std::string file = std::string(trim_right_blanks(directory)) + std::string(trim_right_blanks(name)) + ".log";
  int32_t unit = RPT_UNIT_LOG;
  if (!LOG_OPEN(unit, file, "Report-Server " + std::string(RPT_VERSION()))) return false;
  LOG_WRITE("Start: " + std::string(trim_right_blanks(directory)) + std::string(trim_right_blanks(name)));
  return true;
}

int32_t REPORT_SERVER_LINE(std::string_view line) {
  if (line.size() > k_report_line_max) line = line.substr(0, k_report_line_max);
  const std::string path = input_path(line);
  if (path.empty()) return 0;
  if (line.find("-nomsg") == std::string_view::npos) banner();
  if (!RPT_LOG_START(PATH_DIR(path).view(), PATH_FILE(path, true).view())) return 0;
  int32_t ok = 0;
  LOG_WRITE("Report-Input lesen ...");
  if (RPT_READ(RPT_UNIT_INPUT, path) > 0) {
    LOG_WRITE("Report-Input pruefen ...");
    if (RPT_CHECK(1) == 1) {
      LOG_WRITE("Report Start ...");
      RPT_START(1);
      LOG_WRITE("Report generieren ...");
      if (RPT_GENERATE(1) >= 1) {
        LOG_WRITE("Report erfolgreich generiert ...");
        LOG_WRITE("Report beenden ...");
        ok = 1;
      }
    }
  }
  // The end of every report that was read, whatever came of it.
  FILE_CLOSE(RPT_UNIT_REPORT);
  RPT_FREE();
  RPT_ITEM_FREE();
  LOG_CLOSE();
  return ok;
}

int32_t REPORT_SERVER(int32_t unit, std::string_view path) {
  // The run's log goes on after the reports, which each switch to their own.
  const LogState run_log = log_state();
  const std::string p(trim_right_blanks(path));
  int32_t done = 0;
  if (FILE_OPEN_TEXT(unit, p, 1) == FILE_RC_OK) {
    int32_t status = 0;
    const int32_t n = INI_GET_INT(unit, p, "REPORT", "CountReports", 0, status);
    if (status == 0) {
      std::string line;
      for (int32_t i = 1; i <= n; ++i) {
        if (!unit_read_line(unit, line)) break;
        // The reports use other units; this one stays where it was.
        const size_t next = unit_line_pos(unit);
        done += REPORT_SERVER_LINE(line);
        unit_set_line_pos(unit, next);
      }
    }
  }
  FILE_CLOSE(unit);
  log_state() = run_log;
  return done;
}

std::vector<std::string> REPORT_OUTPUTS(int32_t unit, std::string_view path) {
  std::vector<std::string> files;
  const std::string p(trim_right_blanks(path));
  if (FILE_OPEN_TEXT(unit, p, 1) == FILE_RC_OK) {
    int32_t status = 0;
    const int32_t n = INI_GET_INT(unit, p, "REPORT", "CountReports", 0, status);
    std::string line;
    for (int32_t i = 1; status == 0 && i <= n && unit_read_line(unit, line); ++i) {
      if (line.size() > k_report_line_max) line.resize(k_report_line_max);
      const std::string input = input_path(line);
      if (input.empty()) break;
      // The log beside the report-input file, then the outputs its settings name.
      files.push_back(std::string(trim_right_blanks(PATH_DIR(input).view())) +
                      std::string(trim_right_blanks(PATH_FILE(input, true).view())) + ".log");
      if (FILE_OPEN_TEXT(RPT_UNIT_INPUT, input, 1) != FILE_RC_OK) {
        FILE_CLOSE(RPT_UNIT_INPUT);
        continue;
      }
      const auto add = [&](std::string_view key) {
        Text512 value;
        int32_t st = 0;
        INI_GET_STRING(RPT_UNIT_INPUT, input, "SETTINGS", key, " ", value, st);
        if (st >= 0 && !is_blank_text(value.view())) files.emplace_back(trim_right_blanks(value.view()));
      };
      add("OutputFile");
      add("ReportFile");
      int32_t st = 0;
      if (INI_GET_BOOL(RPT_UNIT_INPUT, input, "SETTINGS", "CreatePdf", false, st)) add("OutputPdf");
      FILE_CLOSE(RPT_UNIT_INPUT);
    }
  }
  FILE_CLOSE(unit);
  return files;
}

}  // namespace qx
