/*
 * Carries an export job from its settings to the written file: a table of attributes drives the
 * reading of the task file, the binding of variables at each input element, the removal of old
 * outputs and the self-description. TEXPORT_READ fills the job first; TEXPORT_PROCESS then binds
 * it, reads the binary series, transforms the values in place and writes head and values in the
 * chosen format. The steps hand the series on through the shared export_state(), which holds the
 * file units, the dates, the values, their count N and the heads, so one job has to finish before
 * the next begins. The state's work arrays are released at the end of each run, whether it
 * succeeded or not.
 */
#include "formats/export/export_job.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/nearest_word.h"
#include "core/numeric.h"
#include "core/settings_file.h"
#include "core/step_values.h"
#include "core/unit_table.h"
#include "formats/export/export_dispatch.h"
#include "formats/export/export_module.h"
#include "formats/export/export_pi_xml.h"
#include "formats/export/export_section_xml.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/series_input.h"
#include "postproc/task_server/task_info.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"
#include "timeseries/bin_copy_range.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

// --- The attribute table ----------------------------------------------------------

// The texts appended to the standard messages of an attribute.
constexpr std::string_view kSetFalse = " Wird auf 0=FALSE gesetzt!";
constexpr std::string_view kSetTrue = " Wird auf 1=TRUE gesetzt!";
constexpr std::string_view kSetOne = " Wird zu 1.0 gesetzt!";
constexpr std::string_view kSetZero = " Wird zu 0.0 gesetzt!";
constexpr std::string_view kOriginal = " Original Reihe wird verwendet!";
constexpr std::string_view kSetTwo = " Wird auf 2 gesetzt!";
constexpr std::string_view kInterpol = " Set to 1=INTERPOLATION !";
constexpr std::string_view kSetNone = " Wird auf 0 gesetzt!";

// The tail is a template argument so that each use in the table is a function of its own with the
// plain (section, key) signature that the table's message fields take. not_found_and<kSetTwo>, for
// example, is the standard "not found" message followed by " Wird auf 2 gesetzt!". These functions
// only build the text; they do not set the attribute.
template <const std::string_view& Tail>
Text512 not_found_and(std::string_view section, std::string_view key) {
  std::string m(TASK_MSG_NOTFOUND(section, key).view());
  task_msg_append(m, Tail);
  return Text512(m);
}
// The same construction for an attribute that was found but could not be read. The rows that use
// it also set read_error_goes_on.
template <const std::string_view& Tail>
Text512 not_read_and(std::string_view section, std::string_view key) {
  std::string m(TASK_MSG_NOTREAD(section, key).view());
  task_msg_append(m, Tail);
  return Text512(m);
}

// Input and Output are bound per input element: they must be variables.
Text512 not_a_variable(std::string_view section, std::string_view key) {
  return Text512(task_msg({section, ":Attribut {", key, "} ist nicht als Variable gesetzt!"}));
}

// These two are plain functions of one text so that they can also be handed over as callbacks;
// read_series picks between them by ErrorWhenNoInput.
void log_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }
void log_warning(std::string_view text) { LOG_WRITE(text, LOG_KIND_WARNING()); }

// The checks right after an attribute: a Factor near 0 is warned, an Expo
// below 0 refused; DecimalOut and HeaderLines left out take 2 and 0.
bool export_factor_check(ExportJob& job, const AttrContext& at) {
  // Only a warning, since an export of constant values is still a valid export: with Factor 0 and
  // AddValue 5 every valid value that is transformed becomes 5.
  if (std::fabs(job.Factor) < 1e-6f) log_warning(task_msg({at.section, ":Attribut: Factor setzt alle Werte auf 0!"}));
  return true;
}
bool export_expo_check(ExportJob& job, const AttrContext& at) {
  // An exponent of exactly 0 passes: v^0 is 1, so a transformed value becomes Factor + AddValue.
  if (job.Expo >= 0.0f) return true;
  log_error(task_msg({at.section, utf8_to_cp1252(":Attribut: Expo < 0 ist unzulässig!")}));
  return false;
}
bool export_decimalout_absent(ExportJob& job, const AttrContext& at) {
  // Acts on the outcome "absent" alone, so a DecimalOut that the section gives, 0 included, is not
  // replaced by 2.
  if (at.outcome == AttrOutcome::absent) job.DecimalOut = 2;
  return true;
}
bool export_headerlines_absent(ExportJob& job, const AttrContext& at) {
  if (at.outcome == AttrOutcome::absent) job.HeaderLines = 0;
  return true;
}

// The attributes in the order READ takes them.
constexpr JobAttribute<ExportJob> kExportAttributes[] = {
    {.key = "Key",
     .kind = AttrKind::STRING,
     .target = {.text = [](ExportJob& j) { return TextOut(j.Key); }, .variable = &ExportJob::Key_var},
     .info_mark = "%",
     .info_type = "STRING",
     .info_description = "Schluesselwort zum Einlesen und zur Identifikation",
     .info_group = "Allgemein",
     .doc = "The series' name where a format writes one: the station text of `REG` (its first four characters) "
            "and `M_D` (its first five), the section name of `QUELIXVAR` without header information; the other "
            "formats do not write it."},
    {.key = "Input",
     .kind = AttrKind::VARIABLE,
     .target = {.text = [](ExportJob& j) { return TextOut(j.Input); }, .variable = &ExportJob::Input_var},
     .not_found = not_a_variable,
     .absent = AttrAbsent::fail_error,
     .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TEXPORT_PROCESS}!"),
     .info_mark = "%",
     .info_type = "FILE",
     .info_description = "Datei, die importiert werden soll",
     .info_group = "Ein-/Ausgabe",
     .doc = "The task variable (`%n`) that names the binary series exported at each input element; a literal file"
            " name is refused.",
     .doc_type = "FILE"},
    {.key = "Output",
     .kind = AttrKind::VARIABLE,
     .target = {.text = [](ExportJob& j) { return TextOut(j.Output); },
                              .variable = &ExportJob::Output_var},
     .not_found = not_a_variable,
     .absent = AttrAbsent::fail_error,
     .output = true,
     .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TEXPORT_PROCESS}"),
     .info_mark = "%",
     .info_type = "FILE",
     .info_description = "Ausgabe-Datei im Fremd-Format",
     .info_group = "Ein-/Ausgabe",
     .doc = "The task variable that names the file written at each input element (an empty value fails the job); "
            "without `Append` the file is written anew, and an export that fails leaves none of it.",
     .doc_type = "FILE"},
    {.key = "OutputFormat",
     .kind = AttrKind::STRING,
     .target = {.text = [](ExportJob& j) { return TextOut(j.OutputFormat); },
                              .variable = &ExportJob::OutputFormat_var},
     .info_mark = "N",
     .info_type = "STRING",
     .info_description = "Format fuer die Ausgabe",
     .info_group = "Ein-/Ausgabe",
     .doc = "The format word of the file written (exact, capitals count): `ZRE`, `UVF`, `M_D`, `REG`, `MER`, "
            "`AQZ`, `SET`, `FEWS`, `QUELIXVAR`, `URBS`, `BIN` or `HYD`, each described in [export-"
            "formats](export-formats.md). Any other word fails the job with an ERROR naming the words it writes.",
     .doc_default = "none: the job fails"},
    {.key = "UseHeaderInfo",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &ExportJob::UseHeaderInfo, .variable = &ExportJob::UseHeaderInfo_var},
     .not_found = not_found_and<kSetFalse>,
     .info_mark = "N",
     .info_type = "BOOL",
     .info_default = "0",
     .info_description = "Soll eine HeaderInfo-Datei verwendet werden [0/1]",
     .info_group = "Ein-/Ausgabe",
     .doc = "Whether the head of the format is taken from the series' header information in `HeaderInfoFile`: "
            "required by `FEWS` (location, parameter, step, unit, station, missing value, zone), and with "
            "`QUELIXVAR` the section is named by its `ExchangeId` in place of `Key`.",
     .doc_values = "0: no header information read (`FEWS` then fails)\n"
                   "1: read from `HeaderInfoFile` (an empty one fails the job)"},
    {.key = "HeaderInfoFile",
     .kind = AttrKind::STRING,
     .target = {.text = [](ExportJob& j) { return TextOut(j.HeaderInfoFile); },
                              .variable = &ExportJob::HeaderInfoFile_var},
     .info_mark = "N",
     .info_type = "STRING",
     .info_description = "HeaderInfo-Datei",
     .info_group = "Ein-/Ausgabe",
     .doc = "The header information file read with `UseHeaderInfo=1`, usually the input series' name with "
            "`.BININFO` ([header-information](input-files/header-information.md)).",
     .doc_type = "FILE"},
    {.key = "StartDate",
     .kind = AttrKind::STRING,
     .target = {.text = [](ExportJob& j) { return TextOut(j.StartDate); },
                              .variable = &ExportJob::StartDate_var},
     .info_mark = "N",
     .info_type = "DATE",
     .info_default = "01.01.1901 00:00",
     .info_description = "Datum fuer Beginn des Exports (leer=ab Anfang)",
     .info_group = "Berechnung",
     .doc = "The first date exported (`DD.MM.YYYY HH:MM`); empty or not a valid date: from the start of the "
            "series, with a WARNING.",
     .doc_default = "the start of the series"},
    {.key = "EndDate",
     .kind = AttrKind::STRING,
     .target = {.text = [](ExportJob& j) { return TextOut(j.EndDate); },
                              .variable = &ExportJob::EndDate_var},
     .info_mark = "N",
     .info_type = "DATE",
     .info_default = "01.01.2099 00:00",
     .info_description = "Datum fuer Ende des Exports (leer=bis Ende)",
     .info_group = "Berechnung",
     .doc = "The last date exported (`DD.MM.YYYY HH:MM`); empty or not a valid date: to the end of the series, "
            "with a WARNING.",
     .doc_default = "the end of the series"},
    {.key = "Factor",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &ExportJob::Factor, .variable = &ExportJob::Factor_var},
     .not_read = not_read_and<kSetOne>,
     .not_found = not_found_and<kSetOne>,
     .read_error_goes_on = true,
     .check = export_factor_check,
     .info_mark = "N",
     .info_type = "SNGL",
     .info_default = "1.0",
     .info_description = "Faktor mit dem die Werte multipliziert werden",
     .info_group = "Berechnung",
     .doc = "Every valid value v becomes `Factor` * v^`Expo` + `AddValue` before it is written (the power first);"
            " a missing value stays missing. A literal of magnitude below 1e-6 warns that every value becomes 0."},
    {.key = "AddValue",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &ExportJob::AddValue, .variable = &ExportJob::AddValue_var},
     .not_read = not_read_and<kSetZero>,
     .not_found = not_found_and<kSetZero>,
     .read_error_goes_on = true,
     .info_mark = "N",
     .info_type = "SNGL",
     .info_default = "0.0",
     .info_description = "Faktor mit dem die Werte addiert werden",
     .info_group = "Ein-/Ausgabe",
     .doc = "The value added to every valid value after `Factor` and `Expo`.",
     .doc_unit = "the series' unit"},
    {.key = "Expo",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &ExportJob::Expo, .variable = &ExportJob::Expo_var},
     .not_read = not_read_and<kSetOne>,
     .not_found = not_found_and<kSetOne>,
     .read_error_goes_on = true,
     .check = export_expo_check,
     .info_mark = "N",
     .info_type = "SNGL",
     .info_default = "1.0",
     .info_description = "Exponent mit dem die Werte veraendert werden",
     .info_group = "Ein-/Ausgabe",
     .doc = "The exponent every valid value is raised to before `Factor` and `AddValue`; a literal below 0 fails "
            "the job."},
    {.key = "TimeStep",
     .kind = AttrKind::STRING,
     .target = {.text = [](ExportJob& j) { return TextOut(j.TimeStep); },
                              .variable = &ExportJob::TimeStep_var},
     .not_found = not_found_and<kOriginal>,
     .info_mark = "N",
     .info_type = "STRING",
     .info_default = "Tag(e)",
     .info_list = "EXPORT+TimeStep",
     .info_description = "Zeitschrittweite bei Umwandlung in konstante Zeitschritte",
     .info_group = "Berechnung",
     .doc = "The unit of the constant steps the series is turned into before it is written (`TimeStepCount` units"
            " each, the series taken as interpolated between its values whatever `Interpretation` says); empty, a"
            " letter not listed, or `TimeStepCount` below 1: the stored values.",
     .doc_values = kAttrDocTimeUnits,
     .doc_default = "empty: the stored values"},
    {.key = "TimeStepCount",
     .kind = AttrKind::INT,
     .target = {.int4 = &ExportJob::TimeStepCount, .variable = &ExportJob::TimeStepCount_var},
     .not_found = not_found_and<kSetOne>,
     .read_error_goes_on = true,
     .info_mark = "N",
     .info_type = "INT",
     .info_default = "1",
     .info_description = "Anzahl der Zeitschrittweiten f\xFCr konstante Zeitschritte",
     .info_group = "Berechnung",
     .doc = "The number of `TimeStep` units in one step.",
     .doc_unit = "TimeStep units"},
    {.key = "DecimalOut",
     .kind = AttrKind::INT,
     .target = {.int4 = &ExportJob::DecimalOut, .variable = &ExportJob::DecimalOut_var},
     .not_found = not_found_and<kSetTwo>,
     .check = export_decimalout_absent,
     .info_mark = "N",
     .info_type = "INT",
     .info_default = "3",
     .info_description = "Anzahl der Dezimalstellen bei der Ausgabe",
     .info_group = "Ein-/Ausgabe",
     .doc = "The decimal places of the values written by the formats that take them (`UVF`, `AQZ`, `FEWS`, "
            "`QUELIXVAR`, the scaling of `M_D`; see [export-formats](export-formats.md)); a negative value keeps "
            "what an earlier export set.",
     .doc_default = "2"},
    {.key = "Append",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &ExportJob::Append, .variable = &ExportJob::Append_var},
     .not_found = not_found_and<kSetFalse>,
     .doc = "Whether the file is extended rather than written anew: successive input elements (or tasks) collect "
            "their series in one file; a `BIN` series is merged into the existing one, and a `FEWS` or "
            "`QUELIXVAR` document gets a further series.",
     .doc_values = "0: the file is written anew\n"
                   "1: the series is added to the existing file (which is then not removed before the job runs)",
     .doc_default = "0"},
    {.key = "Finalize",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &ExportJob::Finalize, .variable = &ExportJob::Finalize_var},
     .not_found = not_found_and<kSetTrue>,
     .doc = "With `FEWS` and `QUELIXVAR`: whether the document is closed after this series; with `Append`, every "
            "export but the last of a collected document sets it to 0.",
     .doc_values = "1: the document is closed\n"
                   "0: left open for a further series",
     .doc_default = "1"},
    {.key = "ErrorWhenNoInput",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &ExportJob::ErrorWhenNoInput, .variable = &ExportJob::ErrorWhenNoInput_var},
     .not_found = not_found_and<kSetTrue>,
     .doc = "What an input series that cannot be read, or holds no value in the period, does.",
     .doc_values = "1: the job fails with an ERROR\n"
                   "0: a WARNING, and the export is tried without values (which most formats answer with an "
                   "ERROR; `QUELIXVAR` writes its placeholder line)",
     .doc_default = "1"},
    {.key = "MultiVariant",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &ExportJob::MultiVariant, .variable = &ExportJob::MultiVariant_var},
     .not_found = not_found_and<kSetFalse>,
     .doc = "With `QUELIXVAR`: the variant number written before each value of a section (a missing value gets "
            "-1).",
     .doc_values = "0: every value is variant 1\n"
                   "1: the values are numbered 1, 2, 3 ...",
     .doc_default = "0"},
    {.key = "Interpretation",
     .kind = AttrKind::INT,
     .target = {.int4 = &ExportJob::Interpretation, .variable = &ExportJob::Interpretation_var},
     .not_found = not_found_and<kInterpol>,
     .read_error_goes_on = true,
     .doc = "How the input series' values hold between their dates; with `InterpretationTarget` it decides "
            "whether the values are summed up or differenced before they are written (see "
            "`InterpretationTarget`).",
     .doc_values = "1: interpolation\n"
                   "2: block to the right\n"
                   "3: block to the left\n"
                   "4: cumulative sum\n"
                   "5: sum per time step",
     .doc_default = "1"},
    {.key = "InterpretationTarget",
     .kind = AttrKind::INT,
     .target = {.int4 = &ExportJob::InterpretationTarget,
                              .variable = &ExportJob::InterpretationTarget_var},
     .not_found = not_found_and<kInterpol>,
     .read_error_goes_on = true,
     .doc = "The interpretation the written values are to have: a rate (1, 2, 3) exported as 4 is written as its "
            "running sum; a cumulative sum (4) exported as anything else is written as the differences between "
            "its values (the first as it is); every other pair writes the values as they are.",
     .doc_values = "1: interpolation\n"
                   "2: block to the right\n"
                   "3: block to the left\n"
                   "4: cumulative sum\n"
                   "5: sum per time step",
     .doc_default = "1"},
    {.key = "HeaderLines",
     .kind = AttrKind::INT,
     .target = {.int4 = &ExportJob::HeaderLines, .variable = &ExportJob::HeaderLines_var},
     .not_found = not_found_and<kSetNone>,
     .check = export_headerlines_absent,
     .info_mark = "N",
     .info_type = "INT",
     .info_default = "1",
     .info_description = "Anzahl der Kopfzeilen",
     .info_group = "Ein-/Ausgabe",
     .doc = "How many lines of the `StartHeader` block are written at the top of the file (not in `BIN`); a count"
            " that differs from the block's lines is corrected to them with a WARNING. Left out: no header lines.",
     .doc_default = "0"},
    // Read with the header block after the table.
    {.key = "StartHeader",
     .read = false,
     .info_type = "STRING",
     .info_description = "Eintrag der Kopfzeile(n)",
     .info_group = "Ein-/Ausgabe",
     .doc = "Begins the block of header lines: the lines after it, up to a line `EndHeader`, are the header lines"
            " (see the section below); its own value is not used."},
};

static_assert(job_attributes_valid<ExportJob>(kExportAttributes));
// kInfoOrder below addresses the rows by their index, so a row inserted or moved in the middle of
// the table shifts what the self-description lists. This assertion notices a changed number of
// rows but not a changed order; a new row therefore means checking the indexes as well.
static_assert(std::size(kExportAttributes) == 22, "the job reads 21 attributes and describes StartHeader");
// Key, Input, Output, OutputFormat, UseHeaderInfo, HeaderInfoFile, StartDate,
// EndDate, TimeStep, TimeStepCount, DecimalOut, Factor, AddValue, Expo,
// HeaderLines, StartHeader.
constexpr uint8_t kInfoOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 8, 9, 10, 20, 21};

// --- Messages -----------------------------------------------------------------------

std::string header_count_message(std::string_view section, bool corrected) {
  // One message with two endings: "korrigiert" where HeaderLines is changed to the lines there
  // are, "nicht korrigiert" where the count stays and the rest of the block is left unread.
  return task_msg({section,
                   ":Anzahl an Headerlines ist ungleich der Anzahl wie die Endmarkierung {EndHeader} ergibt! Anzahl "
                   "an Headerlines wird",
                   corrected ? " korrigiert." : " nicht korrigiert."});
}

// HeaderLines within the lines of the header block (0 without one): a
// larger or negative count would write lines that were never read.
void limit_header_lines(ExportJob& job) {
  // header_read is the number of lines stored by read_header_block. With 3 lines stored, a
  // HeaderLines of 5 becomes 3 and one of -1 becomes 0, each with a warning; 0 to 3 stay as they
  // are, silently.
  const int32_t limited = std::clamp(job.HeaderLines, 0, job.header_read);
  if (limited == job.HeaderLines) return;
  job.HeaderLines = limited;
  log_warning(header_count_message(job.section.view(), true));
}

// --- READ: the header block -----------------------------------------------------

// The lines after the key StartHeader up to the line "EndHeader". False after
// an ERROR entry.
bool read_header_block(ExportJob& job, int32_t unit, std::string_view file) {
  const std::string_view section = job.section.view();
  Text512 value;
  int32_t status = 0;
  // The value itself is not used. The look-up is made for its side effect: it leaves the unit
  // positioned behind the key's line, from where the loop below reads the block line by line.
  INI_GET_STRING(unit, file, section, "StartHeader", "", value, status);
  if (status < 0) {
    log_error(task_msg({section, ":Attribut \"StartHeader\" kann nicht gelesen werden!"}));
    return false;
  }
  // The look-up stands behind the key's line when it found the key.
  const size_t pos = unit_line_pos(unit);
  // The line just before the position has to begin with exactly "StartHeader=", otherwise the
  // section has no header block. That is no error: the job simply has no header lines to write.
  if (pos == 0 || !unit_line(unit, pos - 1).starts_with("StartHeader=")) return true;

  std::string line;
  // i counts the lines read after the key, the end mark included, so when "EndHeader" is met the
  // block holds i - 1 lines.
  for (int32_t i = 1;; ++i) {
    if (!unit_read_line(unit, line)) {
      if (unit_text_lines(unit) != nullptr) return true;  // the end of the file ends the block
      log_error("Fehler beim Lesen der Header-Zeilen");
      return false;
    }
    // The length is cut before the line is stored. Trailing blanks are dropped only in the copy
    // used for comparing and for the variable test; the stored header line keeps them.
    if (line.size() > TASK_LINE_LENGTH) line.resize(TASK_LINE_LENGTH);
    const std::string_view text = trim_right_blanks(line);
    bool ended = false;
    if (text == "EndHeader") {
      const int32_t c = i - 1;
      // A HeaderLines of 0 or below is left alone, so a block may be present without being
      // written. Otherwise the block decides: with HeaderLines=5 and "EndHeader" as the fourth
      // line, c is 3 and HeaderLines becomes 3.
      if (job.HeaderLines > 0 && c != job.HeaderLines) {
        job.HeaderLines = c;
        log_warning(header_count_message(section, true));
      }
      ended = true;
    } else if (i <= EXPORT_HEADER_LINES) {
      job.CHEADER[static_cast<size_t>(i - 1)] = line;
      // A line that stands for a task variable is remembered by the variable's number, every other
      // line by 0. The text is put in only when the job runs, because the variable can hold
      // another value at each input element.
      const int32_t n = TASK_PARAM_NUMBER(text);
      job.IDHEADER[static_cast<size_t>(i - 1)] = n > 0 ? n : 0;
      job.header_read = i;
      // The block is longer than the count asks for. With HeaderLines=2 the third line is still
      // stored, then reading stops with a warning and HeaderLines stays 2, so the first two lines
      // are the ones written.
      if (job.HeaderLines > 0 && i > job.HeaderLines) {
        log_warning(header_count_message(section, false));
        ended = true;
      }
    }
    // Tested before `ended`, so the end mark must come at the latest as line EXPORT_HEADER_LINES -
    // 1; a closed block thus holds at most EXPORT_HEADER_LINES - 2 header lines. The test also
    // bounds the loop when the end mark is missing from a long file.
    if (i + 1 > EXPORT_HEADER_LINES) {
      log_error(task_msg({section,
                          ":Endmarkierung Headerzeilen {EndHeader} fehlt oder ergibt zuviele Headerzeilen! "
                          "<TEXPORT_READ>"}));
      return false;
    }
    if (ended) return true;
  }
}

// --- PROCESS ----------------------------------------------------------------------

// A German date text that names a valid date (a text that is none turns
// into the error date).
bool german_date_valid(std::string_view german) {
  // The form is checked first and the text converted to a number only when it passes. The second
  // comparison then catches a text of the right form whose date does not exist.
  DateText17 intern;
  DATE_GER2INTERN(german, intern);
  return DATE_CHECK(intern) && DATE_TEXT2R8(intern.full()) != DATE_ERROR_VALUE;
}

// The date fields of a German date text; all 0 (no bound) for a blank one.
DateParts german_date_parts(const FixedText<16>& german) {
  DateParts p;
  // The job clears a text that names no valid date before the series is read, so what arrives here
  // is either blank or convertible.
  if (german.empty()) return p;
  DateText17 intern;
  DATE_GER2INTERN(german.full(), intern);
  DATE_SPLIT(DATE_TEXT2R8(intern.full()), p.year, p.month, p.day, p.hour, p.minute, &p.second);
  return p;
}

// The reading of a series failed: its entry, an ERROR only when the job
// asks for input.
bool reading_failed(const ExportJob& job, std::string_view text) {
  // The result is false in both cases, so a caller can return it directly. Whether the job stops
  // is decided later, in process, by the same ErrorWhenNoInput.
  if (job.ErrorWhenNoInput) {
    log_error(text);
  } else {
    log_warning(text);
  }
  return false;
}

// Handed to the series reader as a callback, which puts its own beginning of the message and the
// file name into this form.
std::string export_named(std::string_view head, std::string_view file) {
  return std::string(head) + " \"" + std::string(file) + "{TEXPORT_PROCESS_READBIN}!";
}

// Brings the values of the period into the state's arrays in up to three steps: check the dates,
// copy the series onto constant steps into a temporary file if asked for, then read either the
// copy or the input itself. It leaves st.N untouched on failure. The caller closes the units, so
// the early returns here need no clean-up of their own.
bool read_series(ExportJob& job) {
  ExportState& st = export_state();
  const ExportJobUnits& u = st.units;
  // The job's index is part of the name, so jobs with different indexes use different copies;
  // index 3 gives "%3taskexpConstBin   .tmp$", with the blanks belonging to the name. A file of
  // that name left from an earlier run is deleted first, so that its values cannot get into this
  // export.
  const std::string temp = "%" + std::to_string(job.index) + "taskexpConstBin   " + ".tmp$";
  FILE_DELETE(temp);
  const DateParts from = german_date_parts(job.StartDate);
  const DateParts to = german_date_parts(job.EndDate);
  std::string file(job.Input.view());
  const int32_t unit_code = DATE_UNIT_CODE(job.TimeStep.view());
  const bool constant_steps = unit_code > 0 && job.TimeStepCount > 0;
  // The copy on constant steps and the search of a period compute with the
  // input's dates before it is read: then all of them are checked first.
  // A plain read of the whole series checks them as it reads.
  const bool checked_before = constant_steps || !from.all_zero() || !to.all_zero();
  // An unsound date is logged as an ERROR whatever ErrorWhenNoInput says. The result of this check
  // is passed on below as dates_checked, so the reader knows that the dates have already been
  // looked at.
  if (checked_before && !TASK_SERIES_DATES_SOUND(u.read, file, log_error)) return false;

  if (constant_steps) {
    int16_t interpretation = static_cast<int16_t>(job.Interpretation);
    // The range is tested on the attribute itself, not on the narrowed copy: 65538 would turn into
    // 2 as a 16-bit number and pass. Only the copy falls back to interpolation; job.Interpretation
    // keeps its value for the later transformation.
    if (job.Interpretation < TS_INTERPOL || job.Interpretation > TS_SUMDT) {
      log_warning(
          "Attribut \"Interpretation\" ist unzulaessig! Konstante Zeitschritte mit 1=INTERPOLATION "
          "{TEXPORT_PROCESS_READBIN}!");
      interpretation = TS_INTERPOL;
    }
    int32_t gaps = 0;
    const int32_t rc = BIN_COPYRANGE(u.source, u.target, file, temp, from, to, unit_code, job.TimeStepCount,
                                     interpretation, 0, MISSING_VALUE, MISSING_VALUE, gaps, false);
    // A negative result is a failed copy, 0 a copy without values. Both count as a failed reading,
    // so ErrorWhenNoInput decides between ERROR and WARNING.
    if (rc < 0) {
      return reading_failed(job, "Fehler beim Erzeugen konstanter Zeitschritte in Datei \"" + temp +
                                     "\" {TEXPORT_PROCESS_READBIN}!");
    }
    if (rc == 0) {
      return reading_failed(job, "Keine Werte geschrieben in Datei \"" + temp +
                                     "\" beim Erzeugen konstanter Zeitschritte{TEXPORT_PROCESS_READBIN}!");
    }
    // From here on the copy takes the place of the input, in the reading as well as in the
    // messages that name the file.
    file = temp;
  }

  const std::string no_memory =
      "Fehler beim Allokieren der Zeitreihenwerte aus Datei \"" + file + "\" {TEXPORT_PROCESS_READBIN}!";
  // General reading errors follow ErrorWhenNoInput, while errors in the dates are logged as an
  // ERROR in either case.
  const SeriesReadTexts texts{.error = job.ErrorWhenNoInput ? log_error : log_warning,
                              .named = export_named,
                              .overflow = "Mehr Werte gelesen als allokiert! {TEXPORT_PROCESS_READBIN}!",
                              .no_memory_text = no_memory,
                              .date_error = log_error};
  // The job's own Interpretation is deliberately absent from these options: it takes effect in the
  // copy on constant steps above and in TEXPORT_PROCESS_TRANSFORM. The reader is given
  // interpolation in every case.
  const SeriesReadOptions options{.from = from,
                                  .to = to,
                                  .interpretation = TS_INTERPOL,
                                  .gap_mode = 0,
                                  .error_value = MISSING_VALUE,
                                  .replacement = MISSING_VALUE,
                                  .dates_checked = checked_before};
  // The result is the number of values read, or negative on failure. It may be 0 without being an
  // error here; the export then decides what an empty series means for its format.
  int32_t m = TASK_READ_SERIES(u.read, file, options, texts, st.M_R8ARR, st.M_R4ARR);
  if (m < 0) return false;
  // The search for the end gives the record after the last one at or before
  // EndDate: values after EndDate are not exported.
  if (!job.EndDate.empty()) {
    // Reached only with an EndDate, because a blank one is no bound to compare with. With an end
    // of 10:00 and records at 9:00, 10:00 and 11:00, m is 3 and the loop lowers it to 2.
    // BIN_DATE_TOL keeps a record that lies on the end date but differs by rounding. The loop
    // stops at one value, so an empty result never leads to an index below 0.
    const double end = to.value();
    int32_t kept = m;
    while (kept > 1 && st.M_R8ARR[static_cast<size_t>(kept - 1)] > end + BIN_DATE_TOL) --kept;
    m = kept;
  }
  // Only the count is lowered; the arrays may still hold records behind it. Code that walks the
  // series therefore has to stop at N and not at the size of the arrays.
  st.N = m;
  return true;
}

// The format code of the job's format word: the words of export and
// conversion, and "BIN", the system's own binary series, which the job's
// list of formats offers.
int32_t export_format_code(std::string_view word) {
  return trim_right_blanks(word) == "BIN" ? TS_FORMAT_BIN : TS_FILETYPE_CODE(word);
}

// Writes the header lines 1..HeaderLines. False after the ERROR entry.
bool write_header_lines(const ExportJob& job, int32_t unit) {
  // The index stays inside the lines that were read because process calls limit_header_lines
  // before the export.
  for (int32_t i = 1; i <= job.HeaderLines; ++i) {
    if (unit_write_line(unit, job.CHEADER[static_cast<size_t>(i - 1)].view()) != UnitError::None) {
      log_error("Fehler beim Schreiben der Headerzeilen!");
      return false;
    }
  }
  return true;
}

// Writes the output in a fixed order: refusals that need no file, opening, the job's header lines,
// the format's head, the values, closing. Once the file is open, each failure has to close it and
// remove it if this export began it, which is why the later exits go through `fail`.
bool export_series(ExportJob& job) {
  ExportState& st = export_state();
  const int32_t unit = st.units.output;
  const int32_t first = 1;
  // Positions are counted from 1 and the last one is included. An empty series gives first 1 and
  // last 0, a range without values.
  int32_t last = st.N;
  // Set at each export before anything is written, since the setting is global to the writers and
  // would otherwise be the one of the previous job.
  TS_SET_DECIMALS(job.DecimalOut);
  const int32_t code = export_format_code(job.OutputFormat.view());
  // The options live in the shared state and outlast one export. These fields are therefore
  // assigned anew each time, while last_day is carried on from one appended export to the next.
  ZRE_EXPORT_OPTS& options = st.options;
  options.finalize = job.Finalize;
  options.multi_variant = job.MultiVariant;
  options.station = job.Key.view();
  options.file_name = job.Output.view();
  // The M_D writer's last day belongs to the file it wrote: a replaced file
  // begins without one.
  if (!job.Append) options.last_day = 0.0;
  const std::string output(job.Output.view());
  const std::string values_failed = "Fehler beim Schreiben der Werte in Datei \"" + output +
                                    "{TEXPORT_PROCESS_EXPORT}!";
  const std::string none_written = "Keine Werte geschrieben in Datei \"" + output + "{TEXPORT_PROCESS_EXPORT}!";

  // A PI XML document without its head is no document: refused before the
  // file is touched.
  if (code == TS_FORMAT_FEWS && !job.UseHeaderInfo) {
    // TEXPORT_PROCESS_HEADER has the same refusal, but by then the output has been opened and
    // header lines may have been written.
    log_error("Export im FEWS Format verlangt eine HeaderInfo Datei!   1");
    return false;
  }
  // No values: a PI XML series without a head and without events would
  // leave a closing line without its opening in the document.
  if (code == TS_FORMAT_FEWS && st.N < 1) {
    log_error(none_written);
    return false;
  }
  if (code == TS_FORMAT_BIN) {
    // The binary writer writes or merges by name; a header line has no place
    // in a binary series.
    if (job.HeaderLines > 0)
      log_warning("Headerzeilen werden im Format BIN nicht geschrieben {TEXPORT_PROCESS_EXPORT}!");
  }
  // A file this export begins is removed again when the export fails: no
  // export leaves a document behind that its format does not complete.
  const bool begins_file = !job.Append || !unit_file_exists(output);
  // Whether this export begins the file had to be settled above, since opening may create it and
  // the question could then no longer be answered. Mode 3 replaces the file, mode 4 extends it.
  // The binary format is not opened here because its writer works by file name.
  if (code != TS_FORMAT_BIN) {
    if (FILE_OPEN_TEXT_ONCE(unit, output, job.Append ? 4 : 3) < 0) {
      log_error("Datei \"" + output + "\"" +
                utf8_to_cp1252(job.Append ? " kann nicht erweitert werden{TEXPORT_PROCESS_EXPORT}!"
                                          : " kann nicht geöffnet werden{TEXPORT_PROCESS_EXPORT}!"));
      return false;
    }
    if (!write_header_lines(job, unit)) {
      // Closed before it is deleted, as a platform may refuse to delete a file that is still open.
      // A file that existed before an appending export is kept.
      FILE_CLOSE(unit);
      if (begins_file) FILE_DELETE(output);
      return false;
    }
  }
  // The common way out once the output is open. An empty text means that the cause has already
  // been logged. The value is false throughout, so callers write `return fail(...)`.
  const auto fail = [&](std::string_view text) {
    if (!text.empty()) log_error(text);
    FILE_CLOSE(unit);
    if (begins_file && code != TS_FORMAT_BIN) FILE_DELETE(output);
    return false;
  };
  // The head has to stand before the values. On a negative code the function has logged its own
  // message, so no second one is added.
  if (TEXPORT_PROCESS_HEADER(first, last, code, true, job) < 0) return fail({});

  // A binary series is merged into one that exists; the first series of an
  // appended file writes it.
  const bool merge = job.Append && unit_file_exists(output);
  const int32_t rc = ZRE_EXPORT_WRITE(options, merge, first, last, unit, code, st.N, st.M_R8ARR, st.M_R4ARR);
  // 0 means that the writer ran but wrote no value, which fails the job just as an error does; a
  // file begun by this export goes with it.
  if (rc == 0) return fail(none_written);
  if (rc == EXPORT_RC_NO_WRITER) {
    // The word, the one it most likely means and the words there are.
    const std::string_view word = trim_right_blanks(job.OutputFormat.view());
    const std::span<const std::string_view> words = export_format_words();
    std::string list;
    // Joins the words with a comma before each but the first, as in "ZRE, UVF, M_D".
    for (std::string_view w : words) list += (list.empty() ? "" : ", ") + std::string(w);
    const std::string nearest = nearest_word(word, words);
    // This block only logs; the return is left to the tests of rc after it. An unknown word is
    // noticed as late as this because the head step passes over formats it has no head for. The
    // suggestion is left out when no word is near enough.
    log_error(Text512("OutputFormat \"" + std::string(word) + "\" names no format this export writes" +
                      (nearest.empty() ? std::string() : " (did you mean \"" + nearest + "\"?)") +
                      "; the formats it writes: " + list)
                  .view());
  }
  if (rc < 0) return fail(values_failed);
  FILE_CLOSE(unit);
  return true;
}

// One run of the job for one input element. The order matters: the attributes are bound before
// they are checked, the checks clear or refuse settings before the series is read, and the values
// are transformed before they are written.
bool process(ExportJob& job) {
  const std::string section(job.section.view());
  LOG_WRITE(" ---EXPORT." + section);
  // Comes before the reading and the writing, since both take their unit numbers from
  // export_state().
  export_job_units(job.index);

  // Gives the attributes that are task variables their values for this input element. Input and
  // Output are known only after this, hence the second log line with the output's name.
  if (!bind_job_attributes<ExportJob>(kExportAttributes, job)) return false;
  LOG_WRITE(" ---EXPORT." + section + "." + std::string(job.Output.view()));

  // Has to be repeated at each run, after the binding: a count that comes from a variable was not
  // limited when the job was read, and it can differ from one element to the next.
  limit_header_lines(job);
  for (int32_t i = 1; i <= job.HeaderLines; ++i) {
    // The variable's number stays in IDHEADER while the text in CHEADER is overwritten, so the
    // next input element gets the variable's new value and not the text of this one.
    const int32_t n = job.IDHEADER[static_cast<size_t>(i - 1)];
    if (n > 0) job.CHEADER[static_cast<size_t>(i - 1)] = TVARIA_GET_STRING(n).view();
  }

  if (!german_date_valid(job.StartDate.full())) {
    // Clearing the text turns the bad date into "no bound", which read_series recognises by the
    // blank text. Without this the bad text would be converted into date fields and used as a
    // limit.
    job.StartDate.clear();
    log_warning(
        "Attribut \"StartDate\" ist unzulaessig! Einlesen ab Beginn der Zeitreihe\" {TEXPORT_PROCESS}!");
  }
  if (!german_date_valid(job.EndDate.full())) {
    job.EndDate.clear();
    log_warning("Attribut \"EndDate\" ist unzulaessig! Einlesen bis Ende der Zeitreihe\" {TEXPORT_PROCESS}!");
  }
  // Checked before the series is read, so that an incomplete job ends before the output is
  // touched.
  if (job.UseHeaderInfo && job.HeaderInfoFile.empty()) {
    log_error("Attribut {HeaderInfoFile} muss gesetzt sein wenn {UseHeaderInfo} aktiv ist {TEXPORT_PROCESS}!");
    return false;
  }
  // The transformation changes the values in place, so it must run exactly once for each reading;
  // a second pass would apply Factor, Expo and AddValue again.
  if (TEXPORT_PROCESS_READBIN(job)) {
    TEXPORT_PROCESS_TRANSFORM(job);
  } else {
    // The cause was logged during the reading, so the job just ends here.
    if (job.ErrorWhenNoInput) return false;
    // The export is tried with no values.
    TEXPORT_FREEWORK();
  }
  return TEXPORT_PROCESS_EXPORT(job);
}

// --- The self-description ----------------------------------------------------------

constexpr std::string_view kFormatList[] = {
    "Orvel-Binaer Format|BIN", "Orvel-Ascii Format|ZRE", "UVF-Ascii Format|UVF", "Regenreihe 5-Minuten-Werte|REG",
    "AQZ-Ascii Format|AQZ",
};

}  // namespace

// Fills the job from its section of the task file: attributes first, then the header block, then
// the limit on HeaderLines, which needs both. False means that the settings cannot be used.
bool TEXPORT_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  LOG_WRITE(" ---{TEXPORT_READ}");
  ExportJob* found = nullptr;
  // An id without an export job counts as success here, as it does in TEXPORT_CLEAR_OUTPUTS and
  // TEXPORT_PROCESS, so a caller can try an id without knowing the kind of its job.
  if (!TEXPORT_FIND(id, found)) return true;
  ExportJob& job = *found;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) < 0) {
    log_error("\"" + std::string(file) + utf8_to_cp1252(" kann nicht geöffnet werden!"));
    return false;
  }
  // Stored before the reading starts: `name` is a view of this text, and read_header_block takes
  // the section from the job.
  job.section = section;
  const std::string_view name = job.section.view();
  if (!read_job_attributes<ExportJob>(kExportAttributes, job, unit, name, file)) return false;
  if (!read_header_block(job, unit, file)) return false;
  // A count that a variable gives is limited when the job runs.
  if (job.HeaderLines_var == 0) limit_header_lines(job);
  return true;
}

bool TEXPORT_CLEAR_OUTPUTS(int32_t id, std::span<const std::string> inputs) {
  ExportJob* job = nullptr;
  if (!TEXPORT_FIND(id, job)) return true;
  // An appending export writes on after the file it finds.
  constexpr KeepsOutput<ExportJob> appends = [](ExportJob& j, std::string_view, std::string_view) {
    // Looks at the attribute together with its variable, because this runs outside process, where
    // the variables are bound. An appended file must survive, or each run would lose the series
    // collected so far.
    return attr_bool(j.Append, j.Append_var);
  };
  return remove_job_outputs<ExportJob>(kExportAttributes, *job, inputs, appends);
}

// What the page of the job types says of EXPORT beside its rows.
constexpr JobDocEntry kExportSections[] = {
    {"StartHeader ... EndHeader",
     "the lines after the key `StartHeader=` in the job's section, up to a line `EndHeader` (at most 98; the end "
     "of the file also ends them): the header lines, of which the first `HeaderLines` are written, each as it "
     "stands, at the top of the file before the format's own head. A line that is a task variable (`%n`) is "
     "replaced by that variable's value at each input element."},
};
constexpr JobDocEntry kExportOutputs[] = {
    {"Output",
     "the series in the format `OutputFormat` names ([export-formats](export-formats.md) gives each layout): the "
     "header lines, the format's head, then the values over the period, transformed, in date order, a missing "
     "value written as the format writes one."},
};
constexpr JobDoc<ExportJob> kExportDoc = {
    .summary = "Writes the binary series of each input element into a foreign text or XML format (`OutputFormat`): "
               "over a period, optionally on constant steps, with its values transformed (`Factor` * v^`Expo` + "
               "`AddValue`, a running sum or differences for another interpretation) and with header lines of "
               "the job's own. With `Append` the series of successive input elements are collected in one file.",
    .sections = kExportSections,
    .outputs = kExportOutputs};

// Built from the same rows that the job is read with, so a change of the table reaches the
// reference page by itself.
void TEXPORT_REFERENCE(JobReference& reference) {
  job_reference<ExportJob>(reference, kExportDoc, kExportAttributes);
}

// An id without an export job leaves `names` as it was.
void TEXPORT_INPUT_NAMES(int32_t id, std::vector<std::string>& names) {
  ExportJob* job = nullptr;
  if (TEXPORT_FIND(id, job)) job_input_names<ExportJob>(kExportAttributes, *job, names);
}

bool TEXPORT_PROCESS(int32_t id) {
  ExportJob* job = nullptr;
  // The short circuit makes a missing job a success and runs process only for one that was found.
  // The result is kept in a variable so that the work arrays can be released on both outcomes
  // before returning.
  const bool ok = !TEXPORT_FIND(id, job) || process(*job);
  TEXPORT_FREEWORK();
  return ok;
}

// Wraps read_series so that its units are closed on each of its ways out. Source and target serve
// only the copy on constant steps, but they are closed in any case, which spares this function
// from knowing which way was taken.
bool TEXPORT_PROCESS_READBIN(ExportJob& job) {
  const ExportJobUnits& u = export_state().units;
  const bool ok = read_series(job);
  FILE_CLOSE(u.source);
  FILE_CLOSE(u.target);
  FILE_CLOSE(u.read);
  return ok;
}

// Works on each valid value in two stages: first t = Factor * v^Expo + AddValue, then the change
// of interpretation on t. The sum and the differences are thus formed from values that are already
// scaled, and AddValue goes into each summand of a running sum.
bool TEXPORT_PROCESS_TRANSFORM(ExportJob& job) {
  const bool interpretation_changes = job.Interpretation != job.InterpretationTarget;
  // Nothing to do when the interpretation stays the same and the formula gives v back. The
  // comparisons allow for rounding, so a Factor of 1.0000001 counts as 1 too.
  if (!interpretation_changes && std::fabs(job.Expo - 1.0f) < 1e-6f && std::fabs(job.Factor - 1.0f) < 1e-6f &&
      std::fabs(job.AddValue) < 1e-6f) {
    return true;
  }
  ExportState& st = export_state();
  // Takes the smaller of the count and the array's size, so a count that does not fit the array
  // cannot lead beyond its end.
  const int32_t n = std::min<int32_t>(st.N, static_cast<int32_t>(st.M_R4ARR.size()));
  const bool to_sum = job.InterpretationTarget == TS_SUMME;
  float S = 0.0f;  // running sum
  float P = 0.0f;  // previous value of a cumulative series
  for (int32_t i = 1; i <= n; ++i) {
    float& v = st.M_R4ARR[static_cast<size_t>(i - 1)];
    // A missing value changes neither S nor P, so a gap interrupts the output but not the
    // calculation. With Factor 2, Interpretation 1 and target 4, the values 1, missing, 3 become
    // 2, missing, 8.
    if (REAL_EQUAL(v, MISSING_VALUE)) continue;
    const float t = job.Factor * std::pow(v, job.Expo) + job.AddValue;
    // A negative value to a fractional power, 0 to a negative one: no value.
    if (!std::isfinite(t)) {
      v = MISSING_VALUE;
      continue;
    }
    switch (job.Interpretation) {
      case 1:
      case 2:
      case 3:
        // Rates exported as a cumulative sum are added up; for any other target they are only
        // scaled. The values are summed as they stand, without regard to the length of their time
        // steps.
        if (to_sum) {
          S += t;
          v = S;
        } else {
          v = t;
        }
        break;
      case TS_SUMME:
        // With Factor 1 a cumulative series 5, 8, 12 becomes 5, 3, 4. If the series begins with a
        // missing value, P is still 0 at the first valid one, which is then written whole as well.
        // With a cumulative target the values are only scaled.
        if (to_sum || i == 1) {
          v = t;
        } else {
          v = t - P;
        }
        // Keeps the scaled cumulative value, not v, which may just have been overwritten by a
        // difference. The next difference would be wrong if it were taken from v.
        P = t;
        break;
      // A sum per time step is only scaled, whatever the target is.
      case TS_SUMDT: v = t; break;
      default: break;
    }
  }
  return true;
}

bool TEXPORT_PROCESS_EXPORT(ExportJob& job) { return export_series(job); }

// Writes a head for FEWS and QUELIXVAR and returns success at once for the other formats. Each
// negative result has been logged before it is returned, and the caller relies on that. The
// positions first and last count from 1.
int32_t TEXPORT_PROCESS_HEADER(int32_t first, int32_t last, int32_t code, bool check, ExportJob& job) {
  ExportState& st = export_state();
  const int32_t unit = st.units.output;
  int32_t rc = FILE_RC_OK;
  if (code == TS_FORMAT_FEWS) {
    if (!job.UseHeaderInfo) {
      log_error("Export im FEWS Format verlangt eine HeaderInfo Datei!   1");
      return EXPORT_RC_NO_HEAD;
    }
    // Guards the look-ups of the dates below: std::clamp needs a lower bound that is not above the
    // upper one, so with n at 0 it must not be called, and 0.0 is taken for both dates instead.
    const int32_t n = std::min<int32_t>(st.N, static_cast<int32_t>(st.M_R8ARR.size()));
    const std::string info_file(trim_right_blanks(job.HeaderInfoFile.view()));
    rc = ZRE_FEWSPI_FROMINFO(EXPORT_INFO_UNIT, job.HeaderInfoFile.view(), st.fews_header, true, true);
    if (rc >= 0) {
      // Positions outside the series are pulled back to its ends before 1 is taken off for the
      // index: with 100 dates a `last` of 120 gives element 99.
      const DATE_VALUE start = n >= 1 ? st.M_R8ARR[static_cast<size_t>(std::clamp(first, 1, n) - 1)] : 0.0;
      const DATE_VALUE end = n >= 1 ? st.M_R8ARR[static_cast<size_t>(std::clamp(last, 1, n) - 1)] : 0.0;
      rc = ZRE_WRITE_FEWSPI(unit, job.Output.view(), check, job.Append, st.fews_header, start, end);
      // What the head missed, and whose header information did not give it.
      if (rc == EXPORT_RC_EMPTY_FIELD && !st.fews_missing_item.empty())
        log_error(Text512("PI head without " + st.fews_missing_item + " (" + info_file + ")").view());
    } else {
      // Names the file as the cause; the common message with the error number follows below, so
      // this case leaves two entries in the log.
      log_error(Text512("The header information file \"" + info_file + "\" cannot be read: the PI head needs it").view());
    }
  } else if (code == TS_FORMAT_QUELIXVAR) {
    rc = FILE_RC_OK;
    if (job.UseHeaderInfo) {
      rc = ZRE_SECTION_FROMINFO(EXPORT_INFO_UNIT, job.HeaderInfoFile.view(), st.section_header, true, true);
    } else {
      // Without header information the section is named by the job's Key, cut to 256 characters.
      st.section_header.name = job.Key.view().substr(0, std::min<size_t>(job.Key.len(), 256));
    }
    if (rc >= 0) {
      // Set after the header information is read, so that the count of this export is the one that
      // stands. Positions 1 to 24 give 24; an empty series, with last at 0, gives 0 and is raised
      // to 1, which fits the single placeholder line that the format writes without values.
      st.section_header.count = std::max(last - first + 1, 1);
      rc = ZRE_WRITE_SECTIONHEAD(unit, job.Output.view(), check, job.Append, st.section_header);
    }
  } else {
    return FILE_RC_OK;
  }
  if (rc < 0) {
    // Shared by both formats. It gives only the number, so the entries made above are the ones
    // that tell the cause.
    std::string text = "Fehler beim Schreiben des Headers mit Fehlernummer:";
    put_I(text, rc, 5);
    log_error(text);
    return rc;
  }
  return FILE_RC_OK;
}

// Writes the job's description in a fixed nesting: the attributes between job start and stop, then
// the lists of choices as sections of their own, then the end of the job. The attributes appear in
// the order of kInfoOrder, not in that of the table.
void TEXPORT_INFO(int32_t unit) {
  TASK_INFO_JOBSTART(unit, "EXPORT");
  TASK_INFO_KEYVALUE(unit, "Description", "Exportiert Orvel-Binaer-Format in verschiedene ASCII-Formate");
  task_info_attributes<ExportJob>(unit, kExportAttributes, kInfoOrder);
  TASK_INFO_STOP(unit);
  TASK_INFO_SECTION(unit, "EXPORT+OutputFormat");
  for (std::string_view line : kFormatList) TASK_INFO_LINE(unit, line);
  // The name has to match the info_list text of the TimeStep row, which refers to this section for
  // its choices.
  TASK_INFO_SECTION(unit, "EXPORT+TimeStep");
  TASK_INFO_LIST_TIMEUNIT(unit);
  TASK_INFO_STOP(unit);
  TASK_INFO_JOBEND(unit);
  TASK_INFO_BLANK(unit);
}

}  // namespace qx
