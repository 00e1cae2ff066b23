// The hydrotope file <System>.EFL and the set-up of a catchment's
// hydrotopes: the counting pass, the settings line of a catchment, its block
// of hydrotope lines, the check of the area shares, the hydrotope flow
// network and the refused combinations of network, irrigation and
// aggregation.
//
// Layouts (1-based columns). Settings line (from "1.3" on, after
// [CALCOPTION] Start): key 4-7, then integers at 10, 17, 24, 31, 38, 45, 52
// (6 columns each) and a real at 59-64. Hydrotope line "1.3" (after [HRU]
// Start): key 4-7, slope % 11-14, share % 16-21, soil profile 23-26, land
// use 28-31, irrigation 33-36, value 38-41, method 46, channel 51, level
// 54-61, HRUID 62-67, downstream 68-73, external inflow 74-79, outlet 80-85,
// eight branches of 6 columns from 87. "1.2": the same up to the first
// branch. Other versions: key, slope, share, soil profile, land use, a real
// at 33-36 and a digit at 41. A "*" in column 1 marks a comment; a line
// that does not read in its layout is passed over.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "core/edit_descriptor.h"
#include "core/fixed_fields.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/soil/soil_types.h"

namespace qx {

namespace {

// Longer lines are cut here; the last field that is read, the eighth branch, ends at column 134.
constexpr size_t LINE_LEN = 512;

enum class Layout { v10,
                    v12,
                    v13 };

bool next_line(int32_t unit, std::string_view& line) {
  if (!unit_read_line_view(unit, line)) return false;
  if (line.size() > LINE_LEN) line = line.substr(0, LINE_LEN);
  return true;
}

bool is_comment(std::string_view line) { return !line.empty() && line[0] == '*'; }

// Takes the key from columns 4-7, padded to four characters and in capitals, so it can be compared
// directly with a result of key4.
std::string upper4(std::string_view line) {
  std::string k(field_at(line, 4, 4));
  k.resize(4, ' ');
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}

// Cuts or pads to four characters but leaves the case alone, so a key has to arrive in capitals to
// match one from upper4.
std::string key4(std::string_view key) {
  std::string k(key.substr(0, std::min<size_t>(key.size(), 4)));
  k.resize(4, ' ');
  return k;
}

// Texts compared blank-padded, in character order.
int text_compare(std::string_view a, std::string_view b) {
  // The shorter text counts as continued with blanks, so "1.2" equals "1.2  ". The order is by
  // character and not by number: "1.10" comes before "1.3" because '1' is less than '3'.
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// Reads the version once and keeps it in the shared state. Only that first call moves the unit,
// leaving it at its start; later calls do not touch the position.
const FixedText<5>& version(int32_t unit) {
  HydrotopeState& s = hydrotope_state();
  if (!s.version_read) {
    int32_t status = 0;
    s.VERSION = "1.0";
    INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "1.0", s.VERSION, status);
    unit_rewind(unit);
    s.version_read = true;
  }
  return s.VERSION;
}

// This and the helpers below look only at the stored text, so version(unit) must have run before
// any of them.
std::string_view version_trim() { return trim_right_blanks(hydrotope_state().VERSION.full()); }
std::string_view version3() { return hydrotope_state().VERSION.full().substr(0, 3); }
bool from_13() { return text_compare(version_trim(), "1.3") >= 0; }

// Both tests are on text: "1.2a" sorts below "1.3" and matches in its first three characters, so
// it counts as v12, while "1.0" falls through to v10.
Layout count_layout() {
  if (from_13()) return Layout::v13;
  return version3() == "1.2" ? Layout::v12 : Layout::v10;
}
Layout read_layout() {
  if (version3() == "1.3") return Layout::v13;
  return version3() == "1.2" ? Layout::v12 : Layout::v10;
}

// The value read is dropped; the call is made for the place where the search leaves the unit, from
// which the callers read on.
void position_at(int32_t unit, std::string_view section) {
  int32_t status = 0;
  INI_GET_INT(unit, "", section, "Start", 0, status);
}

// The start values stand for columns a layout lacks: a v10 line keeps outlet 1, HRUID 0 and no
// downstream number or branches.
struct HruLine {
  std::string key;
  float slope = 0, share = 0, fvalue8 = 0, zbottom = 0;
  int32_t ibod = 0, ilnz = 0, iirr = 0, method = 0, channel = 0, hruid = 0, idown = 0, iqzuext = 0, outlet = 1;
  std::array<int32_t, EFL_MAXUP> branch{};
};

bool parse_hru(std::string_view line, Layout layout, HruLine& r) {
  // Callers reuse one HruLine for the whole file, so it is reset first; otherwise values of the
  // previous line would show in fields this layout does not read.
  r = HruLine{};
  // Set before the numbers are tried, so the key is there even when the line fails to parse.
  r.key = upper4(line);
  if (!(real_at(line, 11, 4, r.slope) && real_at(line, 16, 6, r.share) && int_at(line, 23, 4, r.ibod) &&
        int_at(line, 28, 4, r.ilnz)))
    return false;
  if (layout == Layout::v10) return real_at(line, 33, 4, r.fvalue8) && int_at(line, 41, 1, r.method);
  if (!(int_at(line, 33, 4, r.iirr) && real_at(line, 38, 4, r.fvalue8) && int_at(line, 46, 1, r.method) &&
        int_at(line, 51, 1, r.channel) && real_at(line, 54, 8, r.zbottom) && int_at(line, 62, 6, r.hruid) &&
        int_at(line, 68, 6, r.idown) && int_at(line, 74, 6, r.iqzuext) && int_at(line, 80, 6, r.outlet)))
    return false;
  const int32_t nb = layout == Layout::v13 ? EFL_MAXUP : 1;
  // Branch columns are six wide from column 87, so the third one (j = 2) starts at 87 + 12 = 99.
  for (int32_t j = 0; j < nb; ++j)
    if (!int_at(line, 87 + 6 * static_cast<size_t>(j), 6, r.branch[static_cast<size_t>(j)])) return false;
  return true;
}

}  // namespace

// Counts the readable hydrotope lines of all sub-basins, without looking at keys, and leaves the
// unit at its start.
int32_t EFL_READHRU(int32_t unit) {
  version(unit);
  const Layout layout = count_layout();
  if (layout == Layout::v13) position_at(unit, "HRU");
  int32_t n = 0;
  std::string_view line;
  HruLine r;
  while (next_line(unit, line))
    if (parse_hru(line, layout, r) && !is_comment(line)) ++n;
  unit_rewind(unit);
  return n;
}

// Returns the slot of the new settings record, or 0 when there is none or when a file from version
// 1.3 on has no usable line for the key. Not every return rewinds the unit, so EFL_AGGREGATE does
// so after the call.
int32_t EFL_READSETTINGS(int32_t unit, std::string_view key) {
  HydrotopeState& s = hydrotope_state();
  version(unit);
  const int32_t slot = EFLSET_NEWID();
  if (slot < 1) return 0;
  EFLSET_RECORD* r = s.EFLSETCONT.CREATE(slot);
  if (!r) {
    s.EFL_STATUS = MSG_ERROR(MSG_NO_MEMORY, "EFL Settings", "    ", 0) ? -1 : 0;
    return 0;
  }
  r->KENSYS = key4(key);
  r->ISET = slot;
  // Older files have no settings line, so the record goes out with its default values and counts
  // as found.
  if (!from_13()) return slot;
  position_at(unit, "CALCOPTION");
  const std::string want = key4(key);
  struct SettingsLine {
    int32_t c3 = 0, c4 = 0, c5 = 0, c6 = 0, c7 = 0, c8 = 0, c9 = 0;
    float c10 = 0;
  };
  // Counts each attempt in lines_read and accepts a line only if all eight fields read and it is
  // no comment.
  const auto parse = [&s](std::string_view line, SettingsLine& v) {
    ++s.lines_read;
    return int_at(line, 10, 6, v.c3) && int_at(line, 17, 6, v.c4) && int_at(line, 24, 6, v.c5) &&
           int_at(line, 31, 6, v.c6) && int_at(line, 38, 6, v.c7) && int_at(line, 45, 6, v.c8) &&
           int_at(line, 52, 6, v.c9) && real_at(line, 59, 6, v.c10) && !is_comment(line);
  };
  std::string_view line;
  SettingsLine v;
  const uint64_t serial = unit_serial(unit);
  // One pass notes where each key's first readable line stands, and later catchments jump straight
  // to it. The index belongs to the unit's serial; a serial of 0 identifies nothing, so the pass
  // is then repeated on each call.
  if (s.settings_serial != serial || serial == 0) {
    s.settings_first.clear();
    // After a read the position is already past the line, hence the - 1. try_emplace keeps the
    // first line of a key and ignores later duplicates.
    while (next_line(unit, line))
      if (parse(line, v)) s.settings_first.try_emplace(upper4(line), unit_line_pos(unit) - 1);
    s.settings_serial = serial;
  }
  // The key's line, read again; without one the search ran to the end.
  const auto it = s.settings_first.find(want);
  unit_set_line_pos(unit, it != s.settings_first.end() ? it->second : unit_line_count(unit));
  // The line is parsed again because the index holds only its position, and v may still hold
  // values from another line.
  if (it == s.settings_first.end() || !next_line(unit, line) || !parse(line, v) || upper4(line) != want) return 0;
  if (v.c3 >= 1) r->LBRANCHES = true;
  // A value outside 0 to 8 leaves the record's own default, which then also limits NBRANCHES
  // below.
  if (v.c4 >= 0 && v.c4 <= 8) r->MAXBRANCHES = v.c4;
  if (r->LBRANCHES) r->NBRANCHES = std::min(r->MAXBRANCHES, 8);
  if (v.c5 > 0) r->LBRANCHFREE = true;
  // Values out of range are replaced without a message: here by 1, for LAYERMODE below by 0.
  r->SURFMODE = v.c6 >= 0 && v.c6 <= 2 ? v.c6 : 1;
  if (v.c7 > 0) r->LCHANNELINF = true;
  r->LAYERMODE = v.c8 >= 0 && v.c8 <= 4 ? v.c8 : 0;
  if (v.c9 > 0) r->LPTAWSET = true;
  r->PTAWSET = v.c10;
  unit_rewind(unit);
  return slot;
}

namespace {

// The hydrotope flow network of the catchment's hydrotopes (slots in line
// order): upstream lists, outlets, and the checks of the numbering.
void find_network(std::string_view key, const std::vector<int32_t>& ids, bool& error, bool& network) {
  const size_t n = ids.size();
  std::vector<EFL_RECORD*> h(n);
  // The pointers are used below without a null test, so each slot in ids must hold a built record.
  for (size_t k = 0; k < n; ++k) h[k] = EFL_GET(ids[k]);
  // Who carries which number, and who drains into which number.
  std::unordered_map<int32_t, int32_t> carriers;
  std::unordered_map<int32_t, std::vector<size_t>> draining;
  // Both tables are filled before the main loop, which sets IDOWN to 0 at outlets; the lists of
  // who drains where therefore rest on the numbers as read.
  for (size_t k = 0; k < n; ++k) {
    if (h[k]->HRUID > 0) ++carriers[h[k]->HRUID];
    if (h[k]->IDOWN > 0) draining[h[k]->IDOWN].push_back(k);
  }
  std::vector<size_t> outlets;
  for (size_t k = 0; k < n; ++k) {
    EFL_RECORD& u = *h[k];
    u.NUPSTREAM = 0;
    u.UPSTREAMHRU.fill(0);
    bool has_down = false;
    if (u.IDOWN > 0) {
      auto it = carriers.find(u.IDOWN);
      // A hydrotope does not count as its own receiver: with HRUID 4, IDOWN 4 and no other carrier
      // of 4, others is 1 - 1 = 0 and it becomes an outlet.
      const int32_t others = it == carriers.end() ? 0 : it->second - (u.HRUID == u.IDOWN ? 1 : 0);
      has_down = others > 0;
    }
    if (has_down) network = true;
    if (u.HRUID > 0)
      if (auto it = draining.find(u.HRUID); it != draining.end())
        for (size_t j : it->second) {
          if (j == k) continue;
          // Water has to run from lower to higher numbers: 3 draining into 7 is accepted, 7
          // draining into 3 is refused.
          if (u.HRUID < h[j]->HRUID) {
            error = MSG_ERROR(MSG_EFL_DOWNSTREAM_UP, key, "", h[j]->HRUID);
          } else if (u.NUPSTREAM < EFL_MAXUP) {
            // The upstream list holds slots, not HRUIDs, so its entries can go to EFL_GET
            // directly.
            u.UPSTREAMHRU[static_cast<size_t>(u.NUPSTREAM++)] = ids[j];
          } else {
            error = MSG_ERROR(MSG_EFL_PREDECESSORS, key, "", u.HRUID);
          }
        }
    // A downstream number that no other hydrotope carries is treated like none at all.
    if (!has_down) {
      u.IDOWN = 0;
      u.LOUTLET = true;
      outlets.push_back(k);
    }
  }
  // With no link between any two hydrotopes, each of them is an outlet, which is normal and must
  // not reach the check for several outlets.
  if (!network) return;
  const std::string k4(trim_right_blanks(key));
  for (size_t k : outlets)
    LOG_WRITE(" ---A HRU Flow-Network was detected at Element {" + k4 + "}. Outlet is at HRUID: " + k4 + "_" +
              std::to_string(h[k]->HRUID));
  // A network has to end in one outlet. A hydrotope left unconnected beside the network is an
  // outlet too and so leads to this error.
  if (outlets.size() >= 2) error = MSG_ERROR(MSG_EFL_OUTLETS, key, "", 0);
}

// Each test stands alone, so one run reports all refused combinations; a network with full
// aggregation gives two messages.
void check_combinations(std::string_view key, bool net, bool irr, bool& error) {
  const EflCalibration& c = hydrotope_state().cal;
  const auto refuse = [&](std::string_view what, std::string_view possible) {
    error = MSG_ERROR(MSG_EFL_COMBINATION, key, what, 0, possible);
  };
  if (net && irr) refuse("HRU-Flownetwork AND Irrigation", "either a HRU flownetwork or Irrigation.");
  if (net && c.EFL_AGGREGATEALL)
    refuse("HRU-Flownetwork AND Aggregate all HRUs", "either a HRU flownetwork or Aggregation.");
  if ((net || irr) && c.EFL_AGGREGATEALL)
    refuse("(HRU-Flownetwork OR Irrigation) AND Aggregate all HRUs",
           "Aggregation without HRU flownetwork and without Irrigation.");
  if ((net || irr) && c.EFL_KFTOLERANCE > 0.0f)
    refuse("(HRU-Flownetwork OR Irrigation) AND kf_Tolerance_Aggregation",
           "kf_Tolerance_Aggregation without HRU flownetwork and without Irrigation.");
  if ((net || irr) && c.EFL_LNZDELTAPROZ > 0.0)
    refuse("(HRU-Flownetwork OR Irrigation) AND Landuse_Aggregation",
           "Landuse_Aggregation without HRU flownetwork and without Irrigation.");
}

}  // namespace

// Only writes the log line; setting an error flag or code is left to the caller. The constant
// false lets a caller return the call itself.
bool EFL_BADINPUT(std::string_view key, size_t line, std::string_view what) {
  const HydrotopeState& s = hydrotope_state();
  LOG_WRITE("Hydrotope file " + s.sys.system + ".EFL, sub-basin " + std::string(trim_right_blanks(key)) + ", line " +
                std::to_string(line) + ": " + std::string(what),
            LOG_KIND_ERROR());
  return false;
}

// Reads the settings, then the catchment's block line by line, building each hydrotope at once,
// and afterwards checks shares, network and combinations. error and warning are not reset here, so
// they must come in as false: an error already set ends the work at the first accepted line.
bool EFL_AGGREGATE(int32_t unit, int32_t iezg, std::string_view key, int32_t switch_value, int32_t method,
                   float area_ha, float flow_length_m, bool& error, bool& warning, bool& network) {
  HydrotopeState& s = hydrotope_state();
  network = false;
  version(unit);
  const std::string want = key4(key);
  const int32_t iset = EFL_READSETTINGS(unit, key);
  unit_rewind(unit);
  // Missing settings do not stop the work yet; the first accepted line still has its IDs checked,
  // so those messages appear as well.
  if (iset == 0) error = MSG_ERROR(MSG_EFL_SETTINGS, key, "", 0);

  // The catchment's block.
  s.EFLID.clear();
  s.catchment_irrigated = false;
  const Layout layout = read_layout();
  std::string_view line;
  const uint64_t serial = unit_serial(unit);
  // Works like the settings index but notes lines without parsing them, so a key whose first line
  // is unreadable is still found and reported.
  if (s.hru_serial != serial || serial == 0) {
    if (layout == Layout::v13) position_at(unit, "HRU");
    s.hru_from = unit_line_pos(unit);
    s.hru_first.clear();
    while (next_line(unit, line)) {
      ++s.lines_read;
      s.hru_first.try_emplace(upper4(line), unit_line_pos(unit) - 1);
    }
    s.hru_serial = serial;
  }
  // The scan for the block starts at the first line of the key: the lines
  // before it are passed over by their key alone.
  const auto first = s.hru_first.find(want);
  unit_set_line_pos(unit, first != s.hru_first.end() ? first->second : unit_line_count(unit));
  int32_t accepted = 0;
  float sum = 0.0f;
  std::vector<size_t> line_of;  // file line of each hydrotope, for the messages
  HruLine r;
  // Rewinds the unit but does not take back hydrotopes already built.
  const auto fail = [&] {
    unit_rewind(unit);
    return false;
  };
  // Sets the flag and logs. The callers join it to fail() with a comma, so both run and the value
  // of fail() is returned.
  const auto bad_value = [&](std::string_view k, size_t l, std::string_view what, bool& flag) {
    flag = true;
    return EFL_BADINPUT(k, l, what);
  };
  while (next_line(unit, line)) {
    ++s.lines_read;
    const size_t line_no = unit_line_pos(unit);
    // Before the block, a line of another key is passed over whether it
    // parses or not: the key decides first.
    if (accepted == 0 && upper4(line) != want) continue;
    if (is_comment(line)) continue;
    if (!parse_hru(line, layout, r)) {
      // A hydrotope line of the sub-basin that does not read is reported
      // before anything is made of the lines that do.
      if (upper4(line) != want) continue;
      EFL_BADINPUT(key, line_no, "the hydrotope line cannot be read: \"" + std::string(trim_right_blanks(line)) + "\"");
      error = MSG_ERROR(MSG_EFL_SETTINGS, key, "", 0);
      return fail();
    }
    r.method = method;
    // The first line has to name the key; after it a blank key continues the block and another key
    // ends it. Lines keyed "A001", blank, "A002" give two hydrotopes for A001.
    if (accepted == 0) {
      if (r.key != want) continue;
    } else if (!is_blank_text(r.key) && r.key != want) {
      break;
    }
    ++accepted;
    // The three IDs are tested before the return, so a line with several unknown ones reports them
    // together. The number in the message is the line's place among the accepted ones.
    if (!BOD_EXISTS(r.ibod)) error = MSG_ERROR(MSG_EFL_SOIL_ID, key, "", accepted);
    if (!LNZ_EXISTS(r.ilnz)) error = MSG_ERROR(MSG_EFL_LANDUSE_ID, key, "", accepted);
    if (r.iirr > 0 && !IRR_EXISTS(r.iirr)) error = MSG_ERROR(MSG_EFL_IRRIGATION_ID, key, "", accepted);
    if (error) return fail();
    // Shares divide the catchment: a negative one is no area, a zero one
    // cannot carry irrigation (its sub-areas are shares of it).
    if (!(r.share >= 0.0f)) return bad_value(key, line_no, "the area share is negative", error), fail();
    // Follows the file even when irrigation is switched off in the system, so check_combinations
    // also refuses such a catchment.
    if (r.iirr > 0) s.catchment_irrigated = true;
    if (r.iirr > 0 && s.sys.irrigation && r.share == 0.0f)
      return bad_value(key, line_no, "an irrigated hydrotope has an area share of 0", error), fail();

    EflLine a;
    // Percent becomes a fraction, so 2.5 gives 0.025; the lower bound keeps the slope above zero.
    a.slope = std::max(r.slope / 100.0f, 0.00001f);
    sum += r.share;
    a.aefrac = r.share / 100.0f;
    a.hruid = std::max(r.hruid, 0);
    a.iqzuext = std::clamp(r.iqzuext, 0, 8);
    // Each line carries its own outlet and channel flags.
    a.outlet = r.outlet >= 1;
    a.channel = r.channel > 0;
    const int32_t j = EFL_NEWID();
    if (j < 1) {
      error = true;
      return fail();
    }
    // Tested before the slot is added, so the list never exceeds EFL_MAXHRU.
    if (static_cast<int32_t>(s.EFLID.size()) >= EFL_MAXHRU) {
      error = MSG_ERROR(MSG_EFL_TOO_MANY_HRU, key, "", EFL_MAXHRU);
      return fail();
    }
    s.EFLID.push_back(j);
    line_of.push_back(line_no);
    a.slot = j;
    a.iefl = j;
    a.iezg = iezg;
    a.iset = iset;
    a.area_ha = area_ha;
    a.flow_length_m = flow_length_m;
    a.profile_layers = switch_value >= 1;
    a.hrukind = method;
    a.fvalue8 = r.fvalue8;
    a.ibod = r.ibod;
    a.ilnz = r.ilnz;
    a.iirr = r.iirr;
    a.idown = r.idown;
    a.zbottom = r.zbottom;
    a.branch = r.branch;
    a.key = want;
    a.line = line_no;
    // EFL_BUILDHRU writes the status only on a failure, so an old value has to be cleared first.
    // Its -1 is odd and passes the test on bit 1 below.
    s.EFL_STATUS = 0;
    const int32_t rc = EFL_BUILDHRU(a);
    if (s.EFL_STATUS & 1) error = true;
    if (rc < 0 || error) return fail();
  }

  // The area shares.
  const float d = std::fabs(sum - 100.0f);
  if (d > 0.01f && d <= 5.0f) {
    // The sum in the loop equals AEFRAC / f: with shares adding to 98, f is 0.98 and a share of
    // 0.49 becomes 0.49 + 0.5 * 0.02 = 0.50.
    const double f = sum / 100.0f;
    for (int32_t id : s.EFLID)
      if (EFL_RECORD* h = EFL_GET(id))
        h->AEFRAC = static_cast<float>(h->AEFRAC + (h->AEFRAC / f) * (1.0 - f));
    warning = MSG_WARNING(WRN_EFL_AREA_CORRECTED, key, "", 0);
  } else if (d > 5.0f) {
    error = MSG_ERROR(MSG_EFL_AREA_NOT_100, key, "", 0);
  }
  // An empty block has a sum of 0, so the message about the area comes out before this one.
  if (accepted == 0) error = MSG_ERROR(MSG_EFL_NO_HRU, key, "", 0);
  if (error) return fail();

  // The catchment's range of slots.
  if (!s.EFLID.empty() && iezg >= 1 && iezg < static_cast<int32_t>(s.first_slot.size())) {
    // Stored as first slot and count; the readers walk that many consecutive slots and check IEZG
    // in each.
    s.first_slot[static_cast<size_t>(iezg)] = s.EFLID.front();
    s.slot_count[static_cast<size_t>(iezg)] = static_cast<int32_t>(s.EFLID.size());
  }

  if (text_compare(version3(), "1.1") > 0) {
    find_network(key, s.EFLID, error, network);
    // The surface flow divides by the area of every hydrotope of a network.
    if (network)
      for (size_t k = 0; k < s.EFLID.size(); ++k)
        if (const EFL_RECORD* h = EFL_GET(s.EFLID[k]); h && h->AEFRAC == 0.0f)
          return bad_value(key, line_of[k], "a hydrotope of a flow network has an area share of 0", error), fail();
    if (!error)
      for (int32_t id : s.EFLID) {
        // A copy for each hydrotope, so a change made by EFL_CROSSSECTION reaches neither the next
        // one nor the caller.
        bool net = network;
        if (!EFL_CROSSSECTION(id, net)) {
          error = true;
          return fail();
        }
      }
  }
  // Reached even after find_network has found errors, so these messages are added to its own.
  check_combinations(key, network, s.catchment_irrigated, error);
  unit_rewind(unit);
  return !error;
}

// An unknown catchment gets 0 and 0, which makes the loops of the callers run zero times.
void EFL_RANGE(int32_t iezg, int32_t& first, int32_t& count) {
  const HydrotopeState& s = hydrotope_state();
  first = count = 0;
  if (iezg < 1 || iezg >= static_cast<int32_t>(s.first_slot.size())) return;
  first = s.first_slot[static_cast<size_t>(iezg)];
  count = s.slot_count[static_cast<size_t>(iezg)];
}

// Chains the catchment's hydrotopes through IEFLVAL, each holding the slot of the next and the
// last one 0. If slots 5 to 7 are in range and 6 belongs elsewhere, 5 points to 7, first is 5,
// last is 7 and the result is 2.
int32_t EFL_LINKCATCHMENT(int32_t iezg, int32_t& first, int32_t& last) {
  first = last = 0;
  int32_t start = 0, n = 0, count = 0;
  EFL_RANGE(iezg, start, n);
  for (int32_t i = start; i < start + n; ++i) {
    EFL_RECORD* h = EFL_GET(i);
    if (!h || h->IEZG != iezg) continue;
    h->IEFLVAL = 0;
    if (first == 0) first = i;
    if (last > 0) EFL_GET(last)->IEFLVAL = i;
    last = i;
    ++count;
  }
  return count;
}

int32_t EFL_COUNTHRU(int32_t iezg) {
  int32_t start = 0, n = 0, count = 0;
  EFL_RANGE(iezg, start, n);
  for (int32_t i = start; i < start + n; ++i)
    if (const EFL_RECORD* h = EFL_GET(i); h && h->IEZG == iezg) ++count;
  return count;
}

// These arrays start at catchment 1 in element 0, unlike first_slot, which is indexed by iezg
// itself. Only the length of the first array is tested, so all seven must be equally long.
void EFL_RATIOS(int32_t iezg, float ae_ha, float nat, float int1, float int2, float bas1, float bas2,
                float bas2_fraction) {
  HydrotopeState& s = hydrotope_state();
  if (iezg < 1 || iezg > static_cast<int32_t>(s.EFL_EZG_AE_HA.size())) return;
  const size_t i = static_cast<size_t>(iezg - 1);
  s.EFL_EZG_AE_HA[i] = ae_ha;
  s.EFL_NAT_RATIO[i] = nat;
  s.EFL_INT1_RATIO[i] = int1;
  s.EFL_INT2_RATIO[i] = int2;
  s.EFL_BAS1_RATIO[i] = bas1;
  s.EFL_BAS2_RATIO[i] = bas2;
  s.EFL_BAS2_FRACTION[i] = bas2_fraction;
}

}  // namespace qx
