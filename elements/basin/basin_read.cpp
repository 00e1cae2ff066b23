// The basins file <System>.BEK and the basin container.
//
// A data line has a blank in column 1; any other character there makes the
// line a comment, which every search passes over. Per basin:
//
//   basin line      4-7 key, 11-13 mode (1 or 2), 17-24 capacity [1000 m3],
//                   26-28 number of release functions (0 to 2),
//                   41-50 start content [1000 m3]
//   storage curve   one line per point: 42-48 water level [mNN], 50-59
//                   volume as a fraction of the capacity (0 first, 1 last),
//                   61-68 area [ha]; the first line with a non-blank end
//                   mark in 35-38 ends the curve
//   release lines   one per function: 31-34 key of the element that
//                   receives the release (the element below outlet 1;
//                   blank: none), 37-39 control, 42-44 function code,
//                   48 and 50 the two switch letters of its table ("J"),
//                   52 code digit (0 to 6), 59-61 source (1 its own table
//                   of the functions file, 3 weir, 4 pipe outlet), 64-66
//                   the structure of sources 3 and 4
//
// The file is searched from its top for every basin and rewound afterwards.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/fixed_fields.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/basin/basin.h"
#include "elements/structures/structures.h"
#include "model/functions.h"
#include "model/storage_curves.h"
#include "network/run_context.h"

namespace qx {

namespace {

BasinState g_basin;

constexpr double BEK_TOL = 1e-6;

std::string basin_upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

bool basin_comment(std::string_view line) { return !line.empty() && line[0] != ' '; }

struct BasinLine {
  FixedText<4> key;
  int32_t mode = 0, nfun = 0;
  double capacity = 0.0, start = 0.0;  // [1000 m3]
};

bool basin_parse_line(std::string_view line, BasinLine& out, std::array<size_t, 2>* fault = nullptr) {
  BasinLine r;
  FieldReader f{line, FieldReader::Numbers::finite};
  r.key = field_at(line, 4, 4);
  f.I(11, 3, r.mode);
  f.F(17, 8, r.capacity);
  f.I(26, 3, r.nfun);
  f.F(41, 10, r.start);
  if (!f.ok()) {
    if (fault != nullptr) *fault = {f.fault_column(), f.fault_width()};
    return false;
  }
  out = r;
  return true;
}

struct CurvePoint {
  bool end = false;
  float level = 0.0f;
  double volume = 0.0, area = 0.0;
};

bool basin_parse_point(std::string_view line, CurvePoint& out) {
  CurvePoint p;
  FieldReader f{line, FieldReader::Numbers::finite};
  p.end = !trim_right_blanks(field_at(line, 35, 4)).empty();
  f.F(42, 7, p.level);
  f.F(50, 10, p.volume);
  f.F(61, 8, p.area);
  if (!f.ok()) return false;
  out = p;
  return true;
}

struct FunctionLine {
  FixedText<4> target;
  int32_t control = 0, digit = 0, source = 0, structure = 0;
  FixedText<3> code;
  bool letter1 = false, letter2 = false;
};

bool basin_parse_function(std::string_view line, FunctionLine& out) {
  FunctionLine r;
  FieldReader f{line, FieldReader::Numbers::finite};
  r.target = basin_upper(field_at(line, 31, 4));
  f.I(37, 3, r.control);
  r.code = basin_upper(field_at(line, 42, 3));
  const char a = char_at(line, 48), b = char_at(line, 50);
  r.letter1 = a == 'J' || a == 'j';
  r.letter2 = b == 'J' || b == 'j';
  f.I(52, 1, r.digit);
  f.I(59, 3, r.source);
  f.I(64, 3, r.structure);
  if (!f.ok()) return false;
  out = r;
  return true;
}

// The next line that is not a comment; false at the end of the file.
bool next_data_line(int32_t unit, std::string_view& line) {
  while (unit_read_line_view(unit, line)) {
    if (!basin_comment(line)) return true;
  }
  return false;
}

// What the reader found for one basin before its record is created.
struct BasinInput {
  double VOLMAX = 0.0, VOLSTART = 0.0;  // [m3]
  int32_t FKNLID = 0, NFUN = 0;
  std::array<int32_t, BEK_MAXFUN> IABSYS{}, SKALTYP{}, FKTTMPID{}, KTRID{}, HYAID{};
  std::array<FixedText<3>, BEK_MAXFUN> KENFUN{};
};

// The storage curve below the basin line: its checks and its definition.
// False after the message that stops the basin.
bool read_curve(int32_t unit, std::string_view key, BasinInput& in, bool& status, bool& warning) {
  std::array<float, BEK_MAXCURVE> wsp{};
  std::array<double, BEK_MAXCURVE> vol{}, area{};
  int32_t n = 0;
  std::string_view line;
  CurvePoint p;
  // Lines before the first point that reads are passed over.
  bool found = false;
  while (next_data_line(unit, line)) {
    if (basin_parse_point(line, p)) {
      found = true;
      break;
    }
  }
  if (!found) {
    status = MSG_ERROR(MSG_KTR_STRUCTURE, key, BEK_TEXT, 0);
    return false;
  }
  bool ended = false;
  while (true) {
    if (p.end) {
      ended = true;
      break;
    }
    if (n == BEK_MAXCURVE) {
      status = MSG_ERROR(MSG_BEK_TOO_MANY_POINTS, key, BEK_TEXT, BEK_MAXCURVE);
      return false;
    }
    wsp[static_cast<size_t>(n)] = p.level;
    vol[static_cast<size_t>(n)] = p.volume;
    area[static_cast<size_t>(n)] = p.area;
    ++n;
    if (!next_data_line(unit, line)) break;
    if (!basin_parse_point(line, p)) {
      ended = true;
      break;
    }
  }
  if (!ended) {
    status = MSG_ERROR(MSG_KTR_STRUCTURE, key, BEK_TEXT, 0);
    return false;
  }
  if (n < 2) {
    status = MSG_ERROR(MSG_BEK_CURVE_POINTS, key, "Vol ", 0);
    return false;
  }
  if (vol[0] != 0.0) {
    vol[0] = 0.0;
    warning = MSG_WARNING(WRN_BEK_FIRST_VOLUME, key, "Volume ", 0) || warning;
  }
  if (area[0] != 0.0) {
    area[0] = 0.0;
    warning = MSG_WARNING(WRN_BEK_FIRST_AREA, key, "Surface", 0) || warning;
  }
  for (int32_t j = 1; j < n; ++j) {
    const size_t k = static_cast<size_t>(j);
    if (!(vol[k] > vol[k - 1]) || !(wsp[k] > wsp[k - 1])) {
      status = MSG_ERROR(MSG_BEK_CURVE_NOT_ASCENDING, key, "Vol ", 0);
      return false;
    }
  }
  if (std::fabs(vol[static_cast<size_t>(n - 1)] - 1.0) > BEK_TOL) {
    status = MSG_ERROR(MSG_BEK_CURVE_LAST_VOLUME, key, "Vol ", 0);
    return false;
  }
  const int32_t slot = FKNLTMP_CREATE();
  if (slot < 1 || !FKNLTMP_SET(slot, true, in.VOLMAX, n, wsp, vol, area)) {
    status = true;
    return false;
  }
  in.FKNLID = slot;
  return true;
}

// The release-function lines; false after the message that stops the basin.
bool read_functions(int32_t unit, std::string_view key, std::span<const FixedText<4>> outflow_keys, BasinInput& in,
                    bool& status) {
  const RunContext& c = run_context();
  for (int32_t j = 0; j < in.NFUN; ++j) {
    const size_t k = static_cast<size_t>(j);
    std::string_view line;
    FunctionLine f;
    if (!next_data_line(unit, line) || !basin_parse_function(line, f)) {
      status = MSG_ERROR(MSG_KTR_STRUCTURE, key, BEK_TEXT, 0);
      return false;
    }
    const std::string text = std::string(f.code.full()) + " ";
    const auto stop = [&](int32_t number, std::string_view t2, int32_t value = 0) {
      status = MSG_ERROR(number, key, t2, value);
      return false;
    };
    in.KENFUN[k] = f.code;
    in.KTRID[k] = f.control;
    in.SKALTYP[k] = f.source;
    if (f.source != BEK_SOURCE_TABLE && f.source != BEK_SOURCE_WEIR && f.source != BEK_SOURCE_PIPE)
      return stop(MSG_BEK_SOURCE, text);
    if (f.source == BEK_SOURCE_WEIR || f.source == BEK_SOURCE_PIPE) {
      if (!c.has_hya) return stop(MSG_SECTION_MISSING, "HYA ");
      const int32_t kind = f.source == BEK_SOURCE_WEIR ? HYA_KIND_WEIR : HYA_KIND_PIPE;
      if (f.structure < 1 || HYA_GETKIND(f.structure) != kind) return stop(MSG_BEK_STRUCTURE, f.code.full());
      in.HYAID[k] = f.structure;
    }
    if (f.control > 0 && !c.do_control) return stop(MSG_BEK_NO_CONTROLS, f.code.full());
    if (f.control < 0) in.KTRID[k] = 0;
    // The receiving element: blank for none, else the element below an outlet.
    if (!f.target.empty()) {
      int32_t outlet = 0;
      for (size_t o = 0; o < std::min<size_t>(outflow_keys.size(), BEK_MAXFUN); ++o)
        if (!outflow_keys[o].empty() && outflow_keys[o].view() == f.target.view()) outlet = static_cast<int32_t>(o) + 1;
      if (outlet == 0) return stop(MSG_BEK_TARGET, text);
      in.IABSYS[k] = outlet;
    }
    if (f.digit > 6) return stop(MSG_BEK_FUNCTION_MODE, text);
    if (f.source == BEK_SOURCE_TABLE) {
      // The table of the functions file, its X a fraction of the capacity.
      const int32_t slot = FKTTMP_CREATE();
      if (slot < 1 || !FKTTMP_SET(slot, 0, 0, f.digit, true, in.VOLMAX, f.letter1, f.letter2, true, true, key,
                                  f.code.full())) {
        status = true;
        return false;
      }
      in.FKTTMPID[k] = slot;
    }
  }
  return true;
}

// The basin's records from its basin line on; false after the message.
bool read_basin(int32_t unit, std::string_view key, std::span<const FixedText<4>> outflow_keys, BasinInput& in,
                bool& status, bool& warning) {
  std::string_view line;
  BasinLine b;
  const std::string wanted(FixedText<4>(key).full());
  // The first line of the key that does not read: a record that is there
  // is reported as unreadable (file, line, columns, basin), not as missing.
  std::string unreadable;
  while (true) {
    if (!unit_read_line_view(unit, line)) {
      if (!unreadable.empty()) {
        const UnitInfo* u = unit_connection(unit);
        std::string name = u != nullptr ? u->name : std::string(".BEK");
        if (const size_t p = name.find_last_of("/\\"); p != std::string::npos) name = name.substr(p + 1);
        LOG_WRITE(std::string(LOG_SEPARATOR()) + name + ": basin " + std::string(trim_right_blanks(key)) + ": " +
                      unreadable,
                  LOG_KIND_ERROR());
        status = true;
        return false;
      }
      status = MSG_ERROR(MSG_RECORD_NOT_FOUND, key, "    ", 0);
      return false;
    }
    if (basin_comment(line)) continue;
    std::array<size_t, 2> fault{};
    if (!basin_parse_line(line, b, &fault)) {
      if (unreadable.empty() && basin_upper(field_at(line, 4, 4)) == wanted)
        unreadable = unreadable_field_text(line, unit_line_pos(unit), fault[0], fault[1]);
      continue;
    }
    if (basin_upper(b.key.full()) == wanted) break;
  }
  if (b.mode != 1 && b.mode != 2) status = MSG_ERROR(MSG_BEK_MODE, key, "    ", 0);
  if (status) return false;
  if (b.capacity * 1000.0 <= BEK_TOL || b.start < 0.0) {
    status = MSG_ERROR(MSG_BEK_VOLUME, key, "    ", 0);
    return false;
  }
  if (b.nfun > BEK_MAXFUN) {
    status = MSG_ERROR(MSG_BEK_TOO_MANY_FUNCTIONS, key, "    ", BEK_MAXFUN);
    return false;
  }
  in.VOLMAX = b.capacity * 1000.0;
  in.VOLSTART = b.start * 1000.0;
  if (in.VOLSTART > in.VOLMAX) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Basin %.4s: the start content %.6g thousand m3 is above the capacity %.6g thousand m3; "
                  "the basin starts full",
                  FixedText<4>(key).full().data(), b.start, b.capacity);
    LOG_WRITE(trim_right_blanks(text), LOG_KIND_WARNING());
  }
  in.NFUN = std::max(b.nfun, 0);
  if (!read_curve(unit, key, in, status, warning)) return false;
  return read_functions(unit, key, outflow_keys, in, status);
}

}  // namespace

BasinState& basin_state() { return g_basin; }

void basin_reset() { g_basin = BasinState{}; }

bool BEK_ALLOCATE(int32_t n) {
  BasinState& s = g_basin;
  s.NBEKUSED = 0;
  s.NBEK = std::max(n, 0);
  if (!s.BEKCONT.ALLOCATE(s.NBEK, BEK_TEXT)) {
    s.NBEK = 0;
    return false;
  }
  return true;
}

int32_t BEK_NEWID() {
  const int32_t slot = g_basin.BEKCONT.NEWID();
  if (slot < 1) {
    MSG_ERROR(MSG_NO_MEMORY, BEK_TEXT, "    ", 0);
    return -1;
  }
  return slot;
}

int32_t BEK_FIND(std::string_view key) { return g_basin.BEKCONT.FIND(FixedText<4>(key).view()); }

BEK_RECORD* BEK_GETPTR(int32_t i) { return g_basin.BEKCONT.GET(i); }

bool BEK_CREATE(bool create, int32_t i, double VOLMAX, double VOLSTART, int32_t FKNLID, std::string_view KENSYS,
                int32_t NFUN) {
  BasinState& s = g_basin;
  BEK_RECORD* r = nullptr;
  if (create) {
    const bool fresh = s.BEKCONT.GET(i) == nullptr;
    r = s.BEKCONT.CREATE(i);
    if (r == nullptr) {
      MSG_ERROR(MSG_NO_MEMORY, BEK_TEXT, "    ", 0);
      return false;
    }
    if (fresh) ++s.NBEKUSED;
  } else {
    r = s.BEKCONT.GET(i);
    if (r == nullptr) return false;
  }
  r->KENSYS = KENSYS;
  r->NPRE = 1;
  r->VOLMAX = VOLMAX;
  r->VOLSTART = VOLSTART;
  r->FKNLID = FKNLID;
  r->NFUN = std::clamp(NFUN, 0, BEK_MAXFUN);
  r->QZU = 0.0;
  s.BEKCONT.set_key(i, r->KENSYS.view());
  return true;
}

bool BEK_READ(int32_t slot, std::string_view key, int32_t unit, std::span<const FixedText<4>> outflow_keys,
              bool& status, bool& warning) {
  BasinInput in;
  bool ok = read_basin(unit, key, outflow_keys, in, status, warning);
  unit_rewind(unit);
  if (!ok || status) return false;
  if (!BEK_CREATE(true, slot, in.VOLMAX, in.VOLSTART, in.FKNLID, key, in.NFUN)) {
    status = true;
    return false;
  }
  BEK_RECORD& r = *BEK_GETPTR(slot);
  for (size_t k = 0; k < BEK_MAXFUN; ++k) {
    r.IABSYS[k] = in.IABSYS[k];
    r.SKALTYP[k] = in.SKALTYP[k];
    r.FKTTMPID[k] = in.FKTTMPID[k];
    r.KTRID[k] = in.KTRID[k];
    r.HYAID[k] = in.HYAID[k];
    r.KENFUN[k] = in.KENFUN[k];
    r.VORZ[k] = -1;
  }
  return true;
}

void BEK_FREE() {
  BasinState& s = g_basin;
  s.BEKCONT.FREE();
  s.NBEK = s.NBEKUSED = 0;
}

}  // namespace qx
