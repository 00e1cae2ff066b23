// Irrigation objects: the irrigation systems of <System>.IRR, how much water
// they deliver per day and in how many hours, how much area they irrigate
// per day, where the water goes (the type) and at which soil moistures
// irrigation starts and stops. Hydrotopes address an object by its position
// in the file (1..n). In every step an irrigated sub-area receives its
// demand within the object's capacity, partly from groundwater
// (IRR_CALC), and after its soil-moisture step the active sub-area gets its
// next demand (IRR_THRESHOLDS, which ends in CWR_CALC).
//
// The stop soil moistures belong to the crop-water object of each
// sub-area, so hydrotopes of different soils on one irrigation object keep
// their own.
#pragma once
#include <array>
#include <cstdint>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "elements/hydrotope/crop_water.h"
#include "network/groundwater_exchange.h"

namespace qx {

inline constexpr int32_t IRR_UNIT = 56;  // unit of the irrigation file

struct IRR_RECORD {
  float EFFICIENCY = 0.0f;     // efficiency [-], kept as read
  float AREAPERDAY = 0.0f;     // area irrigable per day [ha]
  float CAPACITY = 0.0f;       // water deliverable per day [m3]
  float HOURS = 0.0f;          // operating hours per day [h]
  float STARTFRACTION = 0.0f;  // [-]
  float STOPFRACTION = 0.0f;   // [-]
  int32_t ID = 0;
  int32_t TYPE = 0;       // 1 precipitation, 2 layer 1, 3 layers 1 and 2, 4 layer 2
  int32_t STARTCRIT = 0;  // 0 "TAW", 1 "RAW"
  int32_t STOPCRIT = 0;   // 0 "SAT", 1 "FC"
  bool FLAG = false;
  FixedText<50> NAME;
};

struct IrrigationState {
  ObjectContainer<IRR_RECORD> IRR_OBJECTS_PTR;
  int32_t n = 0;                     // objects read
  std::array<float, 3> R4BFSTART{};  // start soil moistures of the last IRR_THRESHOLDS [mm/m]
  FixedText<5> VERSION;
  bool version_read = false;
};

IrrigationState& irr_state();
void irrigation_reset();

// Reads every object of the irrigation file on the unit. A record with a
// value outside its range writes its messages and sets `error`; the result
// is false then, and when the container cannot be made.
bool IRR_READ(int32_t unit, bool& error, bool& warning);

bool IRR_EXISTS(int32_t i);
IRR_RECORD* IRR_GET(int32_t i);
int32_t IRR_GETTYPE(const IRR_RECORD& o);
float IRR_AREAPERSTEP(const IRR_RECORD& o);      // [ha per step]
float IRR_CAPACITYPERSTEP(const IRR_RECORD& o);  // [m3 per step]
// The stop soil moisture of layer i (1..3) of a sub-area [mm/m].
void IRR_SETSTOP(CWR_RECORD& cw, int32_t i, float value);
float IRR_GETSTOP(const CWR_RECORD& cw, int32_t i);
int32_t IRR_GETSTART(const IRR_RECORD& o, int32_t& startcrit, float& startfraction);
int32_t IRR_GETSTOPCRIT(const IRR_RECORD& o, int32_t& stopcrit, float& stopfraction);
float IRR_GETALL(const IRR_RECORD& o, bool& flag, int32_t& type, float& efficiency, float& areaperday,
                 float& hours, float& capacity_per_step);

bool IRR_ALLOCATE(int32_t n);
bool IRR_NEW(IRR_RECORD*& o);
void IRR_SET(IRR_RECORD& o, int32_t id, bool flag, int32_t type, float efficiency, float areaperday, float hours,
             float capacity, int32_t startcrit, float startfraction, int32_t stopcrit, float stopfraction);
void IRR_RELEASE();
// The constants 1 and true.
float IRR_ONE();
bool IRR_TRUE();

// Start and stop soil moistures of the sub-area's layers, then its crop-water
// step. p is the depletion fraction of the land use, root_depth in m.
void IRR_THRESHOLDS(const IRR_RECORD& o, CWR_RECORD& cw, double nie, double etp, double etc, double kcc, double kyc,
                    float p, float root_depth, const CropLayerValues& thickness, const CropLayerValues& wp,
                    const CropLayerValues& fc, const CropLayerValues& sat);

// The application of the step to the sub-area: share r of the demand by the
// irrigation system, the rest asked of groundwater object `grw` first,
// through the step's groundwater exchange (nullptr: groundwater gives
// nothing); what exceeds the step's capacity becomes backlog, spare capacity
// delivers backlog. Outputs: the type-1 intensity [mm/h] and the depths
// given to soil layers 1 and 2 [mm].
void IRR_CALC(const IRR_RECORD& o, CWR_RECORD& cw, int32_t dt, float r, int32_t grw, GroundwaterExchange* groundwater,
              bool& irrigated, double& intensity, double& depth1, double& depth2);

}  // namespace qx
