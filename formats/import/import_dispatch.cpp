/*
 * Runs one import job from its format keyword to a finished target file. It clears the module
 * state, finds the format's row, sets what the row prepares, calls the row's header reader and
 * then the driver until the state record says finished. The steps share the control record and the
 * running values in import_state(), so the clearing comes first, and the header reader runs before
 * the driver, which skips the lines it counted. The last driver result decides the end: above 0
 * the header information is completed, otherwise the target is deleted and the stop explained in
 * the log.
 */
#include "formats/import/import_dispatch.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "formats/import/import_post.h"
#include "timeseries/bin_info.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/result_convert.h"

namespace qx {

namespace {

// The KLI column of a job: its Exchange as a whole number of at least 1, or
// 0 when it is none.
int32_t kli_column_of(std::string_view exchange) {
  // Nine digits at most, 999999999, fit an int32_t, so the loop cannot overflow. "007" gives 7,
  // while "+3" gives 0.
  if (exchange.empty() || exchange.size() > 9) return 0;
  int32_t n = 0;
  for (const char ch : exchange) {
    if (ch < '0' || ch > '9') return 0;
    n = n * 10 + (ch - '0');
  }
  return n;
}

std::string trimmed(std::string_view s) {
  s = trim_right_blanks(s);
  const size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

}  // namespace

namespace {

// Why and where the import of the source stopped, beside the message that
// it stopped: the file that is not there, or the line read last with the
// reader's reason (its field) or the reader's result.
std::string import_stop_text(const std::string& source, int32_t r, size_t line, const std::string& text,
                             const std::string& reason) {
  const std::string file = std::string(1, '"') + source + '"';
  if (!unit_file_exists(source)) return "Die Datei " + file + " gibt es nicht {TIMPORT_PROCESS_IMPORT}!";
  std::string t = "Das Lesen von " + file + " endete";
  if (line > 0) t += " in Zeile " + std::to_string(line);
  // A reason given by the reader replaces both the quoted line and the text for the code.
  if (!reason.empty()) return t + ": " + reason + " {TIMPORT_PROCESS_IMPORT}!";
  if (line > 0 && r < 0) t += " (\"" + text.substr(0, 120) + "\")";
  // The readers' results that say why.
  switch (r) {
    case 0: t += ": bis zum Ende der Datei wurde kein Wert gelesen"; break;
    case -106: t += ": die Datei endet vor dem Ende ihres Kopfes"; break;
    case -107: t += ": eine Zeile hat nicht die Form des Formats"; break;
    case -120: t += ": die Daten steigen nicht auf"; break;
    case -122: t += ": in den ersten 100 Zeilen steht keine Zeile der gewaehlten Werte"; break;
    default: break;
  }
  return t + ", Fehlernummer " + std::to_string(r) + " {TIMPORT_PROCESS_IMPORT}!";
}

}  // namespace

// Returns true when the last driver result is above 0; trouble with writing the header information
// is logged and does not change that. With direct the target is job.Output itself, otherwise a
// work file named after the job's number.
bool TIMPORT_PROCESS_IMPORT(TIMPORT& job, bool direct) {
  ImportState& st = import_state();
  IMPORT_CONTROL& control = st.control;
  LOG_WRITE("Start Import", LOG_KIND_INFO());
  TIMPORT_SET_ERROREQUALDATE(job.ErrorEqualDate ? 1 : 0);
  const std::string source(job.Input.view());
  std::string job_text;
  put_I(job_text, job.JobId, 5);
  const int32_t source_unit = job.JobId + 110;
  const int32_t target_unit = job.JobId + 111;
  const int32_t info_unit = job.JobId + 115;
  const std::string target = direct ? std::string(job.Output.view()) : import_work_name(job.JobId, "taskimpImport");
  FILE_DELETE(target);
  // Every import starts without the selection, import object, header record
  // and running values of an earlier one.
  control = IMPORT_CONTROL{};
  // import_running would hand out the old values again for an unchanged format, so the slot is
  // emptied before it is asked.
  st.running.reset();
  st.headerinfo = BININFO{};
  st.stop_reason.clear();
  TIMPORT_SETFILE("");
  const std::string key = trimmed(job.Key.view());
  const std::string exchange = trimmed(job.Exchange.view());
  const std::string info_file(job.HeaderInfoFile.view());
  bool info_written_before = false;
  const ImportFormatRow* found = import_keyword_row(job.InputFormat.view());
  // The driver asks the same slot for the same kind and so gets this very object: what the
  // selection and the header reader put here reaches the parser.
  void* running = found != nullptr ? import_running(*found) : nullptr;
  if (found != nullptr) {
    const ImportFormatRow& row = *found;
    control.format_code = row.code;
    switch (row.prep) {
      case ImportPrep::none:
        break;
      case ImportPrep::object_key:
        TIMPORT_SETFILE(key);
        break;
      case ImportPrep::object_key_wel:
        TIMPORT_SETFILE(key);
        if (job.WriteHeaderInfo) {
          if (WEL_CONVERT(source_unit, source, info_unit, info_file, job.Key.view(), true, true) < 0) {
            LOG_WRITE("Header-Info konnte nicht geschrieben werden: " + info_file, LOG_KIND_WARNING());
          } else {
            LOG_WRITE("Header-Info geschrieben: " + info_file);
          }
        }
        break;
      case ImportPrep::object_key_sco:
        TIMPORT_SETFILE(key);
        control.state.time_step_unit = DATE_UNIT_CODE(job.AutoDateInc.view());
        control.state.time_step_count = 1.0;
        break;
      case ImportPrep::kli_column:
        control.state.column = kli_column_of(exchange);
        if (control.state.column < 1)
          LOG_WRITE("Attribut \"Exchange\" gibt keine KLI-Spalte an {TIMPORT_PROCESS_IMPORT}!", LOG_KIND_ERROR());
        break;
      case ImportPrep::exchange_number:
        control.state.TYPRESP = exchange;
        break;
      case ImportPrep::selection:
        if (!exchange.empty()) {
          ImportSelection* sel = row.selection(running);
          sel->flag = 1;
          sel->text = exchange;
          TIMPORT_SETFILE(exchange);
        }
        break;
    }
    // A negative result is not handled here: the driver's first call returns it before it deletes
    // or opens a file.
    if (row.header != nullptr) control.header_lines = row.header(running, source_unit, source);
    if (row.info_before != nullptr && job.WriteHeaderInfo) {
      if (row.info_before(running, info_unit, info_file, target) < 0) {
        LOG_WRITE("Header-Info konnte nicht geschrieben werden!", LOG_KIND_WARNING());
      } else {
        LOG_WRITE("Header-Info geschrieben: " + info_file);
        info_written_before = true;
      }
    }
  } else {
    const std::string_view word = trim_right_blanks(job.InputFormat.view());
    // The reason is noted for the stop message and the run goes on; the driver ends a code without
    // a row with a negative result.
    import_stop_reason(word.empty() ? std::string("Attribut \"InputFormat\" nennt kein Format")
                                    : "das Format \"" + std::string(word) + "\" von Attribut \"InputFormat\" gibt es nicht");
  }
  TIMPORT_STATE& state = control.state;
  control.first_call = true;
  control.option = false;
  control.block_size = 10000;
  state.finished = 0;
  state.range_start = import_date_value(job.StartDate.view());
  state.range_end = import_date_value(job.EndDate.view());
  LOG_WRITE("Start Schleife Import", LOG_KIND_INFO());
  int32_t r = 0;
  // Each call reads one block, and state carries the count and the last date to the next. The loop
  // ends on errors too, because the driver sets finished with every negative result.
  do {
    r = TIMPORT_DRIVER(control.first_call, control.header_lines, control.block_size, control.date_parts, source_unit,
                       source, control.format_code, target_unit, target, control.option, state);
  } while (state.finished == 0);
  // Where a text source stopped: the line read last.
  const size_t stop_line = r <= 0 && unit_text_lines(source_unit) != nullptr ? unit_line_pos(source_unit) : 0;
  // Taken before FILE_CLOSE, and as a copy, since the lines belong to the open unit. The position
  // counts from 1 and the line index from 0; position 0 means that there is no line to show.
  const std::string stop_text(stop_line > 0 ? trim_right_blanks(unit_line(source_unit, stop_line - 1)) : "");
  // Both files are closed before the steps below take the target by its name.
  FILE_CLOSE(source_unit);
  FILE_CLOSE(target_unit);
  if (r > 0) {
    LOG_WRITE("Ende Schleife Import", LOG_KIND_INFO());
    // The header information written before the values gets the count,
    // minimum and maximum of the series read.
    if (info_written_before && import_headerinfo_counts(info_unit, target, st.headerinfo))
      BININFO_WRITE(info_unit, info_file, st.headerinfo, true, true);
    // The header information a format writes of the series written.
    if (found != nullptr && found->info_after != nullptr && job.WriteHeaderInfo) {
      if (found->info_after(running, info_unit, info_file, target) < 0) {
        LOG_WRITE("Header-Info konnte nicht geschrieben werden!", LOG_KIND_WARNING());
      } else {
        LOG_WRITE("Header-Info geschrieben: " + info_file);
      }
    }
    return true;
  }
  std::string message = r == 0 ? "Es konnten keine Werte gelesen werden aus Datei " : "Fehler beim Lesen der Werte aus Datei ";
  message += '"';
  message += source;
  message += "\" {TIMPORT_PROCESS_IMPORT}!";
  message += job_text;
  FILE_DELETE(target);
  // ErrorWhenEmpty covers a negative code as well as an empty source: when it is off, both are
  // logged as a WARNING and set EmptyResult.
  const std::string_view kind = job.ErrorWhenEmpty ? LOG_KIND_ERROR() : LOG_KIND_WARNING();
  if (!job.ErrorWhenEmpty) job.EmptyResult = true;
  LOG_WRITE(message, kind);
  LOG_WRITE(import_stop_text(source, r, stop_line, stop_text, st.stop_reason), kind);
  return false;
}

}  // namespace qx
