#include "timeseries/bin_info.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/catalogue_lookups.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/raw_file_io.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/system_states.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

constexpr std::string_view kSection = "ORVELHEADERINFO";
constexpr std::string_view kInterpretationWords[] = {"INTERPOL", "BLOCKR", "BLOCKL", "SUMME", "SUMDT"};

bool key_is(std::string_view key, std::string_view name) { return trim_right_blanks(key) == name; }


// The German text with seconds of a date value.
FixedText<19> german_text(DATE_VALUE date) {
  DateText17 intern;
  DATE_R82TEXT17(date, MutableText(intern));
  FixedText<19> ger;
  DATE_INTERN2GER(intern.full(), MutableText(ger));
  return ger;
}

FixedText<19> german_of_intern(std::string_view intern) {
  FixedText<19> ger;
  DATE_INTERN2GER(intern, MutableText(ger));
  return ger;
}

// The German date text checked: false when it is no valid date.
bool checked_date(std::string_view value, FixedText<19>& out) {
  DateText17 intern;
  DATE_GER2INTERN(trim_right_blanks(value), MutableText(intern));
  // A text that is no date reads as the error date.
  if (!DATE_CHECK(MutableText(intern)) || DATE_TEXT2R8(intern.full()) == DATE_ERROR_VALUE) return false;
  out = german_of_intern(intern.full());
  return true;
}

void put_int_fitting(std::string& line, int32_t v, int w) {
  std::string field;
  put_I(field, v, w);
  if (field.find('*') != std::string::npos) field = std::to_string(v);
  line += field;
}

// Writes a real in Fw.d, widened as far as it needs when it does not fit, so
// that a large minimum or maximum reads back instead of turning into
// asterisks (which read as 0).
void put_real_fitting(std::string& line, float v, int w, int d) {
  std::string field;
  for (int width = w; width <= 64; ++width) {
    field.clear();
    put_F(field, v, width, d);
    if (field.find('*') == std::string::npos) break;
  }
  line += field;
}

}  // namespace

double MISSING_VALUE_DBLE() { return MISSING_VALUE_WIDE; }

void BININFO_DEFAULTS(BININFO& info) {
  const int32_t set = info.ExchangeIdSet;
  info = BININFO{};
  info.ExchangeIdSet = set;
}

void BININFO_SETTEXT(BININFO& info, std::string_view key, std::string_view value) {
  const std::string_view trimmed = trim_right_blanks(value);
  if (key_is(key, "StartDate") || key_is(key, "EndDate")) {
    FixedText<19> d;
    if (checked_date(value, d)) (key_is(key, "StartDate") ? info.StartDate : info.EndDate) = d.view();
  } else if (key_is(key, "ExchangeId")) {
    info.ExchangeId = value;
    info.ExchangeIdSet = 1;
  } else if (key_is(key, "Interpretation")) {
    const std::string_view v = trim_right_blanks(value);
    const bool known = std::find(std::begin(kInterpretationWords), std::end(kInterpretationWords), v) !=
                       std::end(kInterpretationWords);
    info.Interpretation = known ? v : std::string_view("?");
  } else if (key_is(key, "Description")) {
    info.Description = value;
  } else if (key_is(key, "Key")) {
    info.Key = value;
  } else if (key_is(key, "Station")) {
    info.Station = value;
  } else if (key_is(key, "Unit")) {
    info.Unit = UNIT_EXISTS(0, trimmed) ? value : std::string_view("?");
  } else if (key_is(key, "Origin")) {
    info.Origin = ORIGIN_EXISTS(0, trimmed) ? value : std::string_view("SONST");
  } else if (key_is(key, "TimeSeriesType")) {
    info.TimeSeriesType = TSTYPE_EXISTS(0, trimmed) ? value : std::string_view("?");
  } else if (key_is(key, "Systemzustand")) {
    info.Systemzustand = SYSZUST_EXISTS(trimmed) ? value : std::string_view("?");
  } else if (key_is(key, "TimeZone")) {
    info.TimeZone = trimmed;
  }
}

void BININFO_SETREAL(BININFO& info, std::string_view key, float value) {
  if (key_is(key, "ErrorValue")) {
    info.ErrorValue = value;
  } else if (key_is(key, "Min")) {
    info.Min = value;
  } else if (key_is(key, "Max")) {
    info.Max = value;
  }
}

void BININFO_SETINT(BININFO& info, std::string_view key, int32_t value) {
  if (value < 0) return;
  if (key_is(key, "TimeStepMin")) {
    info.TimeStepMin = value;
  } else if (key_is(key, "DataPoints")) {
    info.DataPoints = value;
  }
}

float BININFO_GETREAL(const BININFO& info, std::string_view key) {
  if (key_is(key, "ErrorValue")) return info.ErrorValue;
  if (key_is(key, "Min")) return info.Min;
  if (key_is(key, "Max")) return info.Max;
  return 0.0f;
}

int32_t BININFO_GETINT(const BININFO& info, std::string_view key) {
  if (key_is(key, "TimeStepMin")) return info.TimeStepMin;
  if (key_is(key, "DataPoints")) return info.DataPoints;
  return 0;
}

Text512 BININFO_GETTEXT(const BININFO& info, std::string_view key) {
  if (key_is(key, "StartDate")) return Text512(info.StartDate.view());
  if (key_is(key, "EndDate")) return Text512(info.EndDate.view());
  if (key_is(key, "ExchangeId")) return Text512(info.ExchangeId.view());
  if (key_is(key, "Interpretation")) return Text512(info.Interpretation.view());
  if (key_is(key, "Description")) return Text512(info.Description.view());
  if (key_is(key, "Unit")) return Text512(info.Unit.view());
  if (key_is(key, "Key")) return Text512(info.Key.view());
  if (key_is(key, "Origin")) return Text512(info.Origin.view());
  if (key_is(key, "Station")) return Text512(info.Station.view());
  if (key_is(key, "TimeSeriesType")) return Text512(info.TimeSeriesType.view());
  if (key_is(key, "Systemzustand")) return Text512(info.Systemzustand.view());
  if (key_is(key, "TimeZone")) return Text512(info.TimeZone.view());
  return Text512();
}

std::string bininfo_sidecar_name(std::string_view name, bool is_sidecar_name) {
  if (is_sidecar_name) return std::string(trim_right_blanks(name));
  return PATH_DIR(name).str() + PATH_FILE(name, true).str() + ".BININFO";
}

int32_t BININFO_OPEN(int32_t unit, std::string_view name, int32_t mode, std::optional<bool> is_sidecar_name) {
  return FILE_OPEN_TEXT(unit, bininfo_sidecar_name(name, is_sidecar_name.value_or(false)), mode);
}

int32_t BININFO_READ(int32_t unit, std::string_view name, BININFO& info, std::optional<bool> close,
                     std::optional<bool> is_sidecar_name) {
  BININFO_DEFAULTS(info);
  info.StartDate = "01.01.1901 00:00:00";
  info.EndDate = "01.01.1901 01:00:00";
  const bool do_close = close.value_or(true);
  auto finish = [&](int32_t r) {
    if (do_close) FILE_CLOSE(unit);
    return r;
  };
  const int32_t rc = BININFO_OPEN(unit, name, 1, is_sidecar_name);
  if (rc < 0) return finish(rc);

  int32_t status = 0;
  Text512 text;
  auto get_text = [&](std::string_view key, std::string_view dflt) {
    INI_GET_STRING(unit, "", kSection, key, dflt, TextOut(text), status);
    return status >= 0;
  };
  const FixedText<19> min_date = german_of_intern(DATE_MINTEXT().full());
  const FixedText<19> max_date = german_of_intern(DATE_MAXTEXT().full());

  info.ErrorValue = INI_GET_REAL(unit, "", kSection, "ErrorValue", MISSING_VALUE, status);
  if (status < 0) return finish(FILE_RC_LOOKUP_FAILED);
  info.StartDate = min_date.view();
  if (!get_text("StartDate", min_date.view())) return finish(FILE_RC_LOOKUP_FAILED);
  BININFO_SETTEXT(info, "StartDate", text.view());
  info.EndDate = max_date.view();
  if (!get_text("EndDate", max_date.view())) return finish(FILE_RC_LOOKUP_FAILED);
  BININFO_SETTEXT(info, "EndDate", text.view());
  info.TimeStepMin = 0;
  const int32_t step = INI_GET_INT(unit, "", kSection, "TimeStepMin", 0, status);
  if (status < 0) return finish(FILE_RC_LOOKUP_FAILED);
  if (step >= 1) info.TimeStepMin = step;

  // The text keys: the field's preset, then the value read when there is one.
  struct TextKey {
    std::string_view key, preset, dflt;
    bool always;
  };
  static constexpr TextKey kTextKeys[] = {
      {"ExchangeId", "", "", false},   {"Interpretation", "INTERPOL", "INTERPOL", true},
      {"Description", "", "", false},  {"Unit", "", "", false},
      {"Key", "", "", false},          {"Origin", "MAN", "", false},
      {"Station", "", "", false},      {"TimeSeriesType", "QQQ", "", false},
      {"Systemzustand", "", "", false},
  };
  for (const TextKey& k : kTextKeys) {
    if (k.key == "ExchangeId") {
      info.ExchangeId.clear();
    } else if (k.key == "Interpretation") {
      info.Interpretation = k.preset;
    } else if (k.key == "Description") {
      info.Description.clear();
    } else if (k.key == "Unit") {
      info.Unit.clear();
    } else if (k.key == "Key") {
      info.Key.clear();
    } else if (k.key == "Origin") {
      info.Origin = k.preset;
    } else if (k.key == "Station") {
      info.Station.clear();
    } else if (k.key == "TimeSeriesType") {
      info.TimeSeriesType = k.preset;
    } else {
      info.Systemzustand.clear();
    }
    if (!get_text(k.key, k.dflt)) return finish(FILE_RC_LOOKUP_FAILED);
    // The unit stands as written: the writer checked it, or it is the
    // unit of a foreign file kept as that file gave it.
    if (k.key == "Unit") {
      info.Unit = text.view();
    } else if (k.always || !text.empty()) {
      BININFO_SETTEXT(info, k.key, text.view());
    }
  }
  info.TimeZone.clear();
  if (!get_text("TimeZone", "")) return finish(FILE_RC_LOOKUP_FAILED);
  BININFO_SETTEXT(info, "TimeZone", text.view());

  info.DataPoints = 0;
  const int32_t points = INI_GET_INT(unit, "", kSection, "DataPoints", 0, status);
  if (status < 0) return finish(FILE_RC_LOOKUP_FAILED);
  if (points >= 1) info.DataPoints = points;
  info.Min = INI_GET_REAL(unit, "", kSection, "Min", 0.0f, status);
  if (status < 0) return finish(FILE_RC_LOOKUP_FAILED);
  info.Max = INI_GET_REAL(unit, "", kSection, "Max", 0.0f, status);
  if (status < 0) return finish(FILE_RC_LOOKUP_FAILED);
  return finish(FILE_RC_OK);
}

int32_t BININFO_WRITE(int32_t unit, std::string_view name, const BININFO& info, std::optional<bool> close,
                      std::optional<bool> is_sidecar_name) {
  const bool do_close = close.value_or(true);
  const int32_t rc = BININFO_OPEN(unit, name, 3, is_sidecar_name);
  if (rc < 0) {
    if (do_close) FILE_CLOSE(unit);
    return rc;
  }
  std::vector<std::string> lines;
  lines.push_back("[" + std::string(kSection) + "]");
  std::string l = "ErrorValue=";
  put_F(l, info.ErrorValue, 12, 3);
  lines.push_back(l);
  lines.push_back("StartDate=" + info.StartDate.str());
  lines.push_back("EndDate=" + info.EndDate.str());
  l = "TimeStepMin=";
  put_int_fitting(l, info.TimeStepMin, 15);
  lines.push_back(l);
  lines.push_back("ExchangeId=" + info.ExchangeId.str());
  lines.push_back("Interpretation=" + info.Interpretation.str());
  lines.push_back("Description=" + info.Description.str());
  lines.push_back("Unit=" + info.Unit.str());
  lines.push_back("Key=" + info.Key.str());
  lines.push_back("Origin=" + info.Origin.str());
  lines.push_back("Station=" + info.Station.str());
  lines.push_back("TimeSeriesType=" + info.TimeSeriesType.str());
  lines.push_back("Systemzustand=" + info.Systemzustand.str());
  l = "DataPoints=";
  put_int_fitting(l, info.DataPoints, 5);
  lines.push_back(l);
  l = "Min=";
  put_real_fitting(l, info.Min, 20, 8);
  lines.push_back(l);
  l = "Max=";
  put_real_fitting(l, info.Max, 20, 8);
  lines.push_back(l);
  if (!info.TimeZone.empty()) lines.push_back("TimeZone=" + info.TimeZone.str());

  int32_t result = FILE_RC_OK;
  for (const std::string& line : lines) {
    if (unit_write_line(unit, line) != UnitError::None) {
      result = BININFO_RC_WRITE_FAILED;
      break;
    }
  }
  if (result == FILE_RC_OK && unit_flush(unit) != UnitError::None) result = BININFO_RC_WRITE_FAILED;
  if (do_close) FILE_CLOSE(unit);
  return result;
}

namespace {

// The scan over the series file open on the unit.
int32_t scan_open(int32_t unit, std::string_view name, BIN_SCANINFO& scan) {
  scan = BIN_SCANINFO{};
  const int32_t n = bin_count_open(unit, name);
  if (n < 1) return FILE_RC_ACCESS_MISMATCH;
  float lo = 1.0e15f, hi = -1.0e15f;
  bool equidistant = true, have_first = false, have_step = false;
  int32_t taken = 0;
  double ref = 0.0, prev = 0.0, d = 0.0;
  float v = 0.0f;
  for (int32_t i = 1; i <= n; ++i) {
    if (!bin_read(unit, i, d, v)) return FILE_RC_ACCESS_MISMATCH;
    if (i == 1) scan.first_date = d;
    // A missing first value is passed over: the next record is the first.
    if (i == 1 && REAL_EQUAL(v, MISSING_VALUE)) continue;
    if (!have_first) {
      have_first = true;
      scan.first_date = d;
    } else if (!have_step) {
      have_step = true;
      ref = DATE_DIFF(prev, d, "n");
    } else if (std::fabs(DATE_DIFF(prev, d, "n") - ref) >= 1e-6) {
      equidistant = false;
    }
    ++taken;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    prev = d;
  }
  if (taken == 0) lo = hi = MISSING_VALUE;
  scan.last_date = d;
  scan.count = n;
  scan.min = lo;
  scan.max = hi;
  scan.time_step = equidistant && taken >= 2 ? ref : 0.0;
  DateText17 t;
  DATE_R82TEXT17(scan.first_date, MutableText(t));
  scan.first_text = t.full().substr(0, 15);
  DATE_R82TEXT17(scan.last_date, MutableText(t));
  scan.last_text = t.full().substr(0, 15);
  return 0;
}

}  // namespace

int32_t BIN_SCAN(std::string_view name, int32_t unit, BIN_SCANINFO& scan) {
  const std::string work = bin_clean_name(name);
  const int32_t rc = FILE_OPEN_CHECKED(unit, work, 1);
  if (rc < 0) return rc;
  const int32_t r = scan_open(unit, work, scan);
  FILE_CLOSE(unit);
  return r;
}

bool BININFO_CREATE(int32_t unit, const BININFO& info, std::string_view folder, std::string_view file) {
  BININFO work = info;
  std::string dir(trim_right_blanks(folder));
  const std::string_view lead = dir;
  const size_t first_char = lead.find_first_not_of(' ');
  dir = first_char == std::string_view::npos ? std::string() : std::string(lead.substr(first_char));
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  std::string name(trim_right_blanks(file));
  const size_t nb = name.find_first_not_of(' ');
  name = nb == std::string::npos ? std::string() : name.substr(nb);
  const std::string series = dir + name;
  const std::string sidecar = dir + PATH_FILE(name, true).str() + ".BININFO";
  if (FILE_OPEN_CHECKED(unit, series, 1) < 0) return false;
  BIN_SCANINFO scan;
  const int32_t rc = scan_open(unit, series, scan);
  FILE_CLOSE(unit);
  if (rc < 0) return false;
  work.Min = scan.min;
  work.Max = scan.max;
  work.DataPoints = scan.count;
  work.StartDate = german_text(scan.first_date).view();
  work.EndDate = german_text(scan.last_date).view();
  return BININFO_WRITE(unit, sidecar, work, true, true) >= 0;
}

}  // namespace qx
