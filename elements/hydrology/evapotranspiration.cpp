#include "elements/hydrology/evapotranspiration.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <string_view>

#include "core/edit_descriptor.h"
#include "core/message_numbers.h"
#include "core/fixed_fields.h"
#include "core/messages.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "model/cycles.h"
#include "model/system_series.h"

namespace qx {

namespace {

EtpState g_etp;

// Monthly factors of the Haude formula, by month 1..12 (entry 0 unused).
constexpr std::array<float, 13> R4FT = {0.22f, 0.22f, 0.22f, 0.22f, 0.29f, 0.29f, 0.28f,
                                        0.26f, 0.25f, 0.23f, 0.22f, 0.22f, 0.22f};
// Hourly factors of the hours 0..23 (they sum to 24).
constexpr std::array<float, 24> FAKTAG = {0.25f, 0.25f, 0.25f, 0.25f, 0.30f, 0.40f, 0.55f, 0.65f,
                                          0.75f, 1.00f, 1.50f, 1.80f, 1.95f, 2.00f, 2.00f, 1.95f,
                                          1.80f, 1.60f, 1.30f, 1.05f, 0.85f, 0.70f, 0.50f, 0.35f};

constexpr std::string_view kEtpKind = "HYO ";
constexpr size_t ETP_LINE_LENGTH = 512;

// Names of the fields in the messages, per quantity.
struct QuantityNames {
  std::string_view zre, mean, jgg, wgg, tgg;
};
constexpr std::array<QuantityNames, 3> NAMES = {{
    {"Luftfeuchte-ZREID", "Luftfeuchte-Mean", "Luftfeuchte-JGG", "Luftfeuchte-WGG", "Luftfeuchte-TGG"},
    {"Sonnenschein-ZREID", "Sonnenschein-Mean", "Sonnenschein-JGG", "Sonnenschein-WGG", "Sonnenschein-TGG"},
    {"Wind-ZREID", "Wind-Mean", "Wind-JGG", "Wind-WGG", "Wind-TGG"},
}};

// One record of the file as read.
struct EtpLine {
  int32_t id = 0, mode = 0;
  float latitude = 0.0f;
  std::array<int32_t, 3> source{};
  std::array<float, 3> mean{};
  std::array<std::array<int32_t, 3>, 3> cycles{};
  std::array<int32_t, 3> zre{};
  std::string_view name;
};

// Layout 3X,I3,3X,I3,2X,F7.0,3(3X,I3,1X,F5.0,3(1X,I3),1X,I5),2X,A80; false
// when a numeric field does not read.
bool parse_line(std::string_view line, EtpLine& r) {
  if (!int_at(line, 4, 3, r.id) || !int_at(line, 10, 3, r.mode)) return false;
  if (!real_at(line, 15, 7, r.latitude)) return false;
  for (size_t q = 0; q < 3; ++q) {
    const size_t b = 22 + 30 * q;
    if (!int_at(line, b + 3, 3, r.source[q])) return false;
    if (!real_at(line, b + 7, 5, r.mean[q])) return false;
    for (size_t c = 0; c < 3; ++c)
      if (!int_at(line, b + 13 + 4 * c, 3, r.cycles[q][c])) return false;
    if (!int_at(line, b + 25, 5, r.zre[q])) return false;
  }
  r.name = text_at(line, 114, 80);
  return true;
}

// The file name of the series with number `number`, blank when none.
std::string_view series_file(int32_t number) {
  const ZRE_RECORD* z = ZRE_GETRECORD(ZRE_FINDBYNUMBER(number));
  return z != nullptr ? z->FILENAME.view() : std::string_view();
}

// Checks one quantity of a record; sets its series number to 0 when it is
// taken from mean and cycles. The count of messages written.
int32_t check_quantity(EtpLine& r, size_t q, const std::array<bool, 3>& has_cycles) {
  const QuantityNames& nm = NAMES[q];
  int32_t n = 0;
  if (r.source[q] == 2) {
    if (r.zre[q] < 1) {
      MSG_ERROR(MSG_ETP_INVALID, nm.zre, "", r.id);
      ++n;
    }
    if (r.zre[q] < 1 || !ZRE_CHECKACTIVE(r.zre[q])) {
      MSG_ERROR(MSG_ETP_NO_SERIES, r.name, series_file(r.zre[q]), r.id);
      ++n;
    }
    if (r.zre[q] >= 1) return n;
  } else {
    r.zre[q] = 0;
  }
  if (r.mean[q] <= 0.0f) {
    MSG_ERROR(MSG_ETP_INVALID, nm.mean, "", r.id);
    ++n;
  }
  constexpr std::array<int32_t, 3> numbers = {MSG_ETP_NO_ANNUAL, MSG_ETP_NO_WEEKLY, MSG_ETP_NO_DAILY};
  const std::array<std::string_view, 3> names = {nm.jgg, nm.wgg, nm.tgg};
  for (size_t c = 0; c < 3; ++c) {
    if (r.cycles[q][c] >= 1 && !has_cycles[c]) {
      MSG_ERROR(numbers[c], names[c], "", r.id);
      ++n;
    }
  }
  return n;
}

// The quantities each mode takes: humidity, sunshine, wind.
std::array<bool, 3> checked_quantities(int32_t mode) {
  switch (mode) {
    case ETP_PENMAN: return {true, true, true};
    case ETP_HAUDE: return {true, false, false};
    case ETP_TURC: return {true, true, false};
    default: return {false, false, false};
  }
}

bool fail(int32_t unit, bool& error) {
  error = true;
  unit_rewind(unit);
  return false;
}

float quantity_value(const ETP_RECORD& r, int32_t slot, size_t q, int32_t month, int32_t day, int32_t weekday,
                     int32_t hour) {
  if (r.ZREID[q] != 0) return ZRE_STEPVALUE(slot);
  const auto& c = r.CYCLES[q];
  return JGG_GETVALUE(r.MEAN[q], month, day, weekday, hour, c[0], c[1], c[2]);
}

// Saturation vapour pressure [hPa] at T [degC].
}  // namespace

EtpState& etp_state() { return g_etp; }

void etp_reset() { g_etp = EtpState{}; }

bool ETP_READ(int32_t unit, bool has_jgg, bool has_wgg, bool has_tgg, bool& error) {
  EtpState& st = g_etp;
  Text512 version;
  INI_FIND_KEY(unit, "", "SETTINGS", "VERSION", "1.0", version);
  unit_rewind(unit);

  std::string line;
  EtpLine r;
  // First pass: the number of objects.
  int32_t n = 0;
  while (unit_read_line(unit, line)) {
    if (line.size() > ETP_LINE_LENGTH) line.resize(ETP_LINE_LENGTH);
    if (!line.empty() && line[0] == '*') continue;
    if (parse_line(line, r) && r.id >= 1 && r.mode >= 1) ++n;
  }
  unit_rewind(unit);
  st.ETPCONT.FREE();
  st.zre_slots.clear();
  st.n_created = 0;
  if (n >= 1) {
    if (!st.ETPCONT.ALLOCATE(n, kEtpKind)) return fail(unit, error);
    try {
      st.zre_slots.assign(static_cast<size_t>(n), {0, 0, 0});
    } catch (const std::bad_alloc&) {
      st.ETPCONT.FREE();
      MSG_ERROR(MSG_NO_MEMORY, kEtpKind, "    ", n);
      return fail(unit, error);
    }
    for (int32_t i = 1; i <= n; ++i) {
      if (st.ETPCONT.NEWID() != i) {
        MSG_ERROR(MSG_NO_MEMORY, kEtpKind, "    ", n);
        return fail(unit, error);
      }
    }
  }

  // Second pass: check and create.
  const std::array<bool, 3> has_cycles = {has_jgg, has_wgg, has_tgg};
  while (unit_read_line(unit, line)) {
    if (line.size() > ETP_LINE_LENGTH) line.resize(ETP_LINE_LENGTH);
    if (!line.empty() && line[0] == '*') continue;
    r = EtpLine{};
    if (!parse_line(line, r)) continue;
    if (r.id == 0 && r.mode == 0) continue;
    int32_t messages = 0;
    // A number outside 1..n or one met before has no slot of its own.
    if (r.id < 1 || r.id > n || st.ETPCONT.created(r.id)) {
      MSG_ERROR(MSG_ETP_INVALID, "ID", "", r.id);
      ++messages;
    }
    if (r.mode < ETP_PENMAN || r.mode > ETP_BLANEY_CRIDDLE) {
      MSG_ERROR(MSG_ETP_INVALID, "Calc-Mode", "", r.id);
      ++messages;
    }
    const std::array<bool, 3> checked = checked_quantities(r.mode);
    for (size_t q = 0; q < 3; ++q)
      if (checked[q]) messages += check_quantity(r, q, has_cycles);
    if (r.latitude <= 0.0f || r.latitude > 90.0f) {
      MSG_ERROR(MSG_ETP_INVALID, "Breitengrad", "", r.id);
      ++messages;
    }
    if (messages > 0) return fail(unit, error);

    ETP_RECORD* rec = st.ETPCONT.CREATE(r.id);
    rec->MEAN = r.mean;
    rec->LATITUDE = r.latitude;
    rec->MODE = r.mode;
    rec->CYCLES = r.cycles;
    rec->ZREID = r.zre;
    rec->NAME = r.name;
    ++st.n_created;
  }
  unit_rewind(unit);
  return true;
}

int32_t ETP_COUNT() { return g_etp.n_created; }

const ETP_RECORD* ETP_GET(int32_t i) { return g_etp.ETPCONT.GET(i); }

void etp_start() {
  EtpState& st = g_etp;
  const int32_t n = st.ETPCONT.capacity();
  for (int32_t i = 1; i <= n; ++i) {
    ETP_RECORD* r = st.ETPCONT.GET(i);
    if (r == nullptr) continue;
    r->R4HUM = r->R4SUN = r->R4WIND = 0.0f;
    r->R0 = r->S0 = r->RG = 0.0f;
    auto& slots = st.zre_slots[static_cast<size_t>(i - 1)];
    for (size_t q = 0; q < 3; ++q) slots[q] = r->ZREID[q] != 0 ? ZRE_FINDBYNUMBER(r->ZREID[q]) : 0;
  }
}

bool ETP_STEP(int32_t month, int32_t day, int32_t day_of_year, int32_t weekday, int32_t hour) {
  EtpState& st = g_etp;
  if (st.n_created < 1) return true;
  const int32_t n = st.ETPCONT.capacity();
  const float f = etp_season(day_of_year);
  for (int32_t i = 1; i <= n; ++i) {
    ETP_RECORD* r = st.ETPCONT.GET(i);
    if (r == nullptr) continue;
    const auto& slots = st.zre_slots[static_cast<size_t>(i - 1)];
    r->MONTH = month;
    r->R4HUM = quantity_value(*r, slots[ETP_HUM], ETP_HUM, month, day, weekday, hour);
    r->R4SUN = quantity_value(*r, slots[ETP_SUN], ETP_SUN, month, day, weekday, hour);
    r->R4WIND = quantity_value(*r, slots[ETP_WIND], ETP_WIND, month, day, weekday, hour);
    const float phi = r->LATITUDE;
    r->R0 = etp_radiation_r0(f, phi);
    r->S0 = etp_day_length(f, phi);
    r->RG = etp_global_radiation(r->R4SUN, r->S0, r->R0);
  }
  return true;
}

float ETP_CALC(int32_t i, int32_t step_seconds, float temperature, float height) {
  const ETP_RECORD* r = g_etp.ETPCONT.GET(i);
  if (r == nullptr) return 0.0f;
  const float t = temperature;
  const float u = r->R4HUM;
  float e = 0.0f;  // [mm/d]
  switch (r->MODE) {
    case ETP_PENMAN: {
      const float es = etp_saturation_pressure(t);
      const float d = etp_deficit(es, u);
      const float s = t > 0.0f ? es * 4284.0f / ((243.12f + t) * (243.12f + t))
                               : es * 6123.0f / ((272.62f + t) * (272.62f + t));
      const float w1 = s / (s + 0.65f);
      const float w2 = 0.65f / (s + 0.65f);
      const float l = 249.8f - 0.242f * t;
      // Wind speed reduced to 2 m; a height of 0 gives 0.
      const float v = etp_wind_2m(r->R4WIND, height);
      e = w1 * (0.6f * r->RG / l) + w2 * (0.136f + 0.105f * v) * d;
      break;
    }
    case ETP_HAUDE: {
      const float es = etp_saturation_pressure(t);
      const float d = etp_deficit(es, u);
      const float factor = r->MONTH >= 1 && r->MONTH <= 12 ? etp_haude_factor(r->MONTH) : R4FT[0];
      e = factor * d;
      break;
    }
    case ETP_TURC: {
      // At and below 0 degC the formula gives nothing (and turns positive
      // again below -15 degC, with a pole at -15).
      if (t <= 0.0f) break;
      const float c = u < 50.0f ? 1.0f + (50.0f - u) / 70.0f : 1.0f;
      e = 1.1f * 0.0031f * c * (r->RG + 209.0f) * t / (t + 15.0f);
      break;
    }
    case ETP_BLANEY_CRIDDLE: {
      const float phi = r->LATITUDE;
      const float nn = 0.0087f * phi * phi + 3.1801f * phi + 4466.7f;
      const float p = r->S0 * 100.0f / nn;
      e = 0.96f * (0.457f * t + 8.128f) * p - 1.55f;
      break;
    }
    default: break;
  }
  e = std::max(0.0f, e);
  return static_cast<float>(step_seconds) / 86400.0f * e;
}

float ETP_HOURFACTOR(int32_t hour, int32_t day_of_year) {
  const float pi = 3.1415927f;
  const float omega = 2.0f * pi / 365.0f;
  const float j = static_cast<float>(day_of_year);
  const float m = day_of_year <= 300 ? (0.0033f * j + 0.96f) * std::sin(omega * (j - 148.0f)) + 1.58f
                                     : 2.56f - (1.53f / 65.0f) * (j - 300.0f);
  const int32_t h = std::clamp(hour, 0, 23);
  return FAKTAG[static_cast<size_t>(h)] * m;
}

float etp_season(int32_t day_of_year) {
  const float j = static_cast<float>(day_of_year);
  return std::sin(0.0172f * j - 1.39f);
}

float etp_radiation_r0(float season, float latitude) {
  const float f = season;
  return (7.08f * f + 9.9f + (latitude - 51.0f) * 0.18f * (f - 1.0f)) * 245.0f;
}

float etp_day_length(float season, float latitude) { return season * ((latitude - 51.0f) / 6.0f + 4.3f) + 12.3f; }

float etp_global_radiation(float sunshine, float s0, float r0) { return (sunshine / s0 * 0.55f + 0.19f) * r0; }

float etp_saturation_pressure(float t) { return 6.11f * std::exp(17.62f * t / (243.12f + t)); }

float etp_deficit(float es, float humidity) { return es - humidity / 100.0f * es; }

float etp_wind_2m(float wind, float height) { return std::max(0.0f, 4.2f / (std::log(height) + 3.5f) * wind); }

float etp_haude_factor(int32_t month) { return month >= 1 && month <= 12 ? R4FT[static_cast<size_t>(month)] : 0.0f; }

}  // namespace qx
