/*
 * Parameter lines become TOPFRecord objects in the module-wide state g_topf, and active T and Z
 * objects then become logistic tables stored as variants of their target functions. TOPF_READOPF
 * must run first: it reads the settings, sizes the container, then fills and checks the objects.
 * TOPF_READFKT walks that container through TOPF_GENVARIANTS, TOPF_GENVARIANT and TOPF_CURVE,
 * which hands its points over in the shared arrays XZWI and YZWI. The error flag is sticky: once
 * set, it drops later lines and makes TOPF_READFKT return false until topf_reset clears it.
 */
#include "model/optimisation_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/text_items.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "model/functions.h"
#include "network/element_container.h"

namespace qx {

namespace {

TopfState g_topf;

constexpr std::string_view kOptimisationModule = "Optimisation-Functions";
constexpr double kPi = 3.14159265358979323846;

// Raises the error flag whatever g_topf.messages says; that switch is not consulted here.
void message(int32_t number, std::string_view t1, std::string_view t2) {
  MSG_ERROR(number, t1, t2, 0);
  g_topf.error = true;
}

void log_error(std::string_view name, std::string_view key) {
  LOG_WRITE(std::string(trim_right_blanks(name)) + ".opf: the value of " + std::string(key) + " is invalid",
            LOG_KIND_ERROR());
  g_topf.error = true;
}

// Only the first 20 characters count, and text that does not start with a number gives 0 rather
// than an error.
double real_of(std::string_view item) {
  const std::string s(item.substr(0, std::min<size_t>(item.size(), 20)));
  return std::strtod(s.c_str(), nullptr);
}

float clamp100(double v) { return static_cast<float>(std::clamp(v, -100.0, 100.0)); }

// The parameter lines after "Start=" of [PARAMETER]: their indices.
std::vector<size_t> parameter_lines(const std::vector<std::string>& lines) {
  // Without the section or its "Start=" line, i runs to the end and the list stays empty.
  // TOPF_COUNTRECORDS and TOPF_READOPF both use this list, so the container is sized for the lines
  // the reading will visit.
  std::vector<size_t> out;
  size_t i = 0;
  while (i < lines.size() && trim_right_blanks(lines[i]).substr(0, 11) != "[PARAMETER]") ++i;
  while (i < lines.size() && lines[i].find("Start=") == std::string::npos) ++i;
  for (++i; i < lines.size(); ++i) {
    const std::string_view l = trim_right_blanks(lines[i]);
    if (!l.empty() && l[0] == '[') break;
    if (l.empty() || l[0] == '#' || l[0] == '*') continue;
    out.push_back(i);
  }
  return out;
}

// KGRP is handled like a Z key; by its own first letter it would reach the default case and stay
// unchecked, without a target.
char letter_of(const TOPFRecord& o) { return o.key.view() == "KGRP" ? 'Z' : o.key[0]; }

// Completes and checks an object as its letter asks.
void complete_and_check(TOPFRecord& o) {
  // Upper-casing comes first because letter_of and the switch compare with capitals.
  STR_UPPER(o.key.full(), o.key);
  STR_UPPER(o.fkey.full(), o.fkey);
  bool failed = false;
  const std::string fkey_blank = o.fkey.str() + " ";
  switch (letter_of(o)) {
    case 'T':
      o.target = FKT_FIND(o.key.full(), o.fkey.full());
      // The comma keeps both the message and failed = true under the if.
      if (o.target == 0) message(MSG_TOPF_CHECK, o.key.full(), fkey_blank), failed = true;
      o.letter_value = FKT_GETNSTZ0(o.target);
      // The line's YMin must move to the threshold before the axis start is set to 0: with YMin
      // 0.2, a generated 0.15 becomes 0 while 0.3 stays. X spans 0 to 1 whatever the line gives.
      o.y_threshold = o.YMin;
      o.XMin = 0.0, o.XMax = 1.0, o.YMin = 0.0;
      break;
    case 'Z':
      o.target = FKT_FIND(o.key.full(), o.fkey.full());
      if (o.target == 0) message(MSG_TOPF_CHECK, o.key.full(), fkey_blank), failed = true;
      o.letter_value = 2;
      o.kept_xmin = o.XMin;
      // YMin also remains the axis start here, so lower values are lifted to YMin instead of
      // dropping to 0.
      o.y_threshold = o.YMin;
      break;
    case 'V':
      // An element that is not found leaves target 0 without a message, unlike the function
      // look-ups above.
      o.letter_value = 3;
      o.periodic = false;
      o.target = 0;
      for (int32_t i = 1; i <= ELEM_COUNT(); ++i)
        if (ELEM_KEY(i) == o.key) {
          o.target = i;
          break;
        }
      o.kept_xmin = o.XMin, o.XMin = 0.0;
      o.y_threshold = o.YMin, o.YMin = 0.0;
      break;
    default:
      return;
  }
  // Equal bounds fail as well. For T the X test sees the substituted axis 0 to 1, so only Y can
  // fail.
  if (o.XMin >= o.XMax) message(MSG_TOPF_X_RANGE, kOptimisationModule, o.key.full()), failed = true;
  if (o.YMin >= o.YMax) message(MSG_TOPF_Y_RANGE, kOptimisationModule, o.key.full()), failed = true;
  if (failed) message(MSG_TOPF_CHECK, kOptimisationModule, o.key.full());
}

}  // namespace

TopfState& topf_state() { return g_topf; }

void topf_reset() {
  g_topf.TOPFCONT.FREE();
  g_topf = TopfState{};
}

const TOPFRecord* TOPF_GET(int32_t i) { return g_topf.TOPFCONT.GET(i); }

bool TOPF_ALLOCATE(int32_t n) {
  const bool made = g_topf.messages ? g_topf.TOPFCONT.ALLOCATE(n, kOptimisationModule)
                                    : g_topf.TOPFCONT.allocate_quietly(n);
  if (!made) g_topf.error = true;
  return made;
}

int32_t TOPF_CREATE() {
  const int32_t slot = g_topf.TOPFCONT.NEWID();
  TOPFRecord* o = slot > 0 ? g_topf.TOPFCONT.CREATE(slot) : nullptr;
  if (o == nullptr) {
    if (g_topf.messages) MSG_ERROR(MSG_NO_MEMORY, kOptimisationModule, "    ", 0);
    // The error flag is not touched here; TOPF_READOPF sets it when it receives 0.
    return 0;
  }
  o->identifier = slot;
  return slot;
}

void TOPF_SET(int32_t i, const CDATASET& d) {
  TOPFRecord* o = g_topf.TOPFCONT.GET(i);
  if (o == nullptr) return;
  o->key = d.key;
  o->fkey = d.fkey;
  o->active = d.active;
  o->periodic = d.periodic;
  o->int_value = d.int_value;
  o->shape = d.shape;
  o->base = d.base;
  o->spare = d.spare;
  o->amplitude = d.amplitude;
  o->phase = d.phase;
  o->XMin = d.XMin;
  o->XMax = d.XMax;
  o->YMin = d.YMin;
  o->YMax = d.YMax;
  o->normalise = d.normalise;
  o->description = d.description;
}

void TOPF_CHECK(int32_t i) {
  if (TOPFRecord* o = g_topf.TOPFCONT.GET(i)) complete_and_check(*o);
}

bool TOPF_PARSELINE(std::string_view CZEILE, CDATASET& d) {
  // Slot 0 stays unused so that indices match the item numbers. A line that is too short returns
  // before d is changed.
  std::array<Text512, 18> it;
  for (int32_t k = 1; k <= 17; ++k) {
    bool at_end = false;
    it[static_cast<size_t>(k)] = STR_ITEM(CZEILE, "|", k, &at_end);
    if (at_end && k <= 16) return false;
  }
  const auto item = [&](int k) { return it[static_cast<size_t>(k)].view(); };
  d.key = item(2).substr(0, std::min<size_t>(4, item(2).size()));
  d.fkey = item(3).substr(0, std::min<size_t>(3, item(3).size()));
  d.active = TEXT_TO_BOOL(item(4));
  d.periodic = TEXT_TO_BOOL(item(5));
  // The fraction is cut off: "3.7" gives 3.
  d.int_value = static_cast<int32_t>(real_of(item(6)));
  d.shape = real_of(item(7));
  d.base = real_of(item(8));
  d.spare = real_of(item(9));
  d.amplitude = real_of(item(10));
  d.phase = real_of(item(11));
  d.XMin = real_of(item(12));
  d.XMax = real_of(item(13));
  d.YMin = real_of(item(14));
  d.YMax = real_of(item(15));
  d.normalise = TEXT_TO_BOOL(item(16));
  d.description = std::string(item(17));
  return true;
}

int32_t TOPF_FIND(std::string_view CELEM, std::string_view CSTATE) {
  for (int32_t i = 1; i <= g_topf.TOPFCONT.capacity(); ++i) {
    const TOPFRecord* o = g_topf.TOPFCONT.GET(i);
    if (o != nullptr && o->key == CELEM && o->fkey == CSTATE) return i;
  }
  return 0;
}

bool TOPF_READSETTINGS(int32_t unit) {
  g_topf.version.clear();
  // Zeros, not the defaults, stand here until each key is read. TOPF_READOPF ignores the result,
  // but a P left at 0 fails its Nodes check.
  g_topf.N = 0;
  g_topf.P = 0;
  g_topf.R = 0.0;
  int32_t status = 0;
  Text512 version;
  INI_GET_STRING(unit, {}, "SETTINGS", "VERSION", "1.0", version, status);
  if (status != 0) return false;
  g_topf.version = version.str();
  const int32_t N = INI_GET_INT(unit, {}, "SETTINGS", "CountStepsOperationPeriod", 365, status);
  if (status != 0) return false;
  g_topf.N = N;
  const int32_t P = INI_GET_INT(unit, {}, "SETTINGS", "Nodes", 20, status);
  if (status != 0) return false;
  g_topf.P = P;
  const float change = INI_GET_REAL(unit, {}, "SETTINGS", "MinChange%", 0.0f, status);
  if (status != 0) return false;
  // Percent becomes a fraction with a floor of 0.001: 0.5 gives 0.005, while 0 or 0.05 gives
  // 0.001.
  g_topf.R = std::max(0.001, static_cast<double>(change) / 100.0);
  return true;
}

int32_t TOPF_COUNTRECORDS(int32_t unit) {
  const std::vector<std::string>* held = unit_text_lines(unit);
  return held == nullptr ? 0 : static_cast<int32_t>(parameter_lines(*held).size());
}

bool TOPF_READOPF(int32_t unit, std::string_view name, bool messages) {
  g_topf.messages = messages;
  const std::string file = std::string(trim_right_blanks(name)) + ".opf";
  if (!unit_is_connected(unit)) unit_connect_keywords(unit, file, "OLD", "READ", "", "", "");
  TOPF_READSETTINGS(unit);
  // The tables of a variant hold 2 to 200 points.
  if (g_topf.P < 2 || g_topf.P > FKT_NSTZ_MAX) log_error(name, "Nodes");

  if (!TOPF_ALLOCATE(TOPF_COUNTRECORDS(unit))) {
    unit_disconnect(unit);
    // The caller learns of this failure from the error flag, not from the result.
    return true;
  }
  const std::vector<std::string>* held = unit_text_lines(unit);
  const std::vector<std::string> none;
  const std::vector<std::string>& lines = held ? *held : none;
  int32_t r = 0;
  for (size_t i : parameter_lines(lines)) {
    CDATASET line;
    if (!TOPF_PARSELINE(lines[i], line)) continue;
    ++r;
    if (r > g_topf.TOPFCONT.capacity()) message(MSG_TOPF_TOO_MANY, kOptimisationModule, {});
    const int32_t slot = TOPF_CREATE();
    // The flag is tested after TOPF_CREATE, so a dropped line still uses up a slot.
    if (slot == 0 || g_topf.error) {
      // After the first error every further line is dropped, its object
      // (if one was made) keeping the creation values.
      message(MSG_TOPF_CREATE, kOptimisationModule, line.key.full());
      continue;
    }
    TOPF_SET(slot, line);
    TOPF_CHECK(slot);
  }
  unit_disconnect(unit);
  return true;
}

// Samples 1 / (exp(a - b t) + 1) for t up to 1. y0 and y1 are its values at t = 0 and t = 1, which
// normalising maps onto the range YMin to YMax.
int32_t TOPF_CURVE(const TOPFRecord& o, float a, float b) {
  const float y0 = 1.0f / (std::exp(a) + 1.0f);
  const float y1 = 1.0f / (std::exp(a - b) + 1.0f);
  double low = std::min(y0, y1);
  double range = std::fabs(static_cast<double>(y1) - static_cast<double>(y0));
  // A flat curve would otherwise divide by zero when normalised.
  if (y0 == y1) low = y0, range = 1.0e-15;
  // Keeps the writes inside the work arrays even if the settings were never checked.
  const int32_t P = std::clamp(g_topf.P, 1, FKT_NSTZ_MAX);
  g_topf.XZWI[0] = o.XMin;
  g_topf.YZWI[0] = o.YMin;
  for (int32_t i = 2; i <= P; ++i) {
    // The first point is fixed at (XMin, YMin), so t starts at 2/P: with P = 20 the second point
    // lies at 0.1 of the X range and the last exactly at XMax.
    const float t = static_cast<float>(i) / static_cast<float>(P);
    double y = 1.0 / (std::exp(static_cast<double>(a) - static_cast<double>(b) * t) + 1.0);
    g_topf.XZWI[static_cast<size_t>(i - 1)] = (o.XMax - o.XMin) * t + o.XMin;
    if (o.normalise) {
      y = (y - low) / range;
      y = (o.YMax - o.YMin) * y + o.YMin;
    }
    if (y < o.y_threshold) y = o.YMin;
    g_topf.YZWI[static_cast<size_t>(i - 1)] = y;
  }
  return P;
}

bool TOPF_GENVARIANT(int32_t i, int32_t c, double date) {
  TOPFRecord* o = g_topf.TOPFCONT.GET(i);
  if (o == nullptr) return false;
  // Each parameter is limited on its own, so the steepness B + C sin(...) can still reach 200 in
  // size.
  const float A = clamp100(o->shape), B = clamp100(o->base), C = clamp100(o->amplitude), D = clamp100(o->phase);
  float value = B;
  bool write = true;
  if (o->periodic) {
    const double w = 2.0 * kPi / g_topf.N;
    value = static_cast<float>(B + C * std::sin(w * c - D));
    // last_written holds a step number, not a value, so the steepness of that step is computed
    // again.
    const float last = static_cast<float>(B + C * std::sin(w * o->last_written - D));
    // With R = 0.001 and a last value of 10, 10.02 makes a new variant and 10.005 does not. A last
    // value of 0 allows no ratio, so any difference counts.
    const bool changed = last == 0.0f ? value != last : std::fabs(value - last) / std::fabs(last) > g_topf.R;
    if (changed) o->last_written = c;
    write = c == 0 || changed;
  }
  if (!write) return true;
  float b = value;
  // A steepness near 0 would give a flat curve. The substitute takes its sign from the shape A,
  // not from the value itself.
  if (std::fabs(value) < 0.001f) b = A < 0.0f ? -0.001f : 0.001f;
  const int32_t n = TOPF_CURVE(*o, A, b);
  const int32_t v = FKT_GETNVARIANTS(o->target) + 1;
  if (v < 1) {
    message(MSG_TOPF_WRITE, kOptimisationModule, o->key.full());
    return false;
  }
  // The count is raised before the date and table of variant v are stored, and put back if the
  // table is refused.
  FKT_SETNVARIANTS(o->target, v);
  FKT_SETMMTT(o->target, v, date);
  if (!FKT_SETTABLE(o->target, v, n, g_topf.XZWI, g_topf.YZWI)) {
    FKT_SETNVARIANTS(o->target, v - 1);
    message(MSG_TOPF_WRITE, kOptimisationModule, o->key.full());
    return false;
  }
  return true;
}

bool TOPF_GENVARIANTS(int32_t i, int32_t dtsec) {
  TOPFRecord* o = g_topf.TOPFCONT.GET(i);
  if (o == nullptr) return false;
  if (o->periodic) o->last_written = 0;
  // Variants are appended, so the count must restart at 0; this also discards the variants an
  // earlier object made for the same function.
  FKT_SETNVARIANTS(o->target, 0);
  // Whole minutes only. The offset below is in hours: a step of 86400 s gives m = 1440, so step c
  // lies 24 c after the start.
  const int32_t m = dtsec / 60;
  const DATE_VALUE jan1 = DATE_JOIN(1990, 1, 1, 0, 0);
  const int32_t steps = o->periodic ? g_topf.N : 1;
  for (int32_t c = 0; c < steps; ++c) {
    const DATE_VALUE date = o->periodic ? jan1 + static_cast<double>(c) * m / 60.0 : jan1;
    if (!TOPF_GENVARIANT(i, c, date)) return false;
  }
  return true;
}

bool TOPF_READFKT(int32_t unit, std::string_view name, int32_t dtsec) {
  // Folding in the error flag means that a message from TOPF_READOPF also turns the result false.
  const auto finish = [&](bool ok) {
    unit_disconnect(unit);
    return ok && !g_topf.error;
  };
  // Tables of another size than 2..200 points cannot be generated.
  if (g_topf.P < 2 || g_topf.P > FKT_NSTZ_MAX) return finish(false);
  for (int32_t slot = 1; slot <= g_topf.TOPFCONT.capacity(); ++slot) {
    TOPFRecord* o = g_topf.TOPFCONT.GET(slot);
    if (o == nullptr || !o->active) continue;
    if (o->periodic) o->last_written = 0;
    if (o->kind != 1) continue;
    const char letter = letter_of(*o);
    if (letter != 'T' && letter != 'Z') continue;
    // TOPF_GENVARIANT divides by N. The remaining objects are still generated, though the final
    // result is false.
    if (o->periodic && g_topf.N < 1) {
      log_error(name, "CountStepsOperationPeriod");
      continue;
    }
    if (!TOPF_GENVARIANTS(slot, dtsec)) return finish(false);
    const std::string listing = std::string(trim_right_blanks(name)) + "." + o->key.str() + "." + o->fkey.str() + ".fkt";
    if (unit_connect(unit, listing, unit_request_write()) != UnitError::None ||
        !FKT_PRINT(unit, o->target, o->description)) {
      message(MSG_TOPF_WRITE, kOptimisationModule, o->key.full());
      return finish(false);
    }
    // The same unit serves the next object's listing, so it must be released here.
    unit_disconnect(unit);
  }
  return finish(true);
}

}  // namespace qx
