/*
 * Turns the task server's state and its log into a plain status text and an HTML page. Both
 * writers open their output with replacement, take the date from the log's first line and then
 * write their lines in a fixed order. The shared state is only read here, so the task's name, key
 * and counters must be set before either call. The status writer puts its output on unit 14 and
 * the page writer reads its input there, so each closes its units before returning.
 */
#include "postproc/task_server/task_status.h"

#include <array>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/html_table.h"
#include "core/log_file.h"
#include "core/text_items.h"
#include "core/text_replace.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_server_state.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

constexpr int32_t kStatusModeRead = 1;
constexpr int32_t kStatusModeReplace = 3;

// The first line of the task server's log, cut to 512 characters; false when
// the log cannot be opened or holds no line. The unit stays connected.
bool first_log_line(int32_t unit, Text512& line) {
  // False does not mean that the unit is free: a log that opens but has no line stays connected,
  // so callers close the unit on both outcomes.
  if (FILE_OPEN_TEXT(unit, LOG_FILE_NAME().view(), kStatusModeRead) != 1) return false;
  std::string text;
  if (!unit_read_line(unit, text)) return false;
  line = text;
  return true;
}

// The log date: the second ";" item of the log's first line.
Text512 log_date(const Text512& first_line) { return STR_ITEM(first_line.view(), ";", 2); }

// An integer field of width 5 with its blanks removed.
std::string number5(int32_t v) {
  std::string f;
  // The fixed width pads on the left: 12 becomes three blanks and "12", and the loop below reduces
  // it to "12" for the tab-separated lines.
  put_I(f, v, 5);
  std::string out;
  for (char c : f)
    if (c != ' ') out += c;
  return out;
}

// Task numbers start at 1 and the vector at 0, so task 3 reads counts[2]; a task without a counter
// reports 0.
int32_t counter_of(const std::vector<int32_t>& counts, int32_t task) {
  return task >= 1 && task <= static_cast<int32_t>(counts.size()) ? counts[static_cast<size_t>(task - 1)] : 0;
}

// The items of HtmlLogEntries up to the first empty one.
std::vector<std::string> entry_kinds(std::string_view entries) {
  std::vector<std::string> items;
  for (int32_t n = 1;; ++n) {
    bool at_end = false;
    const Text512 item = STR_ITEM(entries, "|", n, &at_end);
    // An empty item ends the list even when more follow: "A||B" gives only "A", and an empty text
    // gives no items.
    if (item.empty()) break;
    items.push_back(item.str());
    if (at_end) break;
  }
  return items;
}

// The page's links and its counts line both take their label from here, while the table writer is
// handed the raw item.
std::string label_of(const std::string& item) { return item == "*" ? "Alles" : item; }

}  // namespace

void TASK_WRITE_STATUS(int32_t log_no_date_time) {
  const TaskServerState& s = tasksrv_state();
  std::string name = "tasksrv.status.log";
  if (log_no_date_time < 1) {
    FixedText<15> stamp;
    DATE_NOWSTAMP15(stamp);
    name = "tasksrv.status." + stamp.str() + ".log";
  }
  Text512 first;
  // The output is opened before the log is tried, so without a readable log line an empty status
  // file remains.
  const bool opened = FILE_OPEN_TEXT(TASK_STATUS_UNIT, name, kStatusModeReplace) == 1;
  if (opened && first_log_line(TASK_STATUS_LOG_UNIT, first)) {
    const int32_t out = TASK_STATUS_UNIT;
    unit_write_line(out, "Task-Datei=" + std::string(s.M_CTASKFILENAME.view()));
    unit_write_line(out, "Task-Datum=" + log_date(first).str());
    unit_write_line(out, "Task-Name=" + s.M_CNAME.str());
    unit_write_line(out, "Task-Key=" + s.M_CKEY.str());
    FILE_CLOSE(TASK_STATUS_LOG_UNIT);
    Text512 word;
    // The number of kinds is not known here; the loop runs from 1 until the log service answers
    // with a negative count or a blank word.
    for (int32_t kind = 1;; ++kind) {
      const int32_t count = LOG_KIND_COUNT(kind, word);
      if (count < 0 || word.empty()) break;
      std::string line = word.str() + "=";
      put_I(line, count, 6);
      unit_write_line(out, line);
    }
    unit_write_line(out, "");
    unit_write_line(out, "TASK - RESULT:");
    const std::string input(LOG_KIND_INPUT());
    for (int32_t t = 1; t <= s.M_ICOUNTTASK; ++t) {
      unit_write_line(out, "Task\t" + number5(t));
      unit_write_line(out, "\t" + input + "\t" + std::string(LOG_KIND_SUCCESS()) + "\t" +
                               number5(counter_of(s.M_ICOUNTINPUTSUCCESS, t)));
      unit_write_line(out, "\t" + input + "\t" + std::string(LOG_KIND_ERROR()) + "\t" +
                               number5(counter_of(s.M_ICOUNTINPUTERROR, t)));
    }
  }
  // Needed when the log was opened but held no line, since the close above is then skipped.
  FILE_CLOSE(TASK_STATUS_LOG_UNIT);
  FILE_CLOSE(TASK_STATUS_UNIT);
}

void TASK_WRITE_HTMLLOG() {
  const TaskServerState& s = tasksrv_state();
  if (!s.M_LCREATEHTMLLOG) return;
  CONSOLE_WRITE("Create HTML-Log " + s.M_CKEY.str(), 17, 1, false, false);
  const std::string page = PATH_FILE(s.M_CTASKFILENAME.view(), true).str();
  // Path and page name are joined without a separator, so HtmlLogPath has to end with its own.
  const std::string file = s.M_CTASKHTMLLOGPATH.str() + page + ".html";
  const int32_t out = TASK_HTML_UNIT;
  const int32_t in = TASK_HTML_READ_UNIT;
  if (FILE_OPEN_TEXT(out, file, kStatusModeReplace) != 1) {
    FILE_CLOSE(out);
    return;
  }
  const auto put = [&](std::string_view line) { unit_write_line(out, trim_right_blanks(line)); };
  // One input unit serves the header, the log and the footer in turn, so each use must be over
  // before the next begins.
  FILE_REPLACE_TEXT(in, s.M_CTASKHTMLLOGHEADER.view(), out, 0, {}, {});

  const std::vector<std::string> items = entry_kinds(s.M_CTASKHTMLLOGENTRIES.view());
  put("<form action=\"\">");
  put("<p><select size=\"1\" name=\"Auswahl\" onchange=\"Go(this)\" width=\"250\">");
  const std::string page_html = html_escape(page);
  for (const std::string& item : items) {
    const std::string label = html_escape(label_of(item));
    put("<option value=\"" + page_html + ".html#" + label + "\">" + label + "</option>");
  }
  put("</select></p>");
  put("</form>");

  Text512 first;
  if (first_log_line(in, first)) {
    put("<p>Task-Datei: <b>" + html_escape(s.M_CTASKFILENAME.view()) + "</b> vom <b>" +
        html_escape(log_date(first).view()) + "</b></p>");
    put("<p>Task-Name: <b>" + html_escape(s.M_CNAME.view()) + "</b></p>");
    put("<p>Task-Key: <b>" + html_escape(s.M_CKEY.view()) + "</b></p>");
    // The table writer gets this same unit together with the log's name, so the unit is released
    // first.
    FILE_CLOSE(in);
    const std::string log = LOG_FILE_NAME().str();
    std::string counts = "<p> Anzahl an Eintragungen:";
    // The items are passed twice: this round uses only the returned counts, so that their line
    // stands above the tables written by the second round.
    for (const std::string& item : items) {
      counts += " " + html_escape(label_of(item)) + ": ";
      put_I(counts, HTML_TABLE_WRITE(page, in, log, out, item, true), 4);
      counts += " |";
    }
    put(counts + "</p>");
    for (const std::string& item : items) HTML_TABLE_WRITE(page, in, log, out, item);
    const std::array<std::string, 1> search = {"${Version}"};
    const std::array<std::string, 1> replace = {std::string(TASK_HTMLLOG_VERSION)};
    FILE_REPLACE_TEXT(in, s.M_CTASKHTMLLOGFOOTER.view(), out, 1, search, replace);
  }
  FILE_CLOSE(in);
  FILE_CLOSE(out);
}

}  // namespace qx
