/*
 * Runs the IMPORT job of the task server, from reading its attributes to writing the binary
 * series. TIMPORT_INI sizes the job container, TIMPORT_CREATE takes a slot, TIMPORT_READ fills the
 * job from the task file, and TIMPORT_PROCESS calls run() for an input element. run() fetches the
 * variables, checks the attributes and takes one of three roads: a whole result file, the text
 * columns, or the format dispatch, the last two followed by the post-treatment where one is
 * needed. The table kAttributes drives the reading, the removal of outputs, the documentation and
 * the self-description. The container, the last job and the flags direct and keep_dates sit in the
 * shared import_state(), so run() sets both flags anew.
 */
#include "formats/import/import_job.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/nearest_word.h"
#include "core/unit_table.h"
#include "formats/import/import_dispatch.h"
#include "formats/import/import_formats.h"
#include "formats/import/import_post.h"
#include "formats/import/txt_column_import.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/task_info.h"
#include "postproc/task_server/task_variables.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "timeseries/result_convert.h"

namespace qx {

namespace {

using Job = TIMPORT;
using Row = JobAttribute<TIMPORT>;

// The missing texts with the suffix of their attribute.
template <const std::string_view& Suffix>
Text512 not_found_with(std::string_view section, std::string_view key) {
  // The suffix is a template argument, so each instance keeps the plain (section, key) signature
  // of TASK_MSG_NOTFOUND and can stand in a table row as it does.
  std::string text(TASK_MSG_NOTFOUND(section, key).view());
  text += Suffix;
  return Text512(std::string_view(text));
}
template <const std::string_view& Suffix>
Text512 not_read_with(std::string_view section, std::string_view key) {
  std::string text(TASK_MSG_NOTREAD(section, key).view());
  text += Suffix;
  return Text512(std::string_view(text));
}
// Input and Output must be task variables.
Text512 not_a_variable(std::string_view section, std::string_view key) {
  // Serves twice: as the not_found message of the Input and Output rows, and from TIMPORT_READ
  // when such an attribute is there but names no variable.
  std::string text(trim_right_blanks(section));
  text += ": Attribut {";
  text += key;
  text += "} ist nicht als Variable gesetzt!";
  return Text512(std::string_view(text));
}

// These suffixes tell the user which value is taken instead; they set nothing. The values come
// from set_read_defaults and, for the self-description, from the default in the row, so a changed
// default has to be changed in all three places. Each begins with a blank because it is appended
// directly to the message.
constexpr std::string_view kInterpolation = " Wird auf {Interpolation} gesetzt!";
constexpr std::string_view kFromStart = " Einlesen erfolgt ab Beginn der Zeitreihe.";
constexpr std::string_view kToEnd = " Einlesen erfolgt bis Ende der Zeitreihe.";
constexpr std::string_view kOne = " Wird zu 1.0 gesetzt.";
constexpr std::string_view kZero = " Wird zu 0.0 gesetzt.";
constexpr std::string_view kError = " Wird zu -777. gesetzt (nur TXT Format).";
constexpr std::string_view kStepCount = " Wird zu 1.0 gesetzt  !";
constexpr std::string_view kTrueQuote = " Wird auf 1=TRUE\" gesetzt!";
// The column defaults follow the layout TT.MM.JJJJ hh:mm, counted from 1. In "24.12.2020 06:30"
// the day stands in columns 1 to 2, the month in 4 to 5, the year in 7 to 10, the hour in 12 to 13
// and the minute in 15 to 16.
constexpr std::string_view kCol7 = " Wird auf 7 (TT.MM.JJJJ hh:mm:ss) gesetzt!";
constexpr std::string_view kCol10 = " Wird auf 10 (TT.MM.JJJJ hh:mm:ss) gesetzt!";
constexpr std::string_view kCol4 = " Wird auf 4 (TT.MM.JJJJ hh:mm:ss) gesetzt!";
constexpr std::string_view kCol5 = " Wird auf 5 (TT.MM.JJJJ hh:mm:ss) gesetzt!";
constexpr std::string_view kCol1 = " Wird auf 1 (TT.MM.JJJJ hh:mm:ss) gesetzt!";
constexpr std::string_view kCol2 = " Wird auf 2 (TT.MM.JJJJ hh:mm:ss) gesetzt!";
constexpr std::string_view kCol12 = " Wird auf 12 (TT.MM.JJJJ hh:mm:ss) gesetzt!";
constexpr std::string_view kCol13 = " Wird auf 13 (TT.MM.JJJJ hh:mm:ss) gesetzt!";
constexpr std::string_view kCol15 = " Wird auf 15 (TT.MM.JJJJ hh:mm:ss) gesetzt!";
constexpr std::string_view kCol16 = " Wird auf 16 (TT.MM.JJJJ hh:mm:ss) gesetzt!";
constexpr std::string_view kAbsent = " Wird auf 0=nicht vorhanden gesetzt!";
constexpr std::string_view kStartRow = " Wird auf 1 gesetzt  !";
constexpr std::string_view kFalse = " Wird auf 0=FALSE gesetzt!";
constexpr std::string_view kSetOne = " Set to 1  !";
constexpr std::string_view kTrue = " Wird auf 1=TRUE gesetzt!";

// A text attribute is reached through a function that wraps the member in a TextOut, a number or
// flag through a member pointer. In both cases var is a second member, which takes the number of
// the task variable when one stands for the attribute.
constexpr Row str(std::string_view key, TextOut (*text)(Job&), int32_t Job::*var, AttrMessage found = TASK_MSG_NOTFOUND) {
  return {.key = key, .kind = AttrKind::STRING, .target = {.text = text, .variable = var}, .not_found = found};
}
// The two messages have the same type and the one for an unreadable value comes first, so swapped
// arguments would compile without notice.
constexpr Row sngl(std::string_view key, float Job::*m, int32_t Job::*var, AttrMessage read, AttrMessage found) {
  return {.key = key, .kind = AttrKind::SNGL, .target = {.sngl = m, .variable = var}, .not_read = read,
          .not_found = found};
}
// AutoDateCount is the one row that passes a default_text; the other whole-number rows leave it
// empty and rely on set_read_defaults.
constexpr Row int4(std::string_view key, int32_t Job::*m, int32_t Job::*var, AttrMessage found,
                   std::string_view default_text = {}) {
  return {.key = key, .kind = AttrKind::INT, .target = {.int4 = m, .variable = var}, .default_text = default_text,
          .not_found = found};
}
constexpr Row boolean(std::string_view key, bool Job::*m, int32_t Job::*var, AttrMessage found) {
  return {.key = key, .kind = AttrKind::BOOL, .target = {.boolean = m, .variable = var}, .not_found = found};
}

// The columns of a row's line in the self-description.
struct InfoColumns {
  // The braces in kAttributes fill these by position. list names a section that TIMPORT_INFO
  // writes with the permitted values; IMPORT+TimeStep serves both TimeStep and AutoDateInc.
  std::string_view mark, type, default_value, list, group;
};
// Takes the row by value and returns the changed copy, so that the calls can be nested inside a
// constexpr table: a helper builds the row, described() adds to it, documented() adds to that.
constexpr Row described(Row row, InfoColumns info) {
  row.info_mark = info.mark;
  row.info_type = info.type;
  row.info_default = info.default_value;
  row.info_list = info.list;
  row.info_group = info.group;
  return row;
}

// A row with what the page of the job types says of it: what it does, its
// unit, its values' meanings, and the type and default shown where the
// row's own would mislead.
constexpr Row documented(Row row, std::string_view doc, std::string_view unit = {}, std::string_view values = {},
                         std::string_view type = {}, std::string_view shown_default = {}) {
  // These arguments go by position, so an empty {} in the table only holds a place. TimeStep shows
  // why the shown default is separate: its self-description says Tag(e), while the page says that
  // an empty value keeps the dates as imported.
  row.doc = doc;
  row.doc_unit = unit;
  row.doc_values = values;
  row.doc_type = type;
  row.doc_default = shown_default;
  return row;
}

// The order of the rows counts. TIMPORT_READ takes rows 0 and 1 as Input and Output by index, and
// kInfoOrder names rows by their index too, so a new row belongs behind the existing ones or the
// indexes have to be moved along. A new attribute also needs its default in set_read_defaults and,
// if a variable may stand for it, its line in resolve().
constexpr Row kAttributes[] = {
    documented(described({.key = "Input",
     .kind = AttrKind::STRING,
     .target = {.text = [](Job& j) { return TextOut(j.Input); }, .variable = &Job::v_Input},
     .mandatory = true,
     .not_found = not_a_variable}, {"%", "FILE", "", "", "Ein-/Ausgabe"}),
               "The task variable (`%n`) that names the foreign file imported at each input element; a literal "
               "file name is refused, a file that does not exist fails the job.",
               {},
               {},
               "FILE"),
    documented(described({.key = "Output",
     .kind = AttrKind::STRING,
     .target = {.text = [](Job& j) { return TextOut(j.Output); }, .variable = &Job::v_Output},
     .mandatory = true,
     .not_found = not_a_variable,
     .output = true}, {"%", "FILE", "", "", "Ein-/Ausgabe"}),
               "The task variable that names the binary series written; when its value is empty, the series goes "
               "to the work file `%<n>taskimpOut.tmp$`, which the variable then holds for later jobs (and "
               "`WriteHeaderInfo` is switched off with a WARNING).",
               {},
               {},
               "FILE"),
    documented(described(str("InputFormat", [](Job& j) { return TextOut(j.InputFormat); }, &Job::v_InputFormat), {"N", "STRING", "", "IMPORT+InputFormat", "Ein-/Ausgabe"}),
               "The format of the file read, one of the words listed (exact, case-sensitive); a word not listed "
               "fails the job with an ERROR naming the words there are. What each reader takes is told in the "
               "README's Post-processing section.",
               {},
               "BIN: the system's binary series\n"
               "ZRE: the system's ASCII series\n"
               "UVF: UVF files\n"
               "WEL: a result file: the series of the element `Key`, or with `Key=*` the whole file\n"
               "WMX: a maxima file: the series of the element `Key`\n"
               "ZRX: a ZRX file, the series `Exchange` (REXCHANGE)\n"
               "ZRXP: a ZRXP file, the series `Exchange` (else the first)\n"
               "FEWS: a PI XML time-series document, the series `Exchange` (`location|parameter`, else the first)\n"
               "FEWSPARA: a PI XML parameters document, the boolean parameter `Exchange`\n"
               "SCO: a column of the scenario result file, chosen by `Key` (needs `AutoDate=1`)\n"
               "M_D, REG: five-minute rain series\n"
               "MER: MER value lines with a status\n"
               "DVW: DVWK daily groups\n"
               "AQZ: AQZ files\n"
               "GEO: the monthly binary files of a data logger (a file, or a folder ending in `/`)\n"
               "SET: SET exchange records of the exchange number `Exchange`\n"
               "IGN: IGM five-minute rain files\n"
               "IGQ: IGM discharge files, one dated value per line\n"
               "HMZ: `;` tables\n"
               "TSP: TSP files\n"
               "NIE: NIE daily station files\n"
               "KLI: KLI daily station files, the column `Exchange`\n"
               "MR: MR minute records\n"
               "TXT: any text with the date and the value in given character columns (`StartRow`, `ColYearStart` "
               "... `ColValueEnd`) or with generated dates (`AutoDate`)",
               {},
               "none: the job fails"),
    documented(described(str("Key", [](Job& j) { return TextOut(j.Key); }, &Job::v_Key), {"%", "STRING", "", "", "Allgemein"}),
               "Which element's series a result file gives: with `WEL` and `WMX` the element's key (with `WEL`, "
               "`*` converts the whole result file into a binary result file, and no period, transformation or "
               "step applies), with `SCO` the column; the other formats do not use it."),
    documented(described(str("Exchange", [](Job& j) { return TextOut(j.Exchange); }, &Job::v_Exchange), {"N", "STRING", "", "", "Ein-/Ausgabe"}),
               "Which series of a file that holds several is read: with `ZRX` and `ZRXP` compared with a block's "
               "REXCHANGE (ZRXP also SNAME and SANR, without regard to case), with `FEWS` and `FEWSPARA` "
               "`location|parameter`, with `SET` the exchange number (`1234 567890`), with `KLI` the column (a "
               "whole number); empty: the first series. The other formats do not use it."),
    documented(described({.key = "Interpretation",
     .kind = AttrKind::INT2,
     .target = {.int2 = &Job::Interpretation, .variable = &Job::v_Interpretation},
     .not_found = not_found_with<kInterpolation>}, {"N", "INT", "Interpolation", "IMPORT+Interpretation", "Berechnung"}),
               "How the imported values hold between their dates: it forms the constant steps of `TimeStep` (a "
               "rate as the time-weighted mean, an amount as the sum) and governs the reading back of the "
               "imported series.",
               {},
               "1: interpolation between the dates (a rate)\n"
               "2: block to the right (a rate)\n"
               "3: block to the left (a rate)\n"
               "4: cumulative sum (an amount)\n"
               "5: sum per time step (an amount)",
               {},
               "1"),
    documented(described(str("StartDate", [](Job& j) { return TextOut(j.StartDate); }, &Job::v_StartDate, not_found_with<kFromStart>), {"N", "DATE", "", "", "Datum-Zeit"}),
               "The first date imported (`DD.MM.YYYY HH:MM`); empty or not a valid date: from the start of the "
               "file, with a WARNING.",
               {},
               {},
               {},
               "the start of the file"),
    documented(described(str("EndDate", [](Job& j) { return TextOut(j.EndDate); }, &Job::v_EndDate, not_found_with<kToEnd>), {"N", "DATE", "", "", "Datum-Zeit"}),
               "The last date imported (`DD.MM.YYYY HH:MM`); empty or not a valid date: to the end of the file, "
               "with a WARNING.",
               {},
               {},
               {},
               "the end of the file"),
    documented(described(sngl("Factor", &Job::Factor, &Job::v_Factor, not_read_with<kOne>, not_found_with<kOne>), {"N", "SNGL", "1.0", "", "Berechnung"}),
               "Every valid value v becomes `Factor` * v^`Expo` + `AddValue` (the power first); a missing value "
               "stays missing."),
    documented(described(sngl("AddValue", &Job::AddValue, &Job::v_AddValue, not_read_with<kZero>, not_found_with<kZero>), {"N", "SNGL", "0.0", "", "Berechnung"}),
               "The value added to every valid value after `Factor` and `Expo`.",
               "the series' unit"),
    documented(described(sngl("ErrorValue", &Job::ErrorValue, &Job::v_ErrorValue, not_read_with<kError>, not_found_with<kError>), {"N", "SNGL", "-777.0", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` only: the number in the value columns that marks a missing value; it is "
               "written as -9999.999.",
               "the series' unit"),
    documented(described(sngl("Expo", &Job::Expo, &Job::v_Expo, not_read_with<kOne>, not_found_with<kOne>), {"N", "SNGL", "1.0", "", "Berechnung"}),
               "The exponent every valid value is raised to before `Factor` and `AddValue`."),
    documented(described(str("TimeStep", [](Job& j) { return TextOut(j.TimeStep); }, &Job::v_TimeStep), {"N", "STRING", "Tag(e)", "IMPORT+TimeStep", "Datum-Zeit"}),
               "The unit of the constant steps the imported series is turned into (`TimeStepCount` units each, "
               "the values formed by `Interpretation`); empty, a letter not listed, or `TimeStepCount` below 1: "
               "the dates as imported.",
               {},
               kAttrDocTimeUnits,
               {},
               "empty: the dates as imported"),
    documented(described(int4("TimeStepCount", &Job::TimeStepCount, &Job::v_TimeStepCount, not_found_with<kStepCount>), {"N", "INT", "1", "", "Datum-Zeit"}),
               "The number of `TimeStep` units in one step.",
               "TimeStep units"),
    documented(described(boolean("ErrorEqualDate", &Job::ErrorEqualDate, &Job::v_ErrorEqualDate, not_found_with<kTrueQuote>), {"N", "BOOL", "TRUE", "", "Berechnung"}),
               "What a date that does not come after the one before does, in the formats that check the order "
               "(TXT among them).",
               {},
               "1: the import stops there and fails (`Datum nicht aufsteigend [ABBRUCH]`)\n"
               "0: the line is passed over with an entry in the log",
               {},
               "1"),
    documented(described(int4("ColYearStart", &Job::ColYearStart, &Job::v_ColYearStart, not_found_with<kCol7>), {"N", "INT", "7", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` and `AutoDate=0`: the first character column (counted from 1) of the year "
               "(4 digits) in each line; 0 fails the job."),
    documented(described(int4("ColYearEnd", &Job::ColYearEnd, &Job::v_ColYearEnd, not_found_with<kCol10>), {"N", "INT", "10", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` and `AutoDate=0`: the last character column (counted from 1) of the year "
               "in each line; it must lie after `ColYearStart`."),
    documented(described(int4("ColMonthStart", &Job::ColMonthStart, &Job::v_ColMonthStart, not_found_with<kCol4>), {"N", "INT", "4", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` and `AutoDate=0`: the first character column (counted from 1) of the month"
               " in each line; 0 fails the job."),
    documented(described(int4("ColMonthEnd", &Job::ColMonthEnd, &Job::v_ColMonthEnd, not_found_with<kCol5>), {"N", "INT", "5", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` and `AutoDate=0`: the last character column (counted from 1) of the month "
               "in each line; it must lie after `ColMonthStart`."),
    documented(described(int4("ColDayStart", &Job::ColDayStart, &Job::v_ColDayStart, not_found_with<kCol1>), {"N", "INT", "1", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` and `AutoDate=0`: the first character column (counted from 1) of the day "
               "in each line; 0 fails the job."),
    documented(described(int4("ColDayEnd", &Job::ColDayEnd, &Job::v_ColDayEnd, not_found_with<kCol2>), {"N", "INT", "2", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` and `AutoDate=0`: the last character column (counted from 1) of the day in"
               " each line; it must lie after `ColDayStart`."),
    documented(described(int4("ColHourStart", &Job::ColHourStart, &Job::v_ColHourStart, not_found_with<kCol12>), {"N", "INT", "12", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` and `AutoDate=0`: the first character column (counted from 1) of the hour "
               "in each line; 0 with `ColHourEnd` 0: no hour (00)."),
    documented(described(int4("ColHourEnd", &Job::ColHourEnd, &Job::v_ColHourEnd, not_found_with<kCol13>), {"N", "INT", "13", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` and `AutoDate=0`: the last character column (counted from 1) of the hour "
               "in each line; it must lie after `ColHourStart`."),
    documented(described(int4("ColMinStart", &Job::ColMinStart, &Job::v_ColMinStart, not_found_with<kCol15>), {"N", "INT", "15", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` and `AutoDate=0`: the first character column (counted from 1) of the "
               "minute in each line; 0 with `ColMinEnd` 0: no minute (00)."),
    documented(described(int4("ColMinEnd", &Job::ColMinEnd, &Job::v_ColMinEnd, not_found_with<kCol16>), {"N", "INT", "16", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` and `AutoDate=0`: the last character column (counted from 1) of the minute"
               " in each line; it must not lie before `ColMinStart`."),
    documented(described(int4("ColSecStart", &Job::ColSecStart, &Job::v_ColSecStart, not_found_with<kAbsent>), {"N", "INT", "0", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` and `AutoDate=0`: the first character column (counted from 1) of the "
               "second in each line; 0 with `ColSecEnd` 0: no second (00)."),
    documented(described(int4("ColSecEnd", &Job::ColSecEnd, &Job::v_ColSecEnd, not_found_with<kAbsent>), {"N", "INT", "0", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT` and `AutoDate=0`: the last character column (counted from 1) of the second"
               " in each line; it must lie after `ColSecStart`."),
    documented(described(int4("ColValueStart", &Job::ColValueStart, &Job::v_ColValueStart, not_found_with<kAbsent>), {"N", "INT", "0", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT`: the first character column of the value; the field reads the number it "
               "begins with, up to a `,`, `;` or tab that ends it within the columns (an empty or unreadable "
               "field is a missing value, counted in a WARNING). 0 logs an ERROR."),
    documented(described(int4("ColValueEnd", &Job::ColValueEnd, &Job::v_ColValueEnd, not_found_with<kAbsent>), {"N", "INT", "0", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT`: the last character column of the value; it must lie after `ColValueStart`"
               " (else an ERROR). A number cut by it is read as cut, with a WARNING naming the line."),
    documented(described(int4("StartRow", &Job::StartRow, &Job::v_StartRow, not_found_with<kStartRow>), {"N", "INT", "1", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT`: the first line read (counted from 1), so that header lines above it are "
               "passed over; below 1 fails the job unless `AutoDate=1`."),
    documented(described(boolean("AutoDate", &Job::AutoDate, &Job::v_AutoDate, not_found_with<kFalse>), {"N", "BOOL", "FALSE", "", "Auto-Datum"}),
               "Whether the dates are generated instead of read: the first value at `AutoStartDate`, each next "
               "one `AutoDateCount` units of `AutoDateInc` later, a missing value included (with `TXT` the date "
               "columns are then not read). `SCO` needs it.",
               {},
               "0: the dates as the file gives them\n"
               "1: generated dates",
               {},
               "0"),
    documented(described(str("AutoDateInc", [](Job& j) { return TextOut(j.AutoDateInc); }, &Job::v_AutoDateInc), {"N", "STRING", "Tag(e)", "IMPORT+TimeStep", "Auto-Datum"}),
               "With `AutoDate=1`: the unit of the generated dates (lower case; another letter fails the job); "
               "with `SCO` also the step of the scenario values.",
               {},
               kAttrDocTimeUnits,
               {},
               "d"),
    documented(int4("AutoDateCount", &Job::AutoDateCount, &Job::v_AutoDateCount, not_found_with<kSetOne>, "1"),
               "With `AutoDate=1`: the number of `AutoDateInc` units between two generated dates; below 1 fails "
               "the job.",
               "AutoDateInc units"),
    documented(described(str("AutoStartDate", [](Job& j) { return TextOut(j.AutoStartDate); }, &Job::v_AutoStartDate), {"N", "DATE", "01.01.1990 00:00", "", "Auto-Datum"}),
               "With `AutoDate=1`: the date of the first value (`DD.MM.YYYY HH:MM`); not a valid date fails the "
               "job.",
               {},
               {},
               {},
               "none"),
    documented(described(boolean("WriteHeaderInfo", &Job::WriteHeaderInfo, &Job::v_WriteHeaderInfo, not_found_with<kFalse>), {"N", "BOOL", "FALSE", "", "Ein-/Ausgabe"}),
               "Whether the header information of the series is written to `HeaderInfoFile` from what the file "
               "says of it (with `FEWS`, `ZRX`, `ZRXP` and `WEL`; the other formats write none: BINHEADER does). "
               "A header information that cannot be written only warns.",
               {},
               "0: none written\n"
               "1: written (needs `HeaderInfoFile`, else the job fails)",
               {},
               "0"),
    documented(described(str("HeaderInfoFile", [](Job& j) { return TextOut(j.HeaderInfoFile); }, &Job::v_HeaderInfoFile), {"N", "STRING", "", "", "Ein-/Ausgabe"}),
               "The file the header information is written to with `WriteHeaderInfo=1` (usually the output "
               "series' name with `.BININFO`); it is required then.",
               {},
               {},
               "FILE"),
    documented(described(boolean("ErrorWhenEmpty", &Job::ErrorWhenEmpty, &Job::v_ErrorWhenEmpty, not_found_with<kTrue>), {"N", "BOOL", "TRUE", "", "Ein-/Ausgabe"}),
               "What an import that yields no value, or cannot read the file's values, does.",
               {},
               "1: the job fails with an ERROR\n"
               "0: a WARNING, and the input element counts as done without an `Output`",
               {},
               "1"),
    documented(described(boolean("HasEndOfLineMarker", &Job::HasEndOfLineMarker, &Job::v_HasEndOfLineMarker, not_found_with<kTrue>), {"N", "BOOL", "TRUE", "", "Freies Ascii-Format"}),
               "With `InputFormat=TXT`: how the lines of the file end.",
               {},
               "1: at a line feed (Windows and Unix files)\n"
               "0: also at a carriage return alone",
               {},
               "1"),
    // The description names these two twice: among the files and at the end.
    {.key = "WriteHeaderInfo",
     .kind = AttrKind::BOOL,
     .read = false,
     .info_type = "BOOL",
     .info_default = "0",
     .info_group = "Ein-/Ausgabe"},
    {.key = "HeaderInfoFile", .read = false, .info_type = "STRING", .info_group = "Ein-/Ausgabe"},
};
// 38 rows that are read plus the two repeated ones at the end, which carry read = false. The fixed
// count is a reminder to adjust kInfoOrder when a row is added; that list holds 39 indexes and
// leaves out row 32, AutoDateCount.
static_assert(std::size(kAttributes) == 40);
static_assert(job_attributes_valid<TIMPORT>(kAttributes));
// The rows in the order of the self-description: Key, Input, Output,
// InputFormat, the first WriteHeaderInfo and HeaderInfoFile, Exchange ...
// TimeStepCount, ErrorEqualDate, the columns, StartRow, ErrorValue,
// HasEndOfLineMarker, AutoDate, AutoDateInc, AutoStartDate, WriteHeaderInfo,
// HeaderInfoFile, ErrorWhenEmpty.
constexpr uint8_t kInfoOrder[] = {3,  0,  1,  2,  38, 39, 4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16, 17,
                                  18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 10, 37, 30, 31, 33, 34, 35, 36};

// The values an attribute takes when it is absent, set before the read.
void set_read_defaults(Job& j) {
  // Has to run before the attributes are read, since an attribute missing from the section keeps
  // what stands here. It also clears what an earlier read left in these fields.
  j.InputFormat = "";
  j.Key = "";
  j.Exchange = "";
  j.Interpretation = 1;
  j.StartDate = "";
  j.EndDate = "";
  j.Factor = 1.0f;
  j.AddValue = 0.0f;
  j.ErrorValue = -777.0f;
  j.Expo = 1.0f;
  j.TimeStep = "";
  j.TimeStepCount = 1;
  j.ErrorEqualDate = true;
  // The columns of the layout TT.MM.JJJJ hh:mm, the same numbers as in the kCol texts.
  j.ColYearStart = 7;
  j.ColYearEnd = 10;
  j.ColMonthStart = 4;
  j.ColMonthEnd = 5;
  j.ColDayStart = 1;
  j.ColDayEnd = 2;
  j.ColHourStart = 12;
  j.ColHourEnd = 13;
  j.ColMinStart = 15;
  j.ColMinEnd = 16;
  // For the seconds, 0 and 0 mean that the lines carry none. For the value there is no usable
  // default: unless the task sets these two columns, txt_value_checks logs errors with the TXT
  // format.
  j.ColSecStart = j.ColSecEnd = j.ColValueStart = j.ColValueEnd = 0;
  j.StartRow = 1;
  j.AutoDate = false;
  j.AutoDateCount = 1;
  j.WriteHeaderInfo = false;
  j.HeaderInfoFile = "";
  j.ErrorWhenEmpty = true;
  j.HasEndOfLineMarker = true;
}

// A char, so a concatenation has to start from a std::string: adding it to a string literal would
// move the pointer instead of appending a quote. That is why std::string(1, Q) is written where a
// quote follows a literal.
constexpr char Q = '"';

std::string left_number(int32_t n) { return std::to_string(n); }

// The variable's value when a variable stands for the attribute.
template <size_t N>
void resolve_text(FixedText<N>& field, int32_t var) {
  // A variable number below 1 means the attribute was given literally, and the field stays as
  // read. Otherwise the value replaces the field even when it is empty, cut to the N characters
  // the field holds.
  if (var > 0) field = TVARIA_GET_STRING(var).view().substr(0, N);
}

// Step 6 of a run: every other attribute a variable stands for, in order.
void resolve(Job& j) {
  // Works on the job's own fields but leaves the v_ numbers alone, so the next run fetches the
  // variables afresh and sees values that have changed since. Input and Output are missing here
  // because run() has fetched them before.
  resolve_text(j.Key, j.v_Key);
  resolve_text(j.Exchange, j.v_Exchange);
  resolve_text(j.InputFormat, j.v_InputFormat);
  j.Interpretation = attr_int2(j.Interpretation, j.v_Interpretation);
  resolve_text(j.StartDate, j.v_StartDate);
  resolve_text(j.EndDate, j.v_EndDate);
  resolve_text(j.TimeStep, j.v_TimeStep);
  j.TimeStepCount = attr_int(j.TimeStepCount, j.v_TimeStepCount);
  j.Factor = attr_sngl(j.Factor, j.v_Factor);
  j.AddValue = attr_sngl(j.AddValue, j.v_AddValue);
  j.Expo = attr_sngl(j.Expo, j.v_Expo);
  j.ErrorValue = attr_sngl(j.ErrorValue, j.v_ErrorValue);
  j.ErrorEqualDate = attr_bool(j.ErrorEqualDate, j.v_ErrorEqualDate);
  // cols and vars run in parallel: entry i of both has to be the same column, for instance
  // ColHourStart and v_ColHourStart at index 4 + 2 = 6. A further column needs an entry in both
  // and a higher bound in the loop below.
  int32_t* cols[] = {&j.ColYearStart, &j.ColYearEnd, &j.ColMonthStart, &j.ColMonthEnd, &j.ColDayStart,
                     &j.ColDayEnd,    &j.ColHourStart, &j.ColHourEnd,  &j.ColMinStart,  &j.ColMinEnd,
                     &j.ColSecStart,  &j.ColSecEnd,   &j.ColValueStart, &j.ColValueEnd};
  const int32_t vars[] = {j.v_ColYearStart, j.v_ColYearEnd, j.v_ColMonthStart, j.v_ColMonthEnd, j.v_ColDayStart,
                          j.v_ColDayEnd,    j.v_ColHourStart, j.v_ColHourEnd,  j.v_ColMinStart,  j.v_ColMinEnd,
                          j.v_ColSecStart,  j.v_ColSecEnd,   j.v_ColValueStart, j.v_ColValueEnd};
  for (size_t i = 0; i < 14; ++i) *cols[i] = attr_int(*cols[i], vars[i]);
  j.StartRow = attr_int(j.StartRow, j.v_StartRow);
  j.AutoDate = attr_bool(j.AutoDate, j.v_AutoDate);
  resolve_text(j.AutoDateInc, j.v_AutoDateInc);
  j.AutoDateCount = attr_int(j.AutoDateCount, j.v_AutoDateCount);
  resolve_text(j.AutoStartDate, j.v_AutoStartDate);
  j.WriteHeaderInfo = attr_bool(j.WriteHeaderInfo, j.v_WriteHeaderInfo);
  resolve_text(j.HeaderInfoFile, j.v_HeaderInfoFile);
  j.ErrorWhenEmpty = attr_bool(j.ErrorWhenEmpty, j.v_ErrorWhenEmpty);
  j.HasEndOfLineMarker = attr_bool(j.HasEndOfLineMarker, j.v_HasEndOfLineMarker);
}

// A German date text that converts into a valid date. A text that is no
// German date at all converts into the first day of year 1, which is
// refused here too.
bool valid_german(std::string_view german) {
  // An empty date is no error in itself: for StartDate and EndDate run() only warns and leaves
  // that end of the period open, while for AutoStartDate it ends the run.
  if (trim_right_blanks(german).empty()) return false;
  char intern[17] = {"                "};
  DATE_GER2INTERN(german, MutableText(intern, 17));
  // The first eight characters are year, month and day, so "24.12.2020 06:00" begins with
  // "20201224". The real date 01.01.0001 is refused along with the texts that are no date, as the
  // two cannot be told apart here.
  if (std::string_view(intern, 8) == "00010101") return false;
  return DATE_CHECK(MutableText(intern, 17));
}

// Only writes the entry. Whether the job fails is decided by the caller's return value, and some
// callers carry on after it.
void process_error(const std::string& text) { LOG_WRITE(text, LOG_KIND_ERROR()); }

// Begins with a std::string, so callers can append literals and Q to the result. For StartRow it
// gives: Attribut "StartRow".
std::string attr_quoted(std::string_view name) { return std::string("Attribut ") + Q + std::string(name) + Q; }

// The column checks of the TXT road: false when a check on StartRow or the
// date columns failed.
bool txt_column_checks(const Job& j) {
  // The text holds an umlaut, so it is converted to code page 1252 for the log; the messages of
  // plain ASCII letters are the same in both encodings and need no conversion.
  const std::string bad = utf8_to_cp1252(" ist unzulässig!{TIMPORT_PROCESS}");
  const auto pair = [&](std::string_view a, std::string_view b) {
    return attr_quoted(a) + " oder " + Q + std::string(b) + Q + bad;
  };
  const auto range = [&](std::string_view a, std::string_view b, std::string_view what) {
    return attr_quoted(a) + " und " + Q + std::string(b) + Q + " ergibt keine " + std::string(what) +
           "!{TIMPORT_PROCESS}";
  };
  // No check returns early, so one run logs every wrong column setting and the user can correct
  // them together.
  bool ok = true;
  if (j.StartRow < 1) {
    process_error(attr_quoted("StartRow") + bad);
    // With generated dates a StartRow below 1 is logged but does not stop the import. Together
    // with the skipped date columns below, this makes the result true whenever AutoDate is on.
    ok = j.AutoDate;
  }
  // Generated dates leave the date columns unread, so their settings do not matter then.
  if (!j.AutoDate) {
    const auto check = [&](bool failed, const std::string& text) {
      if (failed) {
        process_error(text);
        ok = false;
      }
    };
    // Year, month and day are required, so a 0 on either side fails. With both at 0 the range
    // check below fires as well and two entries are logged; with 0 and 10 for the year it is this
    // one alone.
    check(j.ColYearStart == 0 || j.ColYearEnd == 0, pair("ColYearStart", "ColYearEnd"));
    check(j.ColMonthStart == 0 || j.ColMonthEnd == 0, pair("ColMonthStart", "ColMonthEnd"));
    check(j.ColDayStart == 0 || j.ColDayEnd == 0, pair("ColDayStart", "ColDayEnd"));
    // The start has to lie before the end, so a field is at least two columns wide: 7 and 10 pass
    // for the year, 7 and 7 do not.
    check(j.ColYearStart >= j.ColYearEnd, range("ColYearStart", "ColYearEnd", "Jahresangabe"));
    check(j.ColMonthStart >= j.ColMonthEnd, range("ColMonthStart", "ColMonthEnd", "Monatsangabe"));
    check(j.ColDayStart >= j.ColDayEnd, range("ColDayStart", "ColDayEnd", "Tagesangabe"));
    // The time of day is optional: 0 and 0 skip the check. 12 and 13 pass, while 12 and 12 fail
    // because the hour needs two columns.
    check((j.ColHourStart > 0 || j.ColHourEnd > 0) && j.ColHourStart >= j.ColHourEnd,
          range("ColHourStart", "ColHourEnd", "Stundenangabe"));
    // Compared with > where the hour and the second use >=, so a minute of a single column, such
    // as 15 and 15, is accepted.
    check((j.ColMinStart > 0 || j.ColMinEnd > 0) && j.ColMinStart > j.ColMinEnd,
          range("ColMinStart", "ColMinEnd", "Minutenangabe"));
    check((j.ColSecStart > 0 || j.ColSecEnd > 0) && j.ColSecStart >= j.ColSecEnd,
          range("ColSecStart", "ColSecEnd", "Sekundenangabe"));
  }
  return ok;
}

void txt_value_checks(const Job& j) {
  const std::string bad = utf8_to_cp1252(" ist unzulässig!{TIMPORT_PROCESS}");
  // Unlike the date columns, a wrong value column is only logged: the function returns nothing and
  // run() goes on to the column reader. With the defaults 0 and 0 both entries are written.
  if (j.ColValueStart == 0 || j.ColValueEnd == 0)
    process_error(attr_quoted("ColValueStart") + " oder " + Q + "ColValueEnd" + Q + bad);
  if (j.ColValueStart >= j.ColValueEnd)
    process_error(attr_quoted("ColValueStart") + " und " + Q + "ColValueEnd" + Q +
                  " ergibt keine Wertangabe!{TIMPORT_PROCESS}");
}

bool post_treatment(Job& j) {
  // The order is fixed, and && stops at the first step that fails: without values read nothing is
  // calculated, and without a calculation nothing is written.
  return TIMPORT_PROCESS_READBIN(j) && TIMPORT_PROCESS_CALC(j) && TIMPORT_PROCESS_WRITEBIN(j);
}

bool run(Job& j) {
  ImportState& st = import_state();
  LOG_WRITE(" ---IMPORT;" + std::string(j.Section.view()), LOG_KIND_INFO());
  // The job is run again for further input elements, and the last line of run() reads this flag,
  // so a result from the element before must not remain.
  j.EmptyResult = false;
  // Shared by the jobs and set to true only on the TXT road. Without the reset, a later import of
  // another format would take over the setting.
  st.keep_dates = false;
  // 4, 5: the input and the output.
  j.Input = TVARIA_GET_STRING(j.v_Input);
  // Tested before any other work, because each road below needs the file. TIMPORT_READ has ensured
  // that a variable number is there, but not that the variable has a value.
  if (j.Input.view().empty()) {
    process_error(utf8_to_cp1252("Input für Variable ") + Q + "%" + left_number(j.v_Input) + Q +
                  " nicht gesetzt! {TIMPORT_PROCESS}!");
    return false;
  }
  j.Output = TVARIA_GET_STRING(j.v_Output);
  if (j.Output.view().empty()) {
    j.Output = import_work_name(j.v_Output, "taskimpOut");
    // The name goes back into the variable, not only into the job, so that later jobs using the
    // same variable find the work file.
    TVARIA_LET_STRING(j.v_Output, j.Output.view());
    if (j.WriteHeaderInfo) {
      j.WriteHeaderInfo = false;
      LOG_WRITE("Bei temporaerer Ausgabe des Imports kann keine Header-Information geschrieben werden "
                "{TIMPORT_PROCESS}!",
                LOG_KIND_WARNING());
    }
  }
  // Has to come before the checks that follow: they look at the fields, and until here a field
  // with a variable behind it does not hold this run's value.
  resolve(j);
  // 7: the period.
  const bool has_start = valid_german(j.StartDate.view());
  if (!has_start) {
    // The text is emptied so that an invalid date goes no further than this warning. The flag
    // has_start stays and takes part in the choice of direct writing below.
    j.StartDate = "";
    LOG_WRITE(std::string("Attribut ") + Q + "StartDate" + Q +
                  utf8_to_cp1252(" ist unzulaessig! Einlesen erfolgt ab Beginn der Zeitreihe") + Q +
                  " {TIMPORT_PROCESS}!",
              LOG_KIND_WARNING());
  }
  const bool has_end = valid_german(j.EndDate.view());
  if (!has_end) {
    j.EndDate = "";
    LOG_WRITE(std::string("Attribut ") + Q + "EndDate" + Q + " ist unzulaessig! Einlesen erfolgt bis Ende der Zeitreihe" +
                  Q + " {TIMPORT_PROCESS}!",
              LOG_KIND_WARNING());
  }
  // 8: the generated dates.
  if (j.AutoDate) {
    // There is no fallback as for the period: without a first date no date can be generated, so
    // the run ends. The checks in this block are made only with AutoDate, so a wrong AutoDateInc
    // has no effect otherwise.
    if (!valid_german(j.AutoStartDate.view())) {
      process_error(attr_quoted("AutoStartDate") + " ist unzulaessig!" + Q + " {TIMPORT_PROCESS}!");
      return false;
    }
    // With a step of zero or fewer units the generated dates would not advance.
    if (j.AutoDateCount < 1) {
      process_error(std::string("Attribute ") + Q + "AutoDateCount" + Q + " must be > 0!" + Q + " {TIMPORT_PROCESS}!");
      return false;
    }
    const std::string_view inc = j.AutoDateInc.view();
    // Exactly one letter out of these seven, in lower case: "d" passes, "D" and "dd" do not. The
    // length is tested first, so inc[0] is not read from an empty text.
    if (inc.size() != 1 || std::string_view("ymwdhns").find(inc[0]) == std::string_view::npos) {
      process_error(attr_quoted("AutoDateInc") + " ist unzulaessig!" + Q + " {TIMPORT_PROCESS}!");
      return false;
    }
  }
  // Trimmed once, so that the comparisons with TXT, SCO and WEL below work on the bare word.
  const std::string_view format = trim_right_blanks(j.InputFormat.view());
  if (!format.empty() && format != "TXT" && import_keyword_row(format) == nullptr) {
    // A word no reader has: named with the words there are before the
    // import fails on it as on a file whose values cannot be read.
    std::vector<std::string_view> words;
    for (const ImportFormatRow& r : import_formats())
      if (!r.keyword.empty()) words.push_back(r.keyword);
    // TXT has no row in the format table, since this job reads it itself, and has to be added to
    // the words by hand. An empty InputFormat does not get here, as there would be no word to
    // name.
    words.push_back("TXT");
    std::string list;
    for (std::string_view w : words) list += (list.empty() ? "" : ", ") + std::string(w);
    // An empty result means there is nothing to suggest, and the message then leaves out its part
    // in brackets.
    const std::string nearest = nearest_word(format, words);
    process_error(attr_quoted("InputFormat") + ": das Format " + Q + std::string(format) + Q + " gibt es nicht" +
                  (nearest.empty() ? std::string() : " (gemeint ist wohl " + std::string(1, Q) + nearest + Q + ")") +
                  "; die Formate: " + list + " {TIMPORT_PROCESS}!");
  }
  // SCO takes its time step from AutoDateInc, and that letter has been checked only if AutoDate is
  // on. Among the known words only SCO itself begins with these three letters.
  if (format.substr(0, 3) == "SCO" && !j.AutoDate) {
    process_error("Wenn {InputFormat} auf SCO gesetzt ist, muss AutoDateInc aktiv sein {TIMPORT_PROCESS}!");
    return false;
  }
  // Asked before the import starts, so that a missing file name does not turn up only after the
  // values have been read.
  if (j.WriteHeaderInfo && j.HeaderInfoFile.view().empty()) {
    process_error("Wenn {WriteHeaderInfo aktiv ist, muss HeaderInfoFile gesetzt sein {TIMPORT_PROCESS}!");
    return false;
  }
  // 11: the direct-write flag. A reader that keeps to no period needs the
  // post-treatment to apply one.
  const ImportFormatRow* row = import_format_row(import_keyword_code(format));
  const bool period = has_start || has_end;
  // True when the import can write the output itself and nothing is left to do: no scaling (within
  // 1e-6, which absorbs float rounding), no generated dates, no constant steps and no open period.
  // TimeStep "d" with a count of 1 makes it false, with a count of 0 it does not count. A
  // StartDate alone makes it false for KLI, whose row has applies_range = false, but not for ZRE,
  // which keeps to the period while importing.
  st.direct = std::fabs(j.Factor - 1.0f) < 1e-6f && std::fabs(j.AddValue) < 1e-6f && std::fabs(j.Expo - 1.0f) < 1e-6f &&
              !j.AutoDate && !(!j.TimeStep.view().empty() && j.TimeStepCount > 0) &&
              !(period && row != nullptr && !row->applies_range);
  // 12: a whole result file.
  if (format == "WEL" && j.Key.view() == "*") {
    // This road ends here, with no post-treatment: Factor, the period and TimeStep have no effect
    // on a converted result file. A negative code from the conversion fails the job.
    if (WEL_TEXT2BIN(j.JobId + 110, j.Input.view(), j.JobId + 114, j.Output.view()) >= 0) return true;
    process_error("Schreiben der Werte in " + std::string(1, Q) + std::string(j.Output.view()) + Q + " fehlgeschlagen!" +
                  Q + " {TIMPORT_PROCESS}!");
    return false;
  }
  // 13: the TXT column import.
  if (format == "TXT") {
    // The column reader writes a work file that the post-treatment reads: a
    // source that is not there is named here, not as that work file.
    if (!unit_file_exists(j.Input.view())) {
      process_error("Die Datei " + std::string(1, Q) + std::string(j.Input.view()) + Q + " von " +
                    attr_quoted("Input") + " gibt es nicht {TIMPORT_PROCESS}!");
      return false;
    }
    // The checks are called first, so that their log entries are written even with AutoDate.
    if (!txt_column_checks(j) && !j.AutoDate) {
      process_error("Fehler in den Spaltenangaben ! {TIMPORT_PROCESS}");
      return false;
    }
    txt_value_checks(j);
    // The column reader has no parameter for this, so the choice has to be set before the call.
    TIMPORT_SET_ERROREQUALDATE(j.ErrorEqualDate ? 1 : 0);
    const std::string target = import_work_name(j.JobId, "taskimpImport");
    // The post-treatment reads this work file. One left from an earlier run has to go first, or
    // its values could be taken for those of this input if the reader writes nothing.
    FILE_DELETE(target);
    // Filled by position: start and end in turn for year, month, day, hour, minute, second and
    // value, the same order as in resolve().
    const TxtColumns columns{j.ColYearStart, j.ColYearEnd,  j.ColMonthStart, j.ColMonthEnd,   j.ColDayStart,
                             j.ColDayEnd,    j.ColHourStart, j.ColHourEnd,   j.ColMinStart,   j.ColMinEnd,
                             j.ColSecStart,  j.ColSecEnd,   j.ColValueStart, j.ColValueEnd};
    // File units are the job's number plus a fixed offset, here 110 for the source and 111 for the
    // work file. TIMPORT_TERMINATE closes the offsets 110 to 115, so another offset would have to
    // stay within them.
    TIMPORT_TXTCOL_READ(j.JobId + 110, j.Input.view(), j.JobId + 111, target, j.HasEndOfLineMarker, j.StartRow,
                        columns, j.ErrorValue, j.AutoDate, j.AutoDateInc.view(), j.AutoDateCount,
                        j.AutoStartDate.view());
    // The import has dated every line already, a line with an unreadable
    // value included: the post-treatment only scales.
    st.keep_dates = true;
    // Called whatever st.direct says: the column reader has written only the work file, and the
    // output comes from the post-treatment.
    return post_treatment(j);
  }
  // 14: the import through the format dispatch.
  if (TIMPORT_PROCESS_IMPORT(j, st.direct)) return st.direct || post_treatment(j);
  // Reached only when the import itself has failed. It still counts as done if the import marked
  // the result as empty and ErrorWhenEmpty is off; a failure in the post-treatment has already
  // returned above and is not excused by it.
  return !j.ErrorWhenEmpty && j.EmptyResult;
}

}  // namespace

std::span<const JobAttribute<TIMPORT>> import_attributes() { return kAttributes; }

bool TIMPORT_INI(int32_t n) {
  ImportState& st = import_state();
  // A count below 1 asks for a container of size 0, so no negative size is passed on.
  if (!st.jobs.allocate_quietly(n < 1 ? 0 : n)) {
    LOG_WRITE("TASK-IMPORT {Container} konnte nicht allokiert werden {Ini}!", LOG_KIND_ERROR());
    return false;
  }
  return true;
}

int32_t TIMPORT_CREATE() {
  ImportState& st = import_state();
  const int32_t slot = st.jobs.NEWID_CREATE();
  if (slot < 1) {
    LOG_WRITE("alle TASK-IMPORT Types bereits besetzt {Create}!", LOG_KIND_ERROR());
    // A negative code, so the caller can tell it from a slot number, which is 1 or above.
    return -301;
  }
  TIMPORT* job = st.jobs.GET(slot);
  // JobId is the slot and also the base of the file units and of the work file name. ObjectId
  // starts as the same number, but it is the one TIMPORT_FIND compares.
  job->JobId = slot;
  job->ObjectId = slot;
  return slot;
}

TIMPORT* TIMPORT_FIND(int32_t id) {
  ImportState& st = import_state();
  // Slots count from 1 to the capacity inclusive, and GET can give nullptr for one of them, hence
  // the test before the comparison. An unknown id costs a full pass and gives nullptr.
  for (int32_t i = 1; i <= st.jobs.capacity(); ++i) {
    TIMPORT* job = st.jobs.GET(i);
    if (job != nullptr && job->ObjectId == id) return job;
  }
  return nullptr;
}

bool TIMPORT_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  LOG_WRITE(" ---{TIMPORT_READ}");
  TIMPORT* job = TIMPORT_FIND(id);
  // An id without a job counts as success, here as in TIMPORT_PROCESS and TIMPORT_CLEAR_OUTPUTS:
  // there is nothing to read, run or remove.
  if (job == nullptr) return true;
  // Built once, because each way out with an error below ends on this entry, also when the file
  // was opened but an attribute could not be read.
  const std::string failure = std::string(1, Q) + std::string(trim_right_blanks(file)) +
                              utf8_to_cp1252(" kann nicht geöffnet werden!");
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) < 0) {
    process_error(failure);
    return false;
  }
  job->Section = trim_right_blanks(section);
  // After the file has opened and before any attribute is read, so that the values from the
  // section overwrite the defaults and not the other way round.
  set_read_defaults(*job);
  const std::span<const Row> rows = kAttributes;
  // Input and Output first, each a task variable.
  for (size_t i = 0; i < 2; ++i) {
    // The index picks the member that belongs to the row, which holds only while Input is row 0
    // and Output row 1 of kAttributes.
    int32_t& var = i == 0 ? job->v_Input : job->v_Output;
    // Set to 0 so that the number from an earlier read cannot pass for a variable given this time.
    var = 0;
    if (!read_job_attributes<TIMPORT>(rows.subspan(i, 1), *job, unit, section, file)) {
      process_error(failure);
      return false;
    }
    // A literal file name can be read without an error but leaves the number at 0, so it is
    // refused here. For example, "%3" would give a number and pass, "rain.zrx" would not.
    if (var < 1) {
      process_error(std::string(not_a_variable(section, rows[i].key).view()));
      process_error(failure);
      return false;
    }
  }
  // The remaining 38 rows in one call. The two Input and Output rows must not be among them, as
  // they have been read and checked one by one above.
  if (!read_job_attributes<TIMPORT>(rows.subspan(2), *job, unit, section, file)) {
    process_error(failure);
    return false;
  }
  return true;
}

bool TIMPORT_PROCESS(int32_t id, const JobCall&) {
  TIMPORT* job = TIMPORT_FIND(id);
  if (job == nullptr) return true;
  // Noted before the run, so that TIMPORT_TERMINATE knows whose file units to close even when the
  // run ends early.
  import_state().last_job = job->JobId;
  const bool ok = run(*job);
  // Done after success and failure alike, which is why the result is held in ok instead of being
  // returned directly.
  TIMPORT_PROCESS_FREE();
  return ok;
}

bool TIMPORT_CLEAR_OUTPUTS(int32_t id, std::span<const std::string> inputs) {
  TIMPORT* job = TIMPORT_FIND(id);
  // The same attribute table that drives the reading tells which fields are outputs: the Output
  // row carries the output mark, the HeaderInfoFile row does not.
  return job == nullptr || remove_job_outputs<TIMPORT>(kAttributes, *job, inputs);
}

void TIMPORT_INPUT_NAMES(int32_t id, std::vector<std::string>& names) {
  if (TIMPORT* job = TIMPORT_FIND(id)) job_input_names<TIMPORT>(kAttributes, *job, names);
}

// What the page of the job types says of IMPORT beside its rows.
constexpr JobDocEntry kImportOutputs[] = {
    {"Output",
     "a [binary series](input-files/series-definitions.md#layout-of-a-binary-series) of the imported values in "
     "the file's own unit (changed by `Factor`, `Expo` and `AddValue`), over the period, on constant steps with "
     "`TimeStep`, -9999.999 for a missing value; with `WEL` and `Key=*` a binary result file of every element. "
     "It is removed before the job runs; a job that fails or yields nothing leaves none."},
    {"HeaderInfoFile",
     "with `WriteHeaderInfo=1`: the [header information](input-files/header-information.md) of the series as "
     "the file gave it (for PI XML, ZRX and ZRXP with the count, minimum and maximum of the values read)."},
};
constexpr JobDoc<TIMPORT> kImportDoc = {
    .summary = "Converts a foreign time-series file (two dozen formats, chosen by `InputFormat`) into a binary "
               "series of the system, at each input element the file its `Input` variable names. The series can be "
               "cut to a period, turned into constant steps, transformed (`Factor` * v^`Expo` + `AddValue`) and "
               "dated anew; for the text columns (`TXT`) the attributes `StartRow` and `Col...` say where the date "
               "and the value stand. Work files of the import (`%<n>taskimp....tmp$`) are removed at the end of the "
               "task.",
    .outputs = kImportOutputs};

void TIMPORT_REFERENCE(JobReference& reference) { job_reference<TIMPORT>(reference, kImportDoc, kAttributes); }

void TIMPORT_TERMINATE() {
  const int32_t j = import_state().last_job;
  // Without a job noted there is nothing to close. For job 2 these are the units 112 to 117, which
  // take in the source (110), the column work file (111) and the converted result file (114) of a
  // run. Only the job processed last is covered.
  if (j > 0)
    for (int32_t u = 110; u <= 115; ++u) FILE_CLOSE(j + u);
  TIMPORT_PROCESS_FREE();
}

std::string_view TIMPORT_VERSION() { return "1.0"; }

void TIMPORT_FREECONT() { import_state().jobs.FREE(); }

TIMPORT* TIMPORT_ITEM(int32_t i) {
  ImportState& st = import_state();
  // Takes the slot number, where TIMPORT_FIND takes the ObjectId. The bounds are tested first, so
  // a number outside 1 to the capacity gives nullptr without asking the container.
  return i >= 1 && i <= st.jobs.capacity() ? st.jobs.GET(i) : nullptr;
}

void TIMPORT_SETSECTION(int32_t id, std::string_view text) {
  if (TIMPORT* job = TIMPORT_FIND(id)) job->Section = text;
}

void TIMPORT_INFO(int32_t unit) {
  TASK_INFO_JOBSTART(unit, "IMPORT");
  TASK_INFO_KEYVALUE(unit, "Description", "Importiert Fremd-Format in Orvel-Binaer-Format");
  // Written in the order of kInfoOrder, which differs from the order of reading and brings
  // WriteHeaderInfo and HeaderInfoFile twice.
  task_info_attributes<TIMPORT>(unit, kAttributes, kInfoOrder);
  TASK_INFO_STOP(unit);
  // The names of this and the following sections have to match the list texts in kAttributes
  // letter for letter, since a row refers to its permitted values by that name.
  TASK_INFO_SECTION(unit, "IMPORT+InputFormat");
  // A row without a label is left out. Each line is the label, a bar and the keyword, so the first
  // one reads "Orvel-Binaer Format|BIN".
  for (const ImportFormatRow& row : import_formats())
    if (!row.label.empty()) TASK_INFO_LINE(unit, std::string(row.label) + "|" + std::string(row.keyword));
  // The column import, which the job reads itself.
  TASK_INFO_LINE(unit, "Freies Ascii-Format|TXT");
  TASK_INFO_STOP(unit);
  TASK_INFO_SECTION(unit, "IMPORT+Interpretation");
  TASK_INFO_LIST_INTERPOL(unit);
  TASK_INFO_STOP(unit);
  // One list of units for two attributes, TimeStep and AutoDateInc.
  TASK_INFO_SECTION(unit, "IMPORT+TimeStep");
  TASK_INFO_LIST_TIMEUNIT(unit);
  TASK_INFO_STOP(unit);
  TASK_INFO_JOBEND(unit);
  TASK_INFO_BLANK(unit);
}

void register_import_jobs(JobTypeTable& table) {
  // The functions are entered by position. TIMPORT_ITEM, TIMPORT_SETSECTION, TIMPORT_VERSION and
  // TIMPORT_FREECONT are not part of the entry and have to be called by name.
  table.at("IMPORT") = {TIMPORT_INI,       TIMPORT_CREATE, TIMPORT_READ,         TIMPORT_PROCESS,
                        TIMPORT_TERMINATE, TIMPORT_INFO,   TIMPORT_CLEAR_OUTPUTS, TIMPORT_INPUT_NAMES,
                        TIMPORT_REFERENCE};
}

}  // namespace qx
