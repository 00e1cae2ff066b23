/*
 * Writes the two text files of a duration-curve run from the job's fields and the mean, minimum
 * and maximum work arrays. THYOBUCH_PROCESS_WRITE opens the units, writes and closes the report,
 * and only then opens the matrix file. Both tables have one line per day from 1 to day_count, so
 * the arrays and day_count must be set beforehand.
 */
#include "tasks/yearbook/yearbook_report.h"

#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/matrix_header.h"
#include "core/unit_table.h"
#include "tasks/yearbook/hyojahrbuch_job.h"
#include "tasks/yearbook/yearbook_module.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

// Shared by heads and numbers in both tables; changing it in one place only would push the columns
// out of line.
constexpr int kHyobuchWidth = 15;

// The German date text of 16 characters (DD.MM.YYYY HH:MM).
std::string hyobuch_date_text(DATE_VALUE date) {
  DateText17 intern;
  DATE_R82TEXT(date, MutableText(intern));
  FixedText<16> german;
  DATE_INTERN2GER(intern.full(), MutableText(german));
  return std::string(german.full());
}

// The column head right-aligned in its field.
void hyobuch_put_head(std::string& line, std::string_view text) {
  // "Tag" gets 12 blanks in front and "Mittel" 9. A head of 15 or more characters is written whole
  // and widens its column.
  if (text.size() < static_cast<size_t>(kHyobuchWidth)) line.append(kHyobuchWidth - text.size(), ' ');
  line += text;
}

bool hyobuch_put(int32_t unit, std::string_view line) { return unit_write_line(unit, line) == UnitError::None; }

// Lines 1 to 12 of the report and the table.
bool hyobuch_write_report(int32_t unit, const THYOBUCH& job, const HyoWork& w) {
  std::string line;
  // Reuses the line buffer but returns a copy, so the caller's text does not change when the
  // buffer is filled again.
  const auto count_line = [&](std::string_view label, int32_t n) {
    line.assign(label);
    put_I(line, n, 7);
    return line;
  };
  // The lines before the table: a failure there shows in the table's lines.
  hyobuch_put(unit, "[TASK-SERVER]");
  hyobuch_put(unit, "Version=2.1.0  ");
  hyobuch_put(unit, "REPORT= Dauerlinie an Tageswerten fuer hydrologisches Jahrbuch");
  hyobuch_put(unit, "");
  hyobuch_put(unit, "");
  hyobuch_put(unit, "Identifikation     =" + std::string(job.Key.view()));
  hyobuch_put(unit, "Zeireihe(Quelle)   =" + std::string(job.Input.view()));
  hyobuch_put(unit, count_line("Anzahl Hyo-Jahre  =", job.year_count));
  hyobuch_put(unit, "Erstes Hyo-Jahr   =" + hyobuch_date_text(job.year_start));
  hyobuch_put(unit, "Letztes Hyo-Jahr  =" + hyobuch_date_text(job.year_end));
  hyobuch_put(unit, count_line("Anzahl Werte      =", job.day_count));
  hyobuch_put(unit, "");
  line = " ";
  for (std::string_view head : {"Tag", "Mittel", "Min", "Max"}) {
    hyobuch_put_head(line, head);
    line += ';';
  }
  // From the head line on, a failed write ends the report with false, unlike the lines above it.
  if (!hyobuch_put(unit, line)) return false;
  for (int32_t d = 1; d <= job.day_count; ++d) {
    const size_t i = static_cast<size_t>(d - 1);
    line = " ";
    put_I(line, d, kHyobuchWidth);
    line += ';';
    for (const std::vector<float>* a : {&w.M_R4HYOARRMEAN, &w.M_R4HYOARRMIN, &w.M_R4HYOARRMAX}) {
      // An array shorter than day_count gives 0.00000 for the days it lacks, so each line keeps
      // its four columns.
      put_F(line, i < a->size() ? (*a)[i] : 0.0f, kHyobuchWidth, 5);
      line += ';';
    }
    if (!hyobuch_put(unit, line)) return false;
  }
  return true;
}

// The header announces day_count rows, so the loop below has to write exactly that many. Here a
// tab stands between columns and none at the end, whereas the report closes each column with a
// semicolon.
bool hyobuch_write_matrix(int32_t unit, const THYOBUCH& job, const HyoWork& w) {
  if (!MATRIX_WRITE_HEADER(unit, "HYOJAHRBUCH", job.Key.view(), "\t", 0, 1, job.day_count, 3, "STRING", "STRING",
                           "SNGL", 2))
    return false;
  std::string line = " ";
  bool first = true;
  for (std::string_view head : {"Tag", "Mittel", "Min", "Max"}) {
    if (!first) line += '\t';
    first = false;
    hyobuch_put_head(line, head);
  }
  if (!hyobuch_put(unit, line)) return false;
  for (int32_t d = 1; d <= job.day_count; ++d) {
    const size_t i = static_cast<size_t>(d - 1);
    line = " ";
    // The day is written as a real number with five decimals, 1.00000 for day 1, like the other
    // columns of the matrix; the report writes it as an integer.
    put_F(line, static_cast<float>(d), kHyobuchWidth, 5);
    for (const std::vector<float>* a : {&w.M_R4HYOARRMEAN, &w.M_R4HYOARRMIN, &w.M_R4HYOARRMAX}) {
      line += '\t';
      put_F(line, i < a->size() ? (*a)[i] : 0.0f, kHyobuchWidth, 5);
    }
    if (!hyobuch_put(unit, line)) return false;
  }
  return true;
}

}  // namespace

bool THYOBUCH_PROCESS_WRITE(THYOBUCH& job) {
  const HyoWork& w = hyo_work();
  const int32_t report_unit = hyo_report_unit();
  const int32_t output_unit = hyo_output_unit();
  const std::string report(job.Report.view());
  const std::string output(job.Output.view());
  bool ok = false;
  if (FILE_OPEN_TEXT(report_unit, report, 3) != 1) {
    hyo_error(hyo_text("Fehler beim Öffnen der Datei ") + "\"" + report + "\"" + "!");
  } else if (!hyobuch_write_report(report_unit, job, w)) {
    hyo_error("Fehler beim Schreiben des Reports in Datei {" + report + "} {THYOBUCH_PROCESS_WRITE}!");
  } else {
    // The report is complete before the output file is tried.
    FILE_CLOSE(report_unit);
    if (FILE_OPEN_TEXT(output_unit, output, 3) != 1 || !hyobuch_write_matrix(output_unit, job, w)) {
      hyo_error("Fehler beim Schreiben der Werte in Datei {" + output + "} {THYOBUCH_PROCESS_WRITE}!");
    } else {
      ok = true;
    }
  }
  // Reached on every path, so a file left open by a failed write is closed too. The report unit
  // may have been closed above already.
  FILE_CLOSE(output_unit);
  FILE_CLOSE(report_unit);
  return ok;
}

}  // namespace qx
