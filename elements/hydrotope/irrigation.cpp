/*
 * Reads the irrigation objects of a file into one module-wide container and turns each sub-area's
 * water demand into applied depths. The reader passes over the lines twice with the same test,
 * first to size the container and then to check, convert and store every accepted record. During
 * the run, the threshold routine derives the soil moistures at which irrigation starts and stops
 * and hands them to the crop-water calculation. The depth calculation then splits a demand between
 * groundwater and irrigation system, limits it to the step's capacity and carries the excess as
 * backlog in the crop-water record.
 */
#include "elements/hydrotope/irrigation.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/edit_descriptor.h"
#include "core/fixed_fields.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "network/run_context.h"

namespace qx {

namespace {

IrrigationState g_irr;


// One record of the irrigation file as read.
struct IrrLine {
  int32_t id = 0, flag = 0, type = 0;
  float efficiency = 0, area = 0, hours = 0, capacity = 0, startfraction = 0, stopfraction = 0;
  // Views rather than copies, so a record must be used up before the next line is read.
  std::string_view startcrit, stopcrit, name;
};

// Reads the line in the record layout; false when a number field does not
// read.
bool parse_line(std::string_view line, IrrLine& r) {
  // The chain stops at the first field that does not read, leaving the later ones at zero and the
  // texts empty.
  if (!(int_at(line, 3, 6, r.id) && int_at(line, 10, 6, r.flag) && int_at(line, 17, 6, r.type) &&
        real_at(line, 24, 6, r.efficiency) && real_at(line, 31, 6, r.area) && real_at(line, 38, 6, r.hours) &&
        real_at(line, 45, 6, r.capacity) && real_at(line, 59, 6, r.startfraction) &&
        real_at(line, 73, 6, r.stopfraction)))
    return false;
  r.startcrit = trim_right_blanks(field_at(line, 53, 5));
  r.stopcrit = trim_right_blanks(field_at(line, 67, 5));
  r.name = trim_right_blanks(field_at(line, 80, 50));
  return true;
}

// A line that is an object of the file.
bool accepted(std::string_view line, IrrLine& r) {
  if (!parse_line(line, r)) return false;
  // Needed although the parse succeeded: a commented-out record can still have readable number
  // fields.
  if (!line.empty() && line[0] == '*') return false;
  return r.id > 0 && r.type >= 1 && r.type <= 4;
}

// An exact, case-sensitive match; -1 marks an unknown word, which check_line reports.
int32_t start_code(std::string_view t) { return t == "TAW" ? 0 : t == "RAW" ? 1
                                                                            : -1; }
int32_t stop_code(std::string_view t) { return t == "SAT" ? 0 : t == "FC" ? 1
                                                                          : -1; }

// The checks of one record; every failing one writes its message.
void check_line(const IrrLine& r, int32_t startcrit, int32_t stopcrit, bool& error) {
  const std::string_view name = r.name;
  // The flag is set here but never cleared, so one call can report several faults of the same
  // record.
  if (r.efficiency < 0.0f || r.efficiency > 1.0f) error = MSG_ERROR(MSG_IRR_EFFICIENCY, name, "IRR", r.id);
  if (r.hours <= 0.0f || r.hours > 24.0f) error = MSG_ERROR(MSG_IRR_HOURS, name, "IRR", r.id);
  if (r.capacity < 0.0f) error = MSG_ERROR(MSG_IRR_CAPACITY, name, "    ", r.id);
  const auto range = [&](bool bad, std::string_view field, std::string_view valid) {
    if (bad) error = MSG_ERROR(MSG_IRR_RANGE, name, field, r.id, valid);
  };
  // The limits apply to the units of the file, before IRR_READ converts them.
  range(r.area < 0.01f, "Max. irrigatable Area in km2/day", ">=0.01");
  range(r.capacity < 0.001f, "Max. Capacity in 10^3 m3/day", ">=0.001");
  range(r.startfraction < 0.01f || r.startfraction > 1.0f, "Start Fraction (TAW/RAM)", ">=0.01 AND <=1.0");
  range(r.stopfraction < 0.01f || r.stopfraction > 1.0f, "Stop Fraction (FC/SAT)", ">=0.01 AND <=1.0");
  range(startcrit < 0, "Soil Moisture at which irrigation should start", "TAW or RAW");
  range(stopcrit < 0, "Soil Moisture at which irrigation should stop", "SAT or FC");
}

bool fail_rewind(int32_t unit) {
  unit_rewind(unit);
  return false;
}

std::string_view file_name_of(int32_t unit) {
  const UnitInfo* u = unit_connection(unit);
  if (u == nullptr) return {};
  std::string_view n = u->name;
  const size_t slash = n.find_last_of("/\\");
  return slash == std::string_view::npos ? n : n.substr(slash + 1);
}

// Limits an application depth x [mm] to the step's capacity kd [mm]: the
// excess becomes backlog; spare capacity delivers backlog.
double limit_depth(CWR_RECORD& cw, double x, double kd) {
  // With kd = 5, a depth of 8 returns 5 and books 3 as backlog; a depth of 2 asks the backlog for
  // up to 3 more.
  if (x > kd) {
    CWR_BACKLOG_ADD(cw, x - kd);
    return kd;
  }
  if (CWR_HASBACKLOG(cw)) x += CWR_BACKLOG_TAKE(cw, std::max(0.0, kd - x));
  return x;
}

}  // namespace

IrrigationState& irr_state() { return g_irr; }
// Also forgets the version, so the next IRR_READ reads it again, which IRR_RELEASE does not bring
// about.
void irrigation_reset() { g_irr = IrrigationState{}; }

// Returns true with no objects when the unit is not connected or holds no accepted line. Old
// objects are dropped first, so pointers obtained earlier from IRR_GET must not be used
// afterwards.
bool IRR_READ(int32_t unit, bool& error, bool& /*warning*/) {
  IrrigationState& s = g_irr;
  s.n = 0;
  s.IRR_OBJECTS_PTR.FREE();
  // Without the file irrigation is off: nothing to read.
  if (!unit_is_connected(unit)) return true;
  if (!s.version_read) {
    int32_t status = 0;
    s.VERSION = "1.0";
    INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "1.0", s.VERSION, status);
    s.version_read = true;
  }
  unit_rewind(unit);
  // Only the first three characters count, so any text beginning with 1.0 passes.
  if (s.VERSION.full().substr(0, 3) != "1.0") {
    LOG_WRITE("Irrigation file " + std::string(file_name_of(unit)) + ": VERSION " + s.VERSION.str() +
                  " cannot be read, only 1.0",
              LOG_KIND_ERROR());
    error = true;
    return false;
  }

  int32_t count = 0;
  std::string_view line;
  while (unit_read_line_view(unit, line)) {
    IrrLine r;
    if (accepted(line, r)) ++count;
  }
  unit_rewind(unit);
  if (count == 0) return true;
  if (!IRR_ALLOCATE(count)) return false;

  while (unit_read_line_view(unit, line)) {
    IrrLine r;
    if (!accepted(line, r)) continue;
    const int32_t startcrit = start_code(r.startcrit);
    const int32_t stopcrit = stop_code(r.stopcrit);
    check_line(r, startcrit, stopcrit, error);
    // Reading ends at the first faulty record, after all its messages are written; objects stored
    // before it stay counted.
    if (error) return fail_rewind(unit);
    IRR_RECORD* o = nullptr;
    if (!IRR_NEW(o)) return fail_rewind(unit);
    // Area goes from km2 to ha and capacity from 10^3 m3 to m3: 0.05 becomes 5 ha, 0.2 becomes 200
    // m3 per day.
    IRR_SET(*o, r.id, r.flag > 0, r.type, r.efficiency, r.area * 100.0f, r.hours, r.capacity * 1000.0f, startcrit,
            r.startfraction, stopcrit, r.stopfraction);
    o->NAME = r.name;
    ++s.n;
  }
  unit_rewind(unit);
  return !error;
}

// The index is compared with the number of stored objects, not with their ID.
bool IRR_EXISTS(int32_t i) { return i >= 1 && i <= g_irr.n; }
IRR_RECORD* IRR_GET(int32_t i) { return IRR_EXISTS(i) ? g_irr.IRR_OBJECTS_PTR.GET(i) : nullptr; }
int32_t IRR_GETTYPE(const IRR_RECORD& o) { return o.TYPE; }

float IRR_AREAPERSTEP(const IRR_RECORD& o) {
  return o.AREAPERDAY * static_cast<float>(run_context().dtsec) / 86400.0f;
}

// Daily capacity scaled by operating hours and step length: 12 h, 2400 m3 and a step of 3600 s
// give 0.5 * 2400 / 24 = 50 m3.
float IRR_CAPACITYPERSTEP(const IRR_RECORD& o) {
  return o.HOURS / 24.0f * o.CAPACITY * static_cast<float>(run_context().dtsec) / 86400.0f;
}

// Layers count from 1 to 3; another index is ignored here and reads as 0 in IRR_GETSTOP.
void IRR_SETSTOP(CWR_RECORD& cw, int32_t i, float value) {
  if (i >= 1 && i <= 3) cw.R4BFSTOP[static_cast<size_t>(i - 1)] = value;
}

float IRR_GETSTOP(const CWR_RECORD& cw, int32_t i) {
  return i >= 1 && i <= 3 ? cw.R4BFSTOP[static_cast<size_t>(i - 1)] : 0.0f;
}

int32_t IRR_GETSTART(const IRR_RECORD& o, int32_t& startcrit, float& startfraction) {
  startcrit = o.STARTCRIT;
  startfraction = o.STARTFRACTION;
  return o.STARTCRIT;
}

int32_t IRR_GETSTOPCRIT(const IRR_RECORD& o, int32_t& stopcrit, float& stopfraction) {
  stopcrit = o.STOPCRIT;
  stopfraction = o.STOPFRACTION;
  return o.STOPCRIT;
}

// The capacity handed out is that of the current step, not the stored daily value.
float IRR_GETALL(const IRR_RECORD& o, bool& flag, int32_t& type, float& efficiency, float& areaperday,
                 float& hours, float& capacity_per_step) {
  flag = o.FLAG;
  type = o.TYPE;
  efficiency = o.EFFICIENCY;
  areaperday = o.AREAPERDAY;
  hours = o.HOURS;
  capacity_per_step = IRR_CAPACITYPERSTEP(o);
  return o.AREAPERDAY;
}

bool IRR_ALLOCATE(int32_t n) { return g_irr.IRR_OBJECTS_PTR.ALLOCATE(n, "IRR "); }

// On failure o keeps its old value, so the result must be tested before o is used.
bool IRR_NEW(IRR_RECORD*& o) {
  const int32_t slot = g_irr.IRR_OBJECTS_PTR.NEWID_CREATE();
  if (slot == 0) {
    MSG_ERROR(MSG_NO_MEMORY, "IRR ", "    ", g_irr.IRR_OBJECTS_PTR.capacity());
    return false;
  }
  o = g_irr.IRR_OBJECTS_PTR.GET(slot);
  return true;
}

// Stores the values unchecked and expects them already converted; NAME is left to the caller.
void IRR_SET(IRR_RECORD& o, int32_t id, bool flag, int32_t type, float efficiency, float areaperday, float hours,
             float capacity, int32_t startcrit, float startfraction, int32_t stopcrit, float stopfraction) {
  o.ID = id;
  o.FLAG = flag;
  o.TYPE = type;
  o.EFFICIENCY = efficiency;
  o.AREAPERDAY = areaperday;
  o.HOURS = hours;
  o.CAPACITY = capacity;
  o.STARTCRIT = startcrit;
  o.STARTFRACTION = startfraction;
  o.STOPCRIT = stopcrit;
  o.STOPFRACTION = stopfraction;
}

void IRR_RELEASE() {
  g_irr.IRR_OBJECTS_PTR.FREE();
  g_irr.n = 0;
}

float IRR_ONE() { return 1.0f; }
bool IRR_TRUE() { return true; }

void IRR_THRESHOLDS(const IRR_RECORD& o, CWR_RECORD& cw, double nie, double etp, double etc, double kcc, double kyc,
                    float p, float root_depth, const CropLayerValues& thickness, const CropLayerValues& wp,
                    const CropLayerValues& fc, const CropLayerValues& sat) {
  // Shared scratch values, overwritten by every call, so they hold only for the sub-area handled
  // last.
  std::array<float, 3>& start = g_irr.R4BFSTART;
  for (size_t i = 0; i < 3; ++i) {
    const float a = fc[i] - wp[i];  // available water [mm/m]
    // With fc 300, wp 100, p 0.5 and a start fraction of 0.4, criterion 1 gives 300 - 0.6 * 0.5 *
    // 200 = 240, the other 100 + 0.4 * 200 = 180.
    start[i] = o.STARTCRIT == 1 ? fc[i] - (1.0f - o.STARTFRACTION) * p * a : wp[i] + o.STARTFRACTION * a;
    float& stop = cw.R4BFSTOP[i];
    // A positive stop value, such as one put in by IRR_SETSTOP, is kept; only zero or less is
    // derived anew.
    if (stop <= 0.0f) {
      stop = o.STOPCRIT == 1 ? fc[i] * o.STOPFRACTION : sat[i] * o.STOPFRACTION;
      if (start[i] >= stop) start[i] = 0.99f * stop;
    }
  }
  CWR_CALC(cw, o.TYPE, nie, etp, etc, kcc, kyc, root_depth, thickness, wp, fc, sat, start, cw.R4BFSTOP);
}

void IRR_CALC(const IRR_RECORD& o, CWR_RECORD& cw, int32_t dt, float r, int32_t grw, GroundwaterExchange* groundwater,
              bool& irrigated, double& intensity, double& depth1, double& depth2) {
  irrigated = false;
  intensity = depth1 = depth2 = 0.0;
  double t1 = 0.0;  // type-1 depth [mm]
  const double a = CWR_GETAREA(cw);
  // A sub-area without area receives nothing.
  if (!(a > 0.0) || dt <= 0) {
    CWR_SETAPPLIED(cw, 0.0);
    return;
  }
  const double to_mm = static_cast<double>(dt) * 1000.0 / (a * 100.0 * 100.0);  // m3/s over the step -> mm

  // The groundwater share: G1 what the groundwater object gives, G2 what
  // it cannot give and the irrigation system delivers instead.
  double g1 = 0.0, g2 = 0.0;
  // r is the irrigation system's share. With r = 0.6 and a demand of 0.01 m3/s, 0.004 is asked of
  // groundwater; if 0.003 comes, 0.001 passes to the system. Without a groundwater object the
  // whole 0.004 does.
  if (r < 1.0f) {
    const float w = (1.0f - r) * CWR_GETDEMAND_M3S(cw);
    const float q = groundwater != nullptr ? groundwater->withdraw(grw, w) : 0.0f;
    g1 = static_cast<double>(q) * to_mm;
    if (w > q) g2 = static_cast<double>(w - q) * to_mm;
  }

  // The whole capacity of the step, as a depth over the sub-area.
  const double k = static_cast<double>(o.HOURS) / 24.0 * o.CAPACITY * run_context().dtsec / 86400.0;  // [m3]
  // 500 m3 on 10 ha, which is 100000 m2, make 5 mm.
  const double kd = k / (a * 100.0 * 100.0) * 1000.0;                                               // [mm]

  const double d = r * static_cast<double>(CWR_GETDEMAND(cw));
  const double x = d + g1 + g2;
  switch (o.TYPE) {
    case 1: t1 = limit_depth(cw, x, kd); break;
    case 2: depth1 = limit_depth(cw, x, kd); break;
    case 3:
      // The groundwater part is divided like the irrigation system's share,
      // so both depths together are the demand.
      depth1 = 0.1 * x;
      // Only this nine-tenths part meets the capacity: x = 10 and kd = 5 give depth1 = 1, depth2 =
      // 5 and a backlog of 4.
      depth2 = limit_depth(cw, 0.9 * x, kd);
      break;
    case 4: depth2 = limit_depth(cw, x, kd); break;
    default: break;
  }
  irrigated = o.TYPE >= 1 && o.TYPE <= 4;
  // Depth over the step as mm/h, nonzero for type 1 alone: 5 mm in 1800 s are 10 mm/h.
  intensity = t1 * 3600.0 / dt;
  CWR_SETAPPLIED(cw, t1 + depth1 + depth2);
}

}  // namespace qx
