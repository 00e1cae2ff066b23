// The spatial distribution of station series over catchments: the files
// <System>.rfd (rainfall), .tmd (temperature) and .etd (evaporation), one
// distribution object per catchment and kind, and the inverse-distance
// weighted catchment values of every step.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"

namespace qx {

enum class ZredKind : int32_t { Rain = 0, Temp = 1, Etp = 2 };
inline constexpr int32_t ZRED_KINDS = 3;

// One matrix row of a distribution file.
struct ZRED_ROW {
  float distance = 0.0f;     // in the file's unit of length
  int32_t number = 0;        // series number
  FixedText<4> key;          // catchment key
};

// One station of a distribution object.
struct ZRED_STATION {
  float distance = 0.0f;
  int32_t number = 0;        // series number
  int32_t slot = 0;          // the series' slot, resolved when linked (0: no series)
};

// The distribution object of one catchment and kind.
struct ZRED_OBJECT {
  std::vector<ZRED_STATION> PTRZREDOBJ;
  int32_t number = 0;
  int32_t count = 0;
  // A station at distance 0: the catchment takes the mean of those stations.
  bool has_zero_distance = false;
  // The catchment key of the object; the reader leaves it blank.
  FixedText<4> CKENSYS;
};

struct ZredKindState {
  bool present = false;  // the file was opened by the set-up
  bool read = false;     // the file was read by the definitions reader
  float MaxDistance = 1000.0f;
  float Power = 2.0f;
  std::vector<ZRED_ROW> rows;
  bool rows_allocated = false;
  ObjectContainer<ZRED_OBJECT> objects;
};

struct SeriesDistributionState {
  std::array<ZredKindState, ZRED_KINDS> kinds;
  float TempElevationFactor = 0.6f;
  bool ApplyWindElevationCorrection = true;
};

SeriesDistributionState& series_distribution_state();
void series_distribution_reset();

// The set-up's file-present flags (files on units 59, 60, 61).
void ZRED_SETPRESENT(bool rain, bool temp, bool etp);
// TempElevationFactor and ApplyWindElevationCorrection of the simulation environment.
void ZRED_SETCALC(float temp_elevation_factor, bool apply_wind_elevation_correction);

// Reading, called by the definitions reader.
bool ZRED_READFILE(ZredKind kind, int32_t& status);
bool ZRED_READMATRIX(int32_t unit, std::string_view description, std::vector<ZRED_ROW>& rows);
void ZRED_RELEASEROWS();

// Containers, called with the number of catchments.
bool ZRED_ALLOCATE(int32_t n);
bool ZRED_ALLOCRAIN(int32_t n);
bool ZRED_ALLOCTEMP(int32_t n);
bool ZRED_ALLOCETP(int32_t n);
int32_t ZRED_CREATERAIN();
int32_t ZRED_CREATETEMP();
int32_t ZRED_CREATEETP();

// Links one catchment to its stations of the kind: its object number.
int32_t ZRED_LINKRAIN(std::string_view key, int32_t& status);
int32_t ZRED_LINKTEMP(std::string_view key, int32_t& status);
int32_t ZRED_LINKETP(std::string_view key, int32_t& status);

// The catchment values of the step.
float ZRED_RAINVALUE(int32_t own_slot, int32_t object = 0);
float ZRED_TEMPVALUE(int32_t own_slot, float elevation, float& wind, int32_t object = 0);
float ZRED_ETPVALUE(int32_t own_slot, int32_t object = 0);
float ZRED_RAINOBJVALUE(int32_t object);
float ZRED_ETPOBJVALUE(int32_t object);
float ZRED_TEMPOBJVALUE(int32_t object, float elevation, float& wind);
float ZRED_TEMPCORRECT(float value, float station_elevation, float target_elevation, float& wind);

const ZRED_OBJECT* ZRED_GETRAIN(int32_t object);
const ZRED_OBJECT* ZRED_GETTEMP(int32_t object);
const ZRED_OBJECT* ZRED_GETETP(int32_t object);
// The slot of the distribution object whose catchment key equals the key
// (trimmed); 0 when none.
int32_t ZRED_FINDRAIN(std::string_view CKENSYS);
int32_t ZRED_FINDTEMP(std::string_view CKENSYS);
int32_t ZRED_FINDETP(std::string_view CKENSYS);

}  // namespace qx
