#include "postproc/task_server/task_info.h"

#include <array>
#include <string>
#include <utility>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/step_values.h"
#include "core/unit_table.h"
#include "postproc/task_server/job_types.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace {

constexpr int32_t kInfoModeReplace = 3;

using Entry = std::pair<std::string_view, std::string_view>;

// The interpretations with their codes, and the time units in the order of
// their unit codes 1..7.
constexpr std::array<std::pair<std::string_view, int16_t>, 5> kInterpolation{{{"Interpolation", TS_INTERPOL},
                                                                              {"Block Rechts", TS_BLOCKR},
                                                                              {"Block links", TS_BLOCKL},
                                                                              {"Summenlinie", TS_SUMME},
                                                                              {"Summe pro Zeitschritt", TS_SUMDT}}};

constexpr std::array<std::string_view, 7> kTimeUnits{"Jahr(e)",   "Monat(e)",  "Woche(e)",  "Tag(e)",
                                                     "Stunde(n)", "Minute(n)", "Sekunde(n)"};

constexpr std::array<Entry, 17> kPeriods{{{"kompletter Zeitraum", "ALL"},
                                          {"Januar", "JAN"},
                                          {"Februar", "FEB"},
                                          {"Maerz", "MRZ"},
                                          {"April", "APR"},
                                          {"Mai", "MAI"},
                                          {"Juni", "JUN"},
                                          {"Juli", "JUL"},
                                          {"August", "AUG"},
                                          {"September", "SEP"},
                                          {"Oktober", "OKT"},
                                          {"November", "NOV"},
                                          {"Dezember", "DEZ"},
                                          {"Kalenderjahr", "KAL"},
                                          {"Hydrologisches Jahr", "HYO"},
                                          {"Sommer (Mai-Okt)", "SOM"},
                                          {"Winter (Nov-Apr)", "WIN"}}};

constexpr std::array<Entry, 16> kMathModes{{{"Zre + MathZre", "+"},
                                            {"Zre - MathZre", "-"},
                                            {"Zre * MathZre", "*"},
                                            {"Zre / MathZre", "/"},
                                            {"(Zre + MathZre)/2", "Mean"},
                                            {"MAX (Zre, MathZre)", "MAX"},
                                            {"MIN (Zre, MathZre)", "MIN"},
                                            {"Zre -> MathZre ODER MathZre -> Zre", "REPLACE"},
                                            {"(Zre)^1/2 ODER (MathZre)^1/2", "SQRT"},
                                            {"Zre^(MathZre) ODER MathZre^(Zre)", "EXP"},
                                            {"IF (MathZre < Zre) THEN", "<"},
                                            {"IF (MathZre > Zre) THEN", ">"},
                                            {"IF (MathZre = Zre) THEN", "="},
                                            {"IF (MathZre <> Zre) THEN", "<>"},
                                            {"IF (Zre = Fehlwert) THEN", "ERRORVALUE"},
                                            {"?", "LAST"}}};

constexpr std::array<Entry, 5> kErrorModes{{{"Keep Errorvalues", "ORIGINAL"},
                                            {"Ignore Errorvalues", "IGNORE"},
                                            {"Replace Errorvalues", "REPLACE"},
                                            {"Interpolate Errorvalues", "INTERPOLATION"},
                                            {"Cancel when Errorvalues occur", "CANCEL"}}};

template <size_t N>
void write_list(int32_t unit, const std::array<Entry, N>& list) {
  for (const Entry& e : list) unit_write_line(unit, std::string(e.first) + "|" + std::string(e.second));
}

}  // namespace

void TASK_WRITE_INFO() {
  if (FILE_OPEN_TEXT(TASK_INFO_UNIT, TASK_INFO_FILE, kInfoModeReplace) == 1) {
    const JobTypeTable& table = job_type_table();
    for (const JobTypeTraits& t : JOB_TYPE_TRAITS) {
      const JobTypeOps* ops = table.row(t.number);
      if (ops->INFO != nullptr) ops->INFO(TASK_INFO_UNIT);
    }
  }
  FILE_CLOSE(TASK_INFO_UNIT);
}

void TASK_INFO_JOBSTART(int32_t unit, std::string_view keyword) {
  TASK_INFO_START(unit);
  unit_write_line(unit, "JOBNAME=" + std::string(trim_right_blanks(keyword)));
}

void TASK_INFO_START(int32_t unit) { unit_write_line(unit, "JOBSTART"); }

void TASK_INFO_KEYVALUE(int32_t unit, std::string_view key, std::string_view value) {
  unit_write_line(unit, std::string(trim_right_blanks(key)) + "=" + std::string(trim_right_blanks(value)));
}

void TASK_INFO_ATTR(int32_t unit, std::string_view name, std::string_view mark, std::string_view type,
                    std::string_view default_value, std::string_view list, std::string_view description,
                    std::string_view group) {
  std::string line(trim_right_blanks(name));
  for (std::string_view field : {mark, type, default_value, list, description, group}) {
    line += "|";
    line += trim_right_blanks(field);
  }
  unit_write_line(unit, line);
}

void TASK_INFO_SECTION(int32_t unit, std::string_view list) {
  unit_write_line(unit, "{" + std::string(trim_right_blanks(list)) + "}");
}

void TASK_INFO_STOP(int32_t unit) { unit_write_line(unit, "STOP"); }
void TASK_INFO_JOBEND(int32_t unit) { unit_write_line(unit, "JOBEND"); }
void TASK_INFO_LINE(int32_t unit, std::string_view text) { unit_write_line(unit, trim_right_blanks(text)); }
void TASK_INFO_BLANK(int32_t unit) { unit_write_line(unit, ""); }

void TASK_INFO_LIST_INTERPOL(int32_t unit) {
  for (const auto& [label, code] : kInterpolation) {
    std::string line = std::string(label) + "|";
    put_I(line, code, 1);
    unit_write_line(unit, line);
  }
}

void TASK_INFO_LIST_TIMEUNIT(int32_t unit) {
  for (size_t k = 0; k < kTimeUnits.size(); ++k) {
    FixedText<1> letter;
    DATE_CODE2UNIT(static_cast<int16_t>(k + 1), letter);
    unit_write_line(unit, std::string(kTimeUnits[k]) + "|" + letter.str());
  }
}
void TASK_INFO_LIST_PERIOD(int32_t unit) { write_list(unit, kPeriods); }
void TASK_INFO_LIST_MATHMODE(int32_t unit) { write_list(unit, kMathModes); }
void TASK_INFO_LIST_ERRORMODE(int32_t unit) { write_list(unit, kErrorModes); }

std::string_view task_info_type(AttrKind kind) {
  switch (kind) {
    case AttrKind::DBLE:
    case AttrKind::R8ARR:
      return "DBLE";
    case AttrKind::SNGL:
    case AttrKind::R4ARR:
      return "SNGL";
    case AttrKind::INT:
    case AttrKind::INT2:
    case AttrKind::I4ARR:
      return "INT";
    case AttrKind::BOOL:
    case AttrKind::BARR:
    case AttrKind::BOOL_ONE:
    case AttrKind::FLAG:
    case AttrKind::BOOL_NONZERO:
      return "BOOL";
    case AttrKind::STRING:
    case AttrKind::STRING_NOVAR:
    case AttrKind::CARR:
    case AttrKind::VARIABLE:
    case AttrKind::LETTER:
      return "STRING";
  }
  return "STRING";
}

}  // namespace qx
