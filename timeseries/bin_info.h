// The header information of a binary time-series file and its text sidecar
// "<series name without extension>.BININFO": one section [ORVELHEADERINFO]
// with the keys ErrorValue, StartDate, EndDate, TimeStepMin, ExchangeId,
// Interpretation, Description, Unit, Key, Origin, Station, TimeSeriesType,
// Systemzustand, DataPoints, Min and Max, written in this order, and
// TimeZone (hours east of UTC, "1.0") after them only when a zone is known.
//
// Dates are held, set, read and written as German date text with seconds,
// DD.MM.YYYY hh:mm:ss. Unit, origin, series type and system-state variable
// are keys of the domain catalogue; while the catalogue is not loaded none
// is found and the fallbacks are stored. A sidecar read back keeps its unit
// as written (an imported series' unit as its file gave it).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/fixed_text.h"
#include "timeseries/date_value.h"

namespace qx {

struct BININFO {
  float ErrorValue = -9999.999f;
  float Min = 0.0f;
  float Max = 0.0f;
  int32_t ExchangeIdSet = 0;
  int32_t DataPoints = 0;
  int32_t TimeStepMin = 0;
  FixedText<101> ExchangeId;
  FixedText<19> StartDate{"01.01.1901 00:00:00"};
  FixedText<19> EndDate{"01.01.1901 01:00:00"};
  FixedText<101> Description;
  FixedText<101> Unit{"?"};
  FixedText<101> Key;
  FixedText<101> Interpretation{"INTERPOL"};
  FixedText<101> Origin{"?"};
  FixedText<101> Station;
  FixedText<101> TimeSeriesType{"?"};
  FixedText<5> Systemzustand{"?"};
  FixedText<16> TimeZone;  // empty: no zone known
};

// What a scan of a series file finds.
struct BIN_SCANINFO {
  double time_step = 0.0;  // minutes; 0 when the steps differ
  DATE_VALUE first_date = 0.0;
  DATE_VALUE last_date = 0.0;
  float min = 0.0f;
  float max = 0.0f;
  int32_t count = 0;
  FixedText<15> first_text;  // YYYYMMDD HH:MM
  FixedText<15> last_text;
};

void BININFO_DEFAULTS(BININFO& info);
void BININFO_SETTEXT(BININFO& info, std::string_view key, std::string_view value);
void BININFO_SETREAL(BININFO& info, std::string_view key, float value);
void BININFO_SETINT(BININFO& info, std::string_view key, int32_t value);
float BININFO_GETREAL(const BININFO& info, std::string_view key);
int32_t BININFO_GETINT(const BININFO& info, std::string_view key);
Text512 BININFO_GETTEXT(const BININFO& info, std::string_view key);

// The sidecar's name: `name` itself when `is_sidecar_name`, else formed from
// the series file's name.
std::string bininfo_sidecar_name(std::string_view name, bool is_sidecar_name = false);

// 1, -125 (a look-up failed), or the open's negative code.
int32_t BININFO_READ(int32_t unit, std::string_view name, BININFO& info, std::optional<bool> close = std::nullopt,
                     std::optional<bool> is_sidecar_name = std::nullopt);
// 1, -124 (a line could not be written), or the open's negative code.
int32_t BININFO_WRITE(int32_t unit, std::string_view name, const BININFO& info,
                      std::optional<bool> close = std::nullopt, std::optional<bool> is_sidecar_name = std::nullopt);
int32_t BININFO_OPEN(int32_t unit, std::string_view name, int32_t mode,
                     std::optional<bool> is_sidecar_name = std::nullopt);
// Scans the series file <folder>\<file> and writes its sidecar with the
// record's texts and the scan's range, count and period; the caller's record
// is not changed. True when the sidecar was written.
bool BININFO_CREATE(int32_t unit, const BININFO& info, std::string_view folder, std::string_view file);
// 0, -107 (no value, or a record cannot be read), or the open's code.
int32_t BIN_SCAN(std::string_view name, int32_t unit, BIN_SCANINFO& scan);
double MISSING_VALUE_DBLE();

}  // namespace qx
