/*
 * Spreads the values of station series over catchments by inverse-distance weighting, separately
 * for rainfall, temperature and evaporation. ZRED_READFILE loads the distance rows of a kind, the
 * link functions turn the rows of one catchment into an object with its stations, and the value
 * functions weight the series of those stations. One shared state holds the rows, parameters and
 * objects of the three kinds. The order matters: set the present flags, read the rows, allocate
 * the objects, link once the series exist, and only then release the rows. A catchment without an
 * object falls back to its own series.
 */
#include "model/system_series_spatial.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_lines.h"
#include "core/unit_table.h"
#include "model/system_series.h"

namespace qx {

namespace {

SeriesDistributionState g_dist;  // the module's one state

struct KindTexts {
  int32_t unit;
  const char* description;  // names the file
  const char* object;       // names the objects (creation)
  const char* allocation;   // message 50 on allocation
};

// The entries must stay in the order of ZredKind, because texts() uses the enum value as the
// index. The first number is the unit the file is read from.
constexpr KindTexts kTexts[ZRED_KINDS] = {
    {59, "Spatial timeseries distribution Rainfall (*.rfd)", "Spatial time series distribution Rainfall",
     "Spatial timeseries distribution Rainfall"},
    {60, "Spatial timeseries distribution Temperature (*.tmd)", "Spatial time series distribution Temperature",
     "Spatial timeseries distribution Temperature"},
    {61, "Spatial timeseries distribution Evaporation (*.etd)", "Spatial time series distribution Evaporation",
     "Spatial timeseries distribution Evaporation"},
};

ZredKindState& kind_state(ZredKind k) { return g_dist.kinds[static_cast<size_t>(k)]; }
const KindTexts& texts(ZredKind k) { return kTexts[static_cast<size_t>(k)]; }

// Reads one row: key, series number, distance. EDIT_OK, EDIT_END_OF_INPUT at
// the end of the file, EDIT_BAD_FIELD for a row that does not read (`key`
// holds what was read of it).
int32_t read_row(int32_t unit, ZRED_ROW& row, std::string& key) {
  UnitLines source(unit);
  ListReader reader(source);
  int32_t number = 0;
  float distance = 0.0f;
  key.clear();
  int32_t rc = reader.read(key);
  if (rc != EDIT_OK) return rc;
  // Rows are read up to the end of the file, so a further section after the matrix makes the whole
  // matrix fail.
  if (!key.empty() && key.front() == '[') return EDIT_BAD_FIELD;  // a section line
  rc = reader.read_all(number, distance);
  // A last row cut off by the end of the file counts as the end and is dropped without a message.
  if (rc == EDIT_END_OF_INPUT) return rc;
  if (rc != EDIT_OK || distance < 0.0f) return EDIT_BAD_FIELD;
  row.key = std::string_view(key).substr(0, std::min<size_t>(4, key.size()));
  row.number = number;
  row.distance = distance;
  return EDIT_OK;
}

bool alloc_kind(ZredKind k, int32_t n) {
  ZredKindState& ks = kind_state(k);
  // An absent kind is a success, so that ZRED_ALLOCATE goes on to the next one.
  if (!ks.present) return true;
  if (!ks.objects.ALLOCATE(std::max(n, 0), texts(k).allocation)) return false;
  return true;
}

int32_t create_object(ZredKind k) {
  ZredKindState& ks = kind_state(k);
  const int32_t slot = ks.objects.NEWID();
  ZRED_OBJECT* o = slot > 0 ? ks.objects.CREATE(slot) : nullptr;
  if (o == nullptr) {
    MSG_ERROR(MSG_NO_MEMORY, texts(k).object, "    ", 0);
    return 0;
  }
  o->number = slot;
  return slot;
}

// Returns 0 when the kind is not in use, the catchment has no row or no object can be created; the
// value functions then take the catchment's own series. The rows must still be held. status is
// only ever set to -1, so the caller must initialise it.
int32_t link(ZredKind k, std::string_view key, int32_t& status) {
  ZredKindState& ks = kind_state(k);
  if (!ks.present || !ks.read) return 0;
  const std::string_view want = trim_right_blanks(key);
  size_t first = ks.rows.size();
  for (size_t i = 0; i < ks.rows.size(); ++i)
    if (ks.rows[i].key.view() == want) {
      first = i;
      break;
    }
  if (first == ks.rows.size()) {
    LOG_WRITE(std::string(texts(k).description) + ": element " + std::string(want) +
                  " has no row; its own series is used",
              LOG_KIND_WARNING());
    return 0;
  }
  const int32_t slot = create_object(k);
  if (slot == 0) return 0;
  ZRED_OBJECT* o = ks.objects.GET(slot);
  // Only the first unbroken run of the key is taken, so the rows of a catchment must stand
  // together: with keys A, A, B, A, catchment A gets two stations.
  for (size_t i = first; i < ks.rows.size() && ks.rows[i].key.view() == want; ++i) {
    const int32_t series = ZRE_FINDBYNUMBER(ks.rows[i].number);
    // A station whose series is not found is still added, with slot 0, while status reports the
    // failure.
    o->PTRZREDOBJ.push_back(ZRED_STATION{ks.rows[i].distance, ks.rows[i].number, series});
    if (ks.rows[i].distance == 0.0f) o->has_zero_distance = true;
    if (series == 0) {
      MSG_ERROR(MSG_ZRE_NOT_ADDED, texts(k).description, want, 0);
      status = -1;
    }
  }
  o->count = static_cast<int32_t>(o->PTRZREDOBJ.size());
  return slot;
}

// The value of a station's series, corrected for temperature.
template <class Value>
float weighted(const ZredKindState& ks, const ZRED_OBJECT& o, Value value_of) {
  // With Power 2, a value of 10 at distance 1 and 20 at distance 2 get the weights 1 and 0.25: SW
  // is 15, W is 1.25 and the result 12.
  float S = 0.0f, SW = 0.0f, W = 0.0f;
  if (o.has_zero_distance) {
    // A station in the catchment itself gives its value (the mean of all such).
    float sum = 0.0f;
    int32_t n = 0;
    // Distance 0 would divide by zero in the weighting below. value_of runs for every station,
    // even those not averaged, so the wind it may set comes from the last station.
    for (const ZRED_STATION& s : o.PTRZREDOBJ) {
      const float v = value_of(s);
      if (s.distance == 0.0f) {
        sum += v;
        ++n;
      }
    }
    return sum / static_cast<float>(n);
  }
  for (const ZRED_STATION& s : o.PTRZREDOBJ) {
    const float v = value_of(s);
    const float dp = std::pow(s.distance, ks.Power);
    S += v;
    SW += v / dp;
    W += 1.0f / dp;
  }
  // Very distant stations leave W too small to divide by. With Power 2, stations at 2000 and 3000
  // give about 3.6e-7, and the plain mean is used instead.
  if (W > 1e-6f) return SW / W;
  if (o.count > 0) return S / static_cast<float>(o.count);
  return 0.0f;
}

float plain_object_value(ZredKind k, int32_t object) {
  const ZredKindState& ks = kind_state(k);
  if (object <= 0 || object > ks.objects.count()) return 0.0f;
  const ZRED_OBJECT* o = ks.objects.GET(object);
  if (o == nullptr) return 0.0f;
  return weighted(ks, *o, [](const ZRED_STATION& s) { return ZRE_GETVALUE(s.slot); });
}

float temp_object_value(int32_t object, float elevation, float& wind) {
  const ZredKindState& ks = kind_state(ZredKind::Temp);
  if (object <= 0 || object > ks.objects.count()) return 0.0f;
  const ZRED_OBJECT* o = ks.objects.GET(object);
  if (o == nullptr) return 0.0f;
  return weighted(ks, *o, [&](const ZRED_STATION& s) {
    return ZRED_TEMPCORRECT(ZRE_GETVALUE(s.slot), ZRE_GETPARAM(s.slot), elevation, wind);
  });
}

int32_t series_count() { return system_series_state().ZRE_COUNT; }

}  // namespace

SeriesDistributionState& series_distribution_state() { return g_dist; }
// Assigns in place, so references from series_distribution_state() stay valid, but flags, rows and
// objects are back to their defaults.
void series_distribution_reset() { g_dist = SeriesDistributionState(); }

// A kind left at false is skipped in reading, allocation and linking, and its value function uses
// the catchment's own series.
void ZRED_SETPRESENT(bool rain, bool temp, bool etp) {
  kind_state(ZredKind::Rain).present = rain;
  kind_state(ZredKind::Temp).present = temp;
  kind_state(ZredKind::Etp).present = etp;
}

void ZRED_SETCALC(float temp_elevation_factor, bool apply_wind_elevation_correction) {
  g_dist.TempElevationFactor = temp_elevation_factor;
  g_dist.ApplyWindElevationCorrection = apply_wind_elevation_correction;
}

bool ZRED_READFILE(ZredKind kind, int32_t& status) {
  ZredKindState& ks = kind_state(kind);
  if (!ks.present) return true;
  const KindTexts& t = texts(kind);
  Text512 version;
  int32_t rc = 0;
  INI_GET_STRING(t.unit, "", "SETTINGS", "VERSION", "0", version, rc);
  // Only version 1.0 is refused; a file without the entry yields "0" and is read.
  if (version.view() == "1.0") {
    MSG_ERROR(MSG_ZRE_VERSION, t.description, version.view(), 0);
    status = -1;
    FILE_CLOSE(t.unit);
    return false;
  }
  ks.MaxDistance = INI_GET_REAL(t.unit, "", "PARAMETER", "MaxDistance", 1000.0f, rc);
  ks.Power = INI_GET_REAL(t.unit, "", "PARAMETER", "Power", 2.0f, rc);
  const bool ok = ZRED_READMATRIX(t.unit, t.description, ks.rows);
  if (!ok) {
    status = -1;
  } else {
    ks.rows_allocated = true;
    ks.read = true;
  }
  FILE_CLOSE(t.unit);
  return ok;
}

bool ZRED_READMATRIX(int32_t unit, std::string_view description, std::vector<ZRED_ROW>& rows) {
  rows.clear();
  Text512 type;
  int32_t rc = 0;
  // Type is not used afterwards. The rows are read from where this call leaves the unit, so
  // nothing that moves the unit may come in between.
  INI_GET_STRING(unit, "", "DistanceMatrix", "Type", "???", type, rc);
  std::vector<ZRED_ROW> read;
  std::string key, last_key;
  bool ok = true;
  for (;;) {
    ZRED_ROW row;
    const int32_t r = read_row(unit, row, key);
    if (r == EDIT_END_OF_INPUT) break;
    // Kept for the message: a row that fails before its key is read is reported under the key of
    // the row before it.
    if (!key.empty()) last_key = key;
    if (r != EDIT_OK) {
      MSG_ERROR(MSG_ZRE_DISTANCE_MATRIX, description,
                std::string_view(last_key).substr(0, std::min<size_t>(4, last_key.size())),
                static_cast<int32_t>(read.size()));
      ok = false;
      break;
    }
    try {
      read.push_back(row);
    } catch (const std::bad_alloc&) {
      MSG_ERROR(MSG_NO_MEMORY, description, "    ", 0);
      ok = false;
      break;
    }
  }
  FILE_CLOSE(unit);
  // Rows are handed over only when the whole matrix has been read; after a failure the caller's
  // vector is empty.
  if (ok) rows = std::move(read);
  return ok;
}

// Call this after linking. The objects hold their own copies of distances and slots, so values can
// still be computed, but a later link finds no rows.
void ZRED_RELEASEROWS() {
  for (ZredKindState& ks : g_dist.kinds) {
    if (!ks.rows_allocated) continue;
    ks.rows.clear();
    ks.rows.shrink_to_fit();
    ks.rows_allocated = false;
  }
}

bool ZRED_ALLOCATE(int32_t n) {
  for (ZredKind k : {ZredKind::Rain, ZredKind::Temp, ZredKind::Etp})
    if (!alloc_kind(k, n)) return false;
  return true;
}
bool ZRED_ALLOCRAIN(int32_t n) { return alloc_kind(ZredKind::Rain, n); }
bool ZRED_ALLOCTEMP(int32_t n) { return alloc_kind(ZredKind::Temp, n); }
bool ZRED_ALLOCETP(int32_t n) { return alloc_kind(ZredKind::Etp, n); }
int32_t ZRED_CREATERAIN() { return create_object(ZredKind::Rain); }
int32_t ZRED_CREATETEMP() { return create_object(ZredKind::Temp); }
int32_t ZRED_CREATEETP() { return create_object(ZredKind::Etp); }

int32_t ZRED_LINKRAIN(std::string_view key, int32_t& status) { return link(ZredKind::Rain, key, status); }
int32_t ZRED_LINKTEMP(std::string_view key, int32_t& status) { return link(ZredKind::Temp, key, status); }
int32_t ZRED_LINKETP(std::string_view key, int32_t& status) { return link(ZredKind::Etp, key, status); }

float ZRED_RAINOBJVALUE(int32_t object) { return plain_object_value(ZredKind::Rain, object); }
float ZRED_ETPOBJVALUE(int32_t object) { return plain_object_value(ZredKind::Etp, object); }
float ZRED_TEMPOBJVALUE(int32_t object, float elevation, float& wind) {
  return temp_object_value(object, elevation, wind);
}

float ZRED_RAINVALUE(int32_t own_slot, int32_t object) {
  if (kind_state(ZredKind::Rain).present && object > 0) return plain_object_value(ZredKind::Rain, object);
  return own_slot >= 1 && own_slot <= series_count() ? ZRE_STEPVALUE(own_slot) : 0.0f;
}

float ZRED_ETPVALUE(int32_t own_slot, int32_t object) {
  if (kind_state(ZredKind::Etp).present && object > 0) return plain_object_value(ZredKind::Etp, object);
  return own_slot >= 1 && own_slot <= series_count() ? ZRE_STEPVALUE(own_slot) : 0.0f;
}

float ZRED_TEMPVALUE(int32_t own_slot, float elevation, float& wind, int32_t object) {
  if (kind_state(ZredKind::Temp).present && object > 0) return temp_object_value(object, elevation, wind);
  // No valid series: the value is 0 and wind keeps what the caller passed in.
  if (own_slot < 1 || own_slot > series_count()) return 0.0f;
  float station_elevation = 0.0f;
  const float value = ZRE_STEPVALUE_PARAM(own_slot, station_elevation);
  return ZRED_TEMPCORRECT(value, station_elevation, elevation, wind);
}

// Lowers the value by TempElevationFactor for each 100 units of height above the station. With
// factor 0.6, a station at 200, a target at 700 and a value of 10, dh is 5, the result 7 and the
// wind 7. A target below the station gives a higher value and wind 2.
float ZRED_TEMPCORRECT(float value, float station_elevation, float target_elevation, float& wind) {
  float corrected = value;
  if (std::fabs(station_elevation - MISSING_VALUE) > 1e-6f) {
    const float dh = (target_elevation - station_elevation) / 100.0f;
    corrected = value - dh * g_dist.TempElevationFactor;
    if (g_dist.ApplyWindElevationCorrection) wind = dh > 0.0f ? 2.0f + dh : 2.0f;
  } else {
    wind = 2.0f;
  }
  // When the wind correction is off, the caller's wind passes through but is raised to at least 2.
  if (wind < 2.0f) wind = 2.0f;
  return corrected;
}

const ZRED_OBJECT* ZRED_GETRAIN(int32_t object) { return kind_state(ZredKind::Rain).objects.GET(object); }
const ZRED_OBJECT* ZRED_GETTEMP(int32_t object) { return kind_state(ZredKind::Temp).objects.GET(object); }
const ZRED_OBJECT* ZRED_GETETP(int32_t object) { return kind_state(ZredKind::Etp).objects.GET(object); }

namespace {

int32_t find_by_key(ZredKind kind, std::string_view key) {
  ObjectContainer<ZRED_OBJECT>& c = kind_state(kind).objects;
  const std::string_view k = trim_right_blanks(key);
  // Runs over the whole capacity, so unused slots give null and are passed over.
  for (int32_t i = 1; i <= c.capacity(); ++i)
    if (const ZRED_OBJECT* o = c.GET(i); o != nullptr && o->CKENSYS.view() == k) return i;
  return 0;
}

}  // namespace

int32_t ZRED_FINDRAIN(std::string_view CKENSYS) { return find_by_key(ZredKind::Rain, CKENSYS); }
int32_t ZRED_FINDTEMP(std::string_view CKENSYS) { return find_by_key(ZredKind::Temp, CKENSYS); }
int32_t ZRED_FINDETP(std::string_view CKENSYS) { return find_by_key(ZredKind::Etp, CKENSYS); }

}  // namespace qx
