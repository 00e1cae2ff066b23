// The reservoir file <System>.TAL: its layouts, the forward search of one
// reservoir's records (reservoir, counts, storage curve, limits, surface
// functions, release functions, dependent releases), the start-quality
// block, the release sequences of <System>.QAB, every check with its
// numbered message, and the creation of the records with their function
// references.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/fixed_fields.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "elements/reservoir/reservoir.h"
#include "model/functions.h"
#include "model/storage_curves.h"
#include "network/run_context.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// Turns the fixed-column text of one reservoir into records of the shared reservoir state.
// TAL_READ_ELEMENT fills a TalReadInput from the run context and calls TAL_READ, which runs the
// steps of a TalReader one after the other. The steps share one cursor, file.pos, that moves
// forward through the file, so the sections must stand in the order in which they are read.
// Earlier steps leave what later ones need: the counts, the capacity, the curve's number, the new
// numbers of the limits and the codes of the releases. Faults raise a flag owned by the caller,
// and the loops test it before they create a record.
constexpr std::string_view TAL_TEXT = "TAL ";
constexpr size_t NPOS = static_cast<size_t>(-1);

std::string tal_upper(std::string_view s) {
  std::string u;
  STR_UPPER(s, u);
  return u;
}

bool is_yes(char c) { return c == 'J' || c == 'j'; }

// The layout of a version text: 11..18 for "1.1".."1.8", 0 the basic one.
int32_t tal_layout_of(std::string_view version) {
  // Only the first three characters decide: "1.45" gives 14, while "1.9", "2.0" and "0" give 0 and
  // are read with the basic fields alone.
  const std::string_view v = version.substr(0, std::min<size_t>(version.size(), 3));
  if (v.size() == 3 && v[0] == '1' && v[1] == '.' && v[2] >= '1' && v[2] <= '8') return 10 + (v[2] - '0');
  return 0;
}

// The fallback serves for a unit without a connection. Otherwise the directory is cut off after
// the last slash or backslash, whichever comes later, since the name is only meant for log lines.
std::string file_name_of(int32_t unit, std::string_view fallback) {
  if (const UnitInfo* u = unit_connection(unit)) {
    const size_t p = u->name.find_last_of("/\\");
    return p == std::string::npos ? u->name : u->name.substr(p + 1);
  }
  return std::string(fallback);
}

// The lines of a unit, read by index from a line on.
struct TalLines {
  int32_t unit = 0;
  size_t count = 0;
  size_t pos = 0;
  std::string_view line(size_t i) const { return unit_line(unit, i); }
  // The next line from pos for which `take` holds; pos then stands after
  // it. NPOS (pos at the end) when none.
  template <class F>
  size_t next(F&& take) {
    // The cursor moves before the line is tested, so a refused line is consumed too and no later
    // search sees it again.
    while (pos < count) {
      const size_t i = pos++;
      if (take(line(i))) return i;
    }
    return NPOS;
  }
};

// Columns count from 1 throughout, here as in the field readers. A blank first column makes a data
// line; other lines are comments to the searches.
bool data_line(std::string_view l) { return char_at(l, 1) == ' '; }

// --- Records ------------------------------------------------------------------

struct TalMainRecord {
  // The volumes are in thousands: TAL_READ multiplies start and capacity by 1000. The field named
  // unused is not dropped, it is handed on as reference_level_columns.
  float start = 0.0f, capacity = 0.0f, unused = 0.0f, wspmin = 0.0f, wspmax = 0.0f;
  int32_t zrevolid = 0, isolver = 0;
  char solver = ' ', active = ' ';
};

// A caller that passes its own FieldReader can ask it afterwards for the column and width of the
// fault. Fields the layout does not have keep their defaults: layout 14 reads the levels and
// zrevolid but leaves solver, isolver and active untouched.
bool parse_main(std::string_view l, int32_t layout, TalMainRecord& r, FieldReader* fields = nullptr) {
  FieldReader own{l, FieldReader::Numbers::finite};
  FieldReader& f = fields != nullptr ? *fields : own;
  f.F(11, 10, r.start);
  f.F(24, 10, r.capacity);
  f.F(37, 3, r.unused);
  if (layout >= 12) {
    f.F(43, 8, r.wspmin);
    f.F(54, 8, r.wspmax);
  }
  if (layout >= 11) f.I(101, 14, r.zrevolid);
  if (layout >= 15) f.A(116, r.solver);
  if (layout >= 16) f.I(118, 1, r.isolver);
  if (layout >= 17) f.A(120, r.active);
  return f.ok();
}

struct TalCountRecord {
  int32_t nobfkt = 0, nabgfkt = 0, ngrz = 0, nabh = 0, unused1 = 0, unused2 = 0;
};

bool parse_count(std::string_view l, TalCountRecord& r) {
  FieldReader f{l, FieldReader::Numbers::finite};
  f.I(42, 3, r.nobfkt);
  f.I(47, 3, r.nabgfkt);
  f.I(52, 3, r.ngrz);
  f.I(57, 3, r.nabh);
  f.I(78, 6, r.unused1);
  f.I(85, 5, r.unused2);
  return f.ok();
}

// A point belongs to the curve only while its mark is blank. The volume is a fraction of the
// capacity, 0 at the first point and 1 at the last.
struct TalCurvePoint {
  FixedText<4> mark;
  float wsp = 0.0f;
  double vol = 0.0, area = 0.0;
};

bool parse_point(std::string_view l, TalCurvePoint& p) {
  FieldReader f{l, FieldReader::Numbers::finite};
  f.A(35, p.mark);
  f.F(42, 7, p.wsp);
  f.F(50, 10, p.vol);
  f.F(61, 8, p.area);
  return f.ok();
}

// Both id and pointer use the file's own numbering. read_limits translates them into record
// numbers, so neither may be used as an index.
struct TalLimitRecord {
  int32_t id = 0, pointer = 0, code_digit = 0;
  FixedText<3> code;
  float value = 0.0f;
  char l1 = ' ', l2 = ' ';
};

bool parse_limit(std::string_view l, TalLimitRecord& r) {
  FieldReader f{l, FieldReader::Numbers::finite};
  f.I(32, 3, r.id);
  f.A(36, r.code);
  f.F(42, 8, r.value);
  f.I(51, 3, r.pointer);
  f.A(58, r.l1);
  f.A(60, r.l2);
  f.I(62, 1, r.code_digit);
  return f.ok();
}

struct TalSurfaceRecord {
  FixedText<3> code;
  float fraction = 0.0f, amount = 0.0f;
  int32_t source = 0, jgg = 0, wgg = 0, tgg = 0, series = 0;
};

bool parse_surface(std::string_view l, int32_t layout, TalSurfaceRecord& r) {
  FieldReader f{l, FieldReader::Numbers::finite};
  f.A(42, r.code);
  // The other layouts leave the fraction at 0, and that value goes on to the function as FAKTOR.
  if (layout == 18) f.F(47, 10, r.fraction);
  f.I(59, 3, r.source);
  f.I(65, 3, r.jgg);
  f.I(69, 3, r.wgg);
  f.I(73, 3, r.tgg);
  f.F(78, 6, r.amount);
  f.I(86, 3, r.series);
  return f.ok();
}

// The source decides which other fields count: 0 takes a release sequence from the QAB unit, 1 the
// amount with its patterns, 2 an external series by number, and 3 to 5 a structure given by hya.
// The fields from mode to qtgg matter only when mode is not 0.
struct TalReleaseRecord {
  FixedText<4> target;
  FixedText<3> code;
  FixedText<16> date;
  int32_t ktr = 0, fktcode = 0, limit = 0, source = 0, hya = 0, jgg = 0, wgg = 0, tgg = 0, series = 0;
  int32_t mode = 0, unit = 0, nstep = 0, qjgg = 0, qwgg = 0, qtgg = 0;
  float amount = 0.0f, zfkt = 0.0f;
  char l1 = ' ', l2 = ' ', active = ' ';
};

bool parse_release(std::string_view l, int32_t layout, TalReleaseRecord& r) {
  FieldReader f{l, FieldReader::Numbers::finite};
  f.A(31, r.target);
  f.I(37, 3, r.ktr);
  f.A(42, r.code);
  f.A(48, r.l1);
  f.A(50, r.l2);
  f.I(52, 1, r.fktcode);
  f.I(54, 3, r.limit);
  f.A(58, r.active);
  f.I(59, 3, r.source);
  f.I(64, 3, r.hya);
  f.I(68, 3, r.jgg);
  f.I(71, 3, r.wgg);
  f.I(74, 3, r.tgg);
  f.F(78, 6, r.amount);
  f.I(86, 3, r.series);
  f.I(135, 3, r.mode);
  f.I(139, 3, r.unit);
  f.I(143, 6, r.nstep);
  f.A(150, r.date);
  f.I(167, 3, r.qjgg);
  f.I(171, 3, r.qwgg);
  f.I(175, 3, r.qtgg);
  // Only layouts 12 to 14 have this field; in the others it stays 0, and ZFKT with it.
  if (layout >= 12 && layout <= 14) f.F(180, 6, r.zfkt);
  return f.ok();
}

struct TalDependentRecord {
  FixedText<3> code;
  float amount = 0.0f, volume = 0.0f;
  int32_t jgg = 0, wgg = 0, tgg = 0, p1 = 0, p2 = 0, sw = 0;
  std::array<FixedText<3>, TAL_NIFUNABH> on{};
};

bool parse_dependent(std::string_view l, TalDependentRecord& r) {
  FieldReader f{l, FieldReader::Numbers::finite};
  f.A(11, r.code);
  f.F(18, 6, r.amount);
  f.I(25, 3, r.jgg);
  f.I(29, 3, r.wgg);
  f.I(33, 3, r.tgg);
  f.F(40, 10, r.volume);
  f.I(51, 3, r.p1);
  f.I(55, 3, r.p2);
  // The codes follow each other every four columns, the first at 61, the second at 65. A blank one
  // means no dependence at that position.
  for (size_t k = 0; k < r.on.size(); ++k) f.A(61 + 4 * k, r.on[k]);
  f.I(86, 3, r.sw);
  return f.ok();
}

// --- One reservoir ------------------------------------------------------------

// The reading of one reservoir: its flags, its file and its working lists.
struct TalReader {
  // The flags are references to the caller's variables, so a fault met in any step is visible to
  // TAL_READ at once. The input is held by reference as well and must outlive the reader.
  TalReader(const TalReadInput& i, bool& e, bool& w) : in(i), err(e), warn(w) {}
  const TalReadInput& in;
  bool& err;
  bool& warn;
  std::string key;  // four characters
  TalLines file;
  std::string file_name;
  int32_t layout = 0;
  double volmax = 0.0;
  int32_t fknlid = 0;
  TalCountRecord counts;
  // Both are indexed by a limit's position in the file: TMPGRZID holds the number the file gives
  // it, NEUGRZID the number of the record created for it, 0 as long as there is none.
  std::array<int32_t, TAL_NGRZ_MAX> TMPGRZID{}, NEUGRZID{};
  // Indexed by function number minus 1. Only the places of release functions are filled, since
  // dependent releases may name nothing else.
  std::array<FixedText<3>, TAL_NFUN_MAX> TMPKENFUN{};

  void E(int32_t n, std::string_view text2 = "    ", int32_t ival = 0) { err = MSG_ERROR(n, key, text2, ival); }
  void W(int32_t n, std::string_view text2 = "    ", int32_t ival = 0) {
    // The call stands before the old flag in the expression: the other way round, a flag that is
    // already set would suppress every later warning.
    warn = MSG_WARNING(n, key, text2, ival) || warn;
  }
  // For faults told in free text. It raises the same flag as E, so the reading stops at the same
  // tests.
  void log_error(std::string_view name, std::string_view what) {
    LOG_WRITE(std::string(name) + ": reservoir " + key + ": " + std::string(what), LOG_KIND_ERROR());
    err = true;
  }
  // The end of the file while a record of the reservoir is searched.
  void end_of_file() { E(MSG_KTR_STRUCTURE, TAL_TEXT); }

  // The next data line of a record kind that reads and passes `use`.
  template <class Rec, class Parse, class Use>
  bool next_record(Rec& out, Parse&& parse, Use&& use) {
    // Each line is parsed into a fresh record, so a line that fails halfway leaves nothing behind
    // in the next one, and out changes only on success. A line that does not read is passed over
    // in silence; what gets reported is the end of the file when no line fits.
    const size_t at = file.next([&](std::string_view l) {
      if (!data_line(l)) return false;
      Rec r;
      if (!parse(l, r) || !use(r)) return false;
      out = r;
      return true;
    });
    if (at == NPOS) {
      end_of_file();
      return false;
    }
    return true;
  }

  bool find_reservoir(TalMainRecord& rec);
  bool read_counts();
  bool read_curve();
  bool read_limits();
  bool read_surface_functions();
  bool read_release_functions();
  bool read_sequence(const FixedText<3>& code, std::vector<float>& values);
  bool read_dependent_releases();
};

std::string function_text(const FixedText<3>& code) { return std::string(code.full()) + " "; }

bool TalReader::find_reservoir(TalMainRecord& rec) {
  // The first data line of the reservoir from the current line on is its
  // main record; one that does not read is reported as unreadable, not taken
  // from a later line. Every reservoir looks for its own: the file's data
  // lines are indexed by key once, and only the key's first line is taken.
  ReservoirState& s = reservoir_state();
  // The index belongs to one serial of the unit and is built again when that changes. A serial of
  // 0 never counts as known, so the index is then rebuilt for every reservoir.
  const uint64_t serial = unit_serial(file.unit);
  if (s.tal_serial != serial || serial == 0) {
    s.tal_key_lines.clear();
    // The lines are added in rising order, which the binary search below depends on. Keys are
    // stored in capitals, as the reader's own key is, so the case used in the file does not
    // matter.
    for (size_t i = 0; i < file.count; ++i) {
      const std::string_view l = file.line(i);
      ++s.tal_lines_read;
      if (data_line(l)) s.tal_key_lines[tal_upper(text_at(l, 4, 4))].push_back(i);
    }
    s.tal_serial = serial;
  }
  size_t at = NPOS;
  if (const auto it = s.tal_key_lines.find(std::string(trim_right_blanks(key))); it != s.tal_key_lines.end()) {
    const auto p = std::lower_bound(it->second.begin(), it->second.end(), file.pos);
    if (p != it->second.end() && *p < file.count) {
      ++s.tal_lines_read;
      at = *p;
    }
  }
  // The cursor is left just behind the main record, so that read_counts does not meet the same
  // line again.
  file.pos = at == NPOS ? file.count : at + 1;
  if (at == NPOS) {
    E(MSG_RECORD_NOT_FOUND);
    return false;
  }
  const std::string_view line = file.line(at);
  FieldReader fields{line, FieldReader::Numbers::finite};
  // A record that is there but does not read is reported as unreadable
  // (file, line, columns, reservoir); only a missing record is message 150.
  if (!parse_main(line, layout, rec, &fields)) {
    log_error(file_name, unreadable_field_text(line, at + 1, fields.fault_column(), fields.fault_width()));
    return false;
  }
  // Layouts from 17 on allow a blank or a digit here. TAL_READ later subtracts '0' from this
  // character, so anything else must be refused now.
  if (layout >= 17 && rec.active != ' ' && (rec.active < '0' || rec.active > '9')) {
    log_error(file_name, unreadable_field_text(line, at + 1, 120, 1));
    return false;
  }
  return true;
}

bool TalReader::read_counts() {
  TalCountRecord c;
  // The count record carries the reservoir's key like the main record. Without this comparison the
  // counts of the next reservoir could be taken when this one has none.
  const size_t at = file.next([&](std::string_view l) {
    if (!data_line(l) || tal_upper(text_at(l, 4, 4)) != trim_right_blanks(key)) return false;
    return parse_count(l, c);
  });
  if (at == NPOS) {
    end_of_file();
    return false;
  }
  // A negative count is treated as none, so the loops over the counts and the sums below need no
  // test of their own.
  c.nobfkt = std::max(c.nobfkt, 0);
  c.nabgfkt = std::max(c.nabgfkt, 0);
  c.ngrz = std::max(c.ngrz, 0);
  c.nabh = std::max(c.nabh, 0);
  // The limits share the room for functions: the two kinds of functions and the limits are added
  // up here, besides the separate bounds below. These bounds also protect the fixed arrays indexed
  // by position later. The checks do not stop at the first fault, so one run reports them all.
  if (int64_t{c.nobfkt} + c.nabgfkt + c.ngrz > TAL_NFUN_MAX) E(MSG_TAL_TOO_MANY_FUNCTIONS, "    ", TAL_NFUN_MAX);
  if (c.nabgfkt > TAL_NFUN_MAX) E(MSG_TAL_TOO_MANY_RELEASES, "    ", TAL_NFUN_MAX);
  if (c.ngrz > TAL_NGRZ_MAX) E(MSG_TAL_TOO_MANY_LIMITS, "    ", TAL_NGRZ_MAX);
  if (c.nabh > TAL_NABH_MAX) E(MSG_TAL_TOO_MANY_DEPENDENT, "    ", TAL_NABH_MAX);
  if (c.nabgfkt == 0) E(MSG_TAL_NO_RELEASES);
  counts = c;
  return !err;
}

bool TalReader::read_curve() {
  // The first data line that reads as a point begins the curve; comments
  // within it are passed over.
  TalCurvePoint p;
  const size_t first = file.next([&](std::string_view l) { return data_line(l) && parse_point(l, p); });
  if (first == NPOS) {
    end_of_file();
    return false;
  }
  // The search has already stepped over the first point. The cursor goes back to it so that the
  // loop below reads all points in the same way.
  file.pos = first;
  std::vector<float> wsp;
  std::vector<double> vol, area;
  std::vector<size_t> at;  // each point's line (1-based)
  bool more = false;
  while (file.pos < file.count) {
    const std::string_view l = file.line(file.pos++);
    if (!data_line(l) && !l.empty()) continue;
    TalCurvePoint q;
    if (!parse_point(l, q) || !q.mark.view().empty()) break;
    // The test stands before the point is added, so a curve of exactly TAL_CURVE_MAX points is
    // accepted and only one more sets the flag.
    if (static_cast<int32_t>(wsp.size()) == TAL_CURVE_MAX) {
      more = true;
      break;
    }
    wsp.push_back(q.wsp);
    vol.push_back(q.vol);
    area.push_back(q.area);
    // The cursor has already moved on, so it equals the 1-based number of the line just read:
    // index 41 leaves it at 42, the number the log shows.
    at.push_back(file.pos);
  }
  if (more) {
    log_error(file_name, "the storage curve has more than " + std::to_string(TAL_CURVE_MAX) + " points");
    return false;
  }
  const int32_t n = static_cast<int32_t>(wsp.size());
  if (n < 2) E(MSG_TAL_CURVE_NODES, "Vol ");
  // A first point that is not at 0 is corrected with a warning and does not stop the reading. The
  // correction comes before the check for rising values, which then compares the second point with
  // 0.
  if (n >= 1 && vol[0] != 0.0) {
    vol[0] = 0.0;
    W(WRN_TAL_CURVE_FIRST_VOLUME, "Volume ");
  }
  if (n >= 1 && area[0] != 0.0) {
    area[0] = 0.0;
    W(WRN_TAL_CURVE_FIRST_AREA, "Surface");
  }
  for (int32_t j = 1; j < n; ++j) {
    const size_t k = static_cast<size_t>(j);
    // Volume and level must both rise strictly, so two equal points are refused as well; the area
    // is not compared. Only the first offending point is reported.
    if (vol[k] <= vol[k - 1] || wsp[k] <= wsp[k - 1]) {
      E(MSG_TAL_CURVE_NOT_ASCENDING, "Vol ");
      log_error(file_name,
                "line " + std::to_string(at[k]) + ": the point of the storage curve does not rise above the one before");
      break;
    }
  }
  // The tolerance absorbs rounding in the text: 0.9999999 differs by 1e-7 and passes, 0.999 does
  // not.
  if (n >= 1 && std::fabs(vol.back() - 1.0) > 1e-6) {
    E(MSG_TAL_CURVE_LAST_VOLUME, "Vol ");
    log_error(file_name, "line " + std::to_string(at.back()) +
                             ": the last point of the storage curve is not the capacity (volume fraction 1)");
  }
  // The curve's slot is requested only after all checks, so a faulty curve leaves no temporary one
  // behind.
  if (err) return false;
  const int32_t slot = FKNLTMP_CREATE();
  if (slot < 1 || !FKNLTMP_SET(slot, true, volmax, n, wsp, vol, area)) {
    err = true;
    return false;
  }
  // TAL_READ puts this number into the reservoir's record, and the surface functions refer to the
  // same curve.
  fknlid = slot;
  return true;
}

bool TalReader::read_limits() {
  ReservoirState& s = reservoir_state();
  // The record is used without a test for null: TAL_CREATE must have succeeded for in.ital before
  // this method runs.
  TAL_RECORD& t = *reservoir_state().TALCONT.GET(in.ital);
  // The first letter of the type list marks a limit with a table of its own, the second one that
  // points to another limit. A list that is too short falls back to G and Z.
  const std::vector<char>& types = s.KNG_GRZTYP;
  const char own_table = !types.empty() ? types[0] : 'G';
  const char pointer_table = types.size() >= 2 ? types[1] : 'Z';
  for (int32_t g = 0; g < counts.ngrz; ++g) {
    TalLimitRecord r;
    if (!next_record(r, parse_limit, [](const TalLimitRecord& x) { return !x.code.view().empty(); })) return false;
    r.code = tal_upper(r.code.full());
    const std::string text = function_text(r.code);
    TMPGRZID[static_cast<size_t>(g)] = r.id;
    bool bad = false;
    if (r.value < 0.0f) {
      W(WRN_TAL_MIN_NEGATIVE, text);
      r.value = std::fabs(r.value);
    }
    const char type = r.code.full()[0];
    if (type == own_table && r.pointer != 0) {
      E(MSG_TAL_POINTER_NOT_ALLOWED, text);
      bad = true;
    }
    if (type == pointer_table && r.pointer <= 0) {
      E(MSG_TAL_POINTER_REQUIRED, text);
      bad = true;
    }
    // A pointer names a limit of this reservoir read before this one; the
    // limit keeps that limit's identifier, so any numbering of the file
    // finds the table.
    int32_t named = 0;
    // Only limits read earlier are searched, so a limit can point neither to itself nor to a later
    // one. If the file's limit 10 became record 57, a pointer of 10 yields 57. When the file uses
    // a number twice, the later of the two is taken.
    if (r.pointer > 0 && !bad) {
      for (int32_t k = 0; k < g; ++k)
        if (TMPGRZID[static_cast<size_t>(k)] == r.pointer && NEUGRZID[static_cast<size_t>(k)] > 0)
          named = NEUGRZID[static_cast<size_t>(k)];
      if (named == 0) E(MSG_TAL_POINTER_INVALID, text);
    }
    // After a fault the loop goes on reading and checking the remaining limits, so that their
    // faults are reported too, but creates no further records.
    if (err) continue;
    const int32_t ref = FKTTMP_CREATE();
    if (ref < 1 || !FKTTMP_SET(ref, 0, 0, r.code_digit, true, volmax, is_yes(r.l1), is_yes(r.l2), true, true, key,
                               r.code.full())) {
      err = true;
      continue;
    }
    const int32_t slot = s.TGRZCONT.NEWID_CREATE();
    if (slot == 0) {
      err = true;
      continue;
    }
    TGRZ_RECORD& z = *s.TGRZCONT.GET(slot);
    z.GRZWERT = r.value;
    z.GRZMODE = 0;
    z.GRZNR = slot;
    z.FKTID = ref;
    // A limit without a pointer refers to itself, so this field holds a record number in either
    // case.
    z.ZEIGID = named > 0 ? named : slot;
    z.GRZCODE = r.code_digit;
    z.LFKTJN = {is_yes(r.l1), is_yes(r.l2)};
    z.CKNG = r.code.full();
    t.GRZID[static_cast<size_t>(g)] = slot;
    NEUGRZID[static_cast<size_t>(g)] = slot;
  }
  return !err;
}

bool TalReader::read_surface_functions() {
  for (int32_t j = 1; j <= counts.nobfkt; ++j) {
    TalSurfaceRecord r;
    if (!next_record(r, [this](std::string_view l, TalSurfaceRecord& x) { return parse_surface(l, layout, x); },
                     [](const TalSurfaceRecord& x) { return !x.code.view().empty(); }))
      return false;
    r.code = tal_upper(r.code.full());
    const std::string text = function_text(r.code);
    // Millimetres per day on one hectare to m3/s.
    if (r.source < 2) r.amount = static_cast<float>(r.amount * 100.0 * 100.0 / 86400000.0);
    // Both warnings must come before the amount is made positive further down, since the sign is
    // lost there.
    if (r.amount < 0.0f) W(WRN_TAL_MEAN_NEGATIVE, text);
    if (r.amount == 0.0f) W(WRN_TAL_MEAN_ZERO, text);
    if (r.source != 1 && r.source != 2) E(MSG_TAL_MEAN_OR_KEY, text);
    if (r.wgg > 0 && !in.has_wgg) E(MSG_SECTION_MISSING, "WGG ");
    if (r.jgg > 0 && !in.has_jgg) E(MSG_SECTION_MISSING, "JGG ");
    // A forecast run uses no external series here: the source becomes 1 and the series 0, so
    // neither the EXT section nor a file number is asked for.
    if (in.forecast_run) {
      r.source = 1;
      r.series = 0;
    } else {
      if (r.series > 0 && !in.has_ext) E(MSG_SECTION_MISSING, "EXT ");
      if (r.source == 2 && r.series < 1) E(MSG_TAL_FILE_NUMBER, text, r.series);
      if (r.source == 1) r.series = 0;
    }
    r.fraction = std::clamp(r.fraction, 0.0f, 1.0f);
    r.amount = std::fabs(r.amount);
    if (err) continue;
    const int32_t ref = FKTTMP_CREATE();
    // Tied to the reservoir's storage curve through fknlid and scaled by 1, whereas limits and
    // releases pass no curve and scale by the capacity.
    if (ref < 1 || !FKTTMP_SET(ref, 0, fknlid, 3, false, 1.0, true, false, true, true, key, r.code.full())) {
      err = true;
      continue;
    }
    TalFunctionInput f;
    f.active = true;
    f.j = j;
    f.code = r.code.full();
    f.FKTTYP = TAL_FKTTYP_SURFACE;
    f.SKALTYP = r.source;
    f.FKTID = ref;
    f.QM = r.amount;
    f.JGGID = r.jgg;
    f.WGGID = r.wgg;
    f.TGGID = r.tgg;
    f.ZRENR = r.series;
    f.FKTCODE = 3;
    f.FAKTOR = r.fraction;
    f.LFKTJN = {true, false};
    if (TAL_CREATE_FKT(in.ital, f) == 0) err = true;
  }
  return !err;
}

bool TalReader::read_sequence(const FixedText<3>& code, std::vector<float>& values) {
  values.clear();
  const std::string qab_name = file_name_of(in.unit_qab, ".QAB");
  if (!unit_is_connected(in.unit_qab)) {
    E(MSG_SECTION_MISSING, "QAB ");
    return false;
  }
  // The count is kept apart from the values because TAL_READQABFILE stops storing at TAL_NQAB_MAX
  // but goes on counting. The size of the list alone could not show that a sequence is too long.
  size_t n = 0;
  TAL_READQABFILE(in.unit_qab, key, code.view(), values, &n);
  const bool found = n > 0;
  // Without values the release would read beyond its sequence in every step.
  if (!found) {
    log_error(qab_name, "function " + std::string(code.full()) + " has no release sequence");
    return false;
  }
  if (n > static_cast<size_t>(TAL_NQAB_MAX)) {
    log_error(qab_name, "function " + std::string(code.full()) + " has more than " +
                            std::to_string(TAL_NQAB_MAX) + " values in its release sequence");
    return false;
  }
  return true;
}

}  // namespace

// Returns the number of values stored, while lines receives the number found, which may be larger.
// A unit that is not connected gives 0 for both. Key and code are matched as written, without a
// change of case. The unit is rewound before and after, so a caller cannot rely on its position.
int32_t TAL_READQABFILE(int32_t unit, std::string_view key, std::string_view code, std::vector<float>& values,
                        size_t* lines) {
  values.clear();
  if (lines != nullptr) *lines = 0;
  if (!unit_is_connected(unit)) return 0;
  unit_rewind(unit);
  TalLines q{unit, unit_line_count(unit), 0};
  struct QabLine {
    std::string_view key, code;
    int32_t unused = 0;
    float value = 0.0f;
  };
  ReservoirState& s = reservoir_state();
  const auto parse = [&s](std::string_view l, QabLine& x) {
    ++s.qab_lines_read;
    FieldReader f{l, FieldReader::Numbers::finite};
    x.key = text_at(l, 4, 4);
    x.code = text_at(l, 9, 3);
    f.I(15, 3, x.unused);
    // A value written wider than its field, as the missing value
    // -9999.999 is, runs on to the next blank.
    size_t last = 28;
    while (last < l.size() && char_at(l, last + 1) != ' ') ++last;
    // The width follows the text: a value within columns 21 to 28 gives 8, while -9999.999
    // starting in column 21 ends in 29 and gives 9. A fixed width of 8 would cut off its last
    // digit.
    f.F(21, last - 20, x.value);
    return f.ok();
  };
  // The line break between the parts cannot occur inside a line, so key "AB" with code "C" and key
  // "A" with code "BC" stay different entries.
  const auto index_key = [](std::string_view k, std::string_view c) {
    std::string t(k);
    t.push_back('\n');
    t.append(c);
    return t;
  };
  // Every reservoir looks its sequences up: the file is read once into the
  // first line of each key and code that reads, and each look-up starts there.
  // What a sequence's continuation lines give is kept from that reading too.
  const uint64_t serial = unit_serial(unit);
  // The comparison of the sizes keeps qab_lines in step with the unit: the loop further down
  // indexes it with line numbers below q.count.
  if (s.qab_serial != serial || serial == 0 || s.qab_lines.size() != q.count) {
    s.qab_first.clear();
    s.qab_lines.assign(q.count, ReservoirState::QabParsedLine{});
    for (size_t i = 0; i < q.count; ++i) {
      QabLine x;
      ReservoirState::QabParsedLine& p = s.qab_lines[i];
      // An empty line does not count as a comment and goes on to the parser. Comment lines are
      // passed over within a sequence, while unreadable ones end it.
      p.comment = !data_line(q.line(i)) && !q.line(i).empty();
      if (p.comment) continue;
      p.reads = parse(q.line(i), x);
      if (!p.reads) continue;
      // A continuation leaves key and code both blank; a line with either of them starts something
      // else.
      p.continues = x.key.empty() && x.code.empty();
      p.value = x.value;
      // An entry that exists is not replaced, so when a key and code occur twice the first
      // sequence in the file is the one used.
      s.qab_first.try_emplace(index_key(x.key, x.code), i);
    }
    s.qab_serial = serial;
  }
  const std::string_view k = trim_right_blanks(key), c = trim_right_blanks(code);
  QabLine first;
  size_t at = NPOS;
  if (const auto it = s.qab_first.find(index_key(k, c)); it != s.qab_first.end() && it->second < q.count) {
    // The line found is parsed again and compared with key and code. This also delivers the first
    // value, which the loop below does not add.
    if (parse(q.line(it->second), first) && first.key == k && first.code == c) {
      at = it->second;
      q.pos = at + 1;
    }
  }
  size_t n = 0;
  if (at != NPOS) {
    values.push_back(first.value);
    n = 1;
    while (q.pos < q.count) {
      const ReservoirState::QabParsedLine& x = s.qab_lines[q.pos++];
      if (x.comment) continue;
      if (!x.reads || !x.continues) break;
      // Counting goes on beyond the limit while storing stops. With two lines too many, values
      // holds TAL_NQAB_MAX entries and n is larger by 2, which read_sequence reports.
      if (++n <= static_cast<size_t>(TAL_NQAB_MAX)) values.push_back(x.value);
    }
  }
  unit_rewind(unit);
  if (lines != nullptr) *lines = n;
  return static_cast<int32_t>(values.size());
}

namespace {

// Each release goes through all its checks before the flag is tested, so its faults are reported
// together. Unlike the limits and surface functions, the first faulty release ends the reading.
// The limits must have been read before, because their file numbers are translated here.
bool TalReader::read_release_functions() {
  const int32_t nfun = counts.nobfkt + counts.nabgfkt;
  for (int32_t j = counts.nobfkt + 1; j <= nfun; ++j) {
    TalReleaseRecord r;
    if (!next_record(r, [this](std::string_view l, TalReleaseRecord& x) { return parse_release(l, layout, x); },
                     [](const TalReleaseRecord& x) { return !x.code.view().empty() && !x.target.view().empty(); }))
      return false;
    r.code = tal_upper(r.code.full());
    r.target = tal_upper(r.target.full());
    const std::string text = function_text(r.code);
    const std::string code3(r.code.full());
    // The values of a sequence are used as they stand: an amount of 1 leaves them unscaled, and
    // the function mode given in the file is replaced.
    if (r.source == 0) {
      r.amount = 1.0f;
      r.fktcode = 6;
    }
    // Stored for inactive releases as well, so that a dependent release can still name them.
    TMPKENFUN[static_cast<size_t>(j - 1)] = r.code.full();
    // Only N or n switches a release off; a blank, as in files that do not fill this column,
    // leaves it active.
    const bool active = r.active != 'N' && r.active != 'n';
    if (!active) {
      // A release that is switched off keeps its number and outlet but becomes a constant 0. Its
      // references are cleared, so missing sections or limits it names raise no fault.
      r.source = 1;
      r.amount = 0.0f;
      r.jgg = r.wgg = r.tgg = 0;
      r.hya = 0;
      r.ktr = 0;
      r.limit = 0;
    }
    if (r.amount < 0.0f) W(WRN_TAL_MEAN_NEGATIVE, text);
    // Translates the file's number into that of the limit's record: if the file's limit 2 became
    // record 58, IGRZ receives 58. A limit of 0 or below is not looked up.
    if (r.limit > 0) {
      int32_t named = 0;
      for (int32_t k = 0; k < counts.ngrz; ++k)
        if (TMPGRZID[static_cast<size_t>(k)] == r.limit) named = NEUGRZID[static_cast<size_t>(k)];
      // A reference that names no limit would index beyond the limits.
      if (named == 0)
        log_error(file_name, "function " + code3 + " names limit " + std::to_string(r.limit) +
                                 ", which the reservoir does not have");
      r.limit = named;
    }
    if (r.source >= 3 && r.source <= 5) {
      if (!in.has_hya) E(MSG_SECTION_MISSING, "HYA ");
      if (r.hya < 1) E(MSG_TAL_STRUCTURE_MISSING, code3);
    } else if (r.source == 1) {
      if (r.wgg > 0 && !in.has_wgg) E(MSG_SECTION_MISSING, "WGG ");
      if (r.jgg > 0 && !in.has_jgg) E(MSG_SECTION_MISSING, "JGG ");
      if (r.tgg > 0 && !in.has_tgg) E(MSG_SECTION_MISSING, "TGG ");
    } else if (r.source == 2) {
      if (r.series > 0 && !in.has_ext) E(MSG_SECTION_MISSING, "FIL ");
      if (r.series < 1) E(MSG_TAL_FILE_NUMBER, text, r.series);
    }
    if (r.ktr > 0 && !in.has_ktr) E(MSG_TAL_CONTROL_MISSING, code3);
    // Outlets are numbered 1 to 3 in the order of outflow_keys, so a target equal to the second
    // key gives 2. The 0 is kept for a target that matches none and is refused.
    int32_t outlet = 0;
    for (int32_t k = 0; k < 3; ++k)
      if (r.target == in.outflow_keys[static_cast<size_t>(k)].view()) outlet = k + 1;
    if (outlet == 0) E(MSG_TAL_TARGET_NOT_IN_NETWORK, text);
    if (r.fktcode > 6) E(MSG_KTR_FUNCTION_MODE, text);
    if (r.mode < 0 || r.mode > 3) E(MSG_TAL_SEQUENCE_MODE, text, r.mode);
    // With mode 0 the unit, the step count, the date and the sequence patterns are not checked, so
    // these columns may then be blank.
    if (r.mode != 0) {
      if (r.unit < 1 || r.unit > 6) E(MSG_TAL_SEQUENCE_UNIT, text, r.unit);
      if (r.nstep < 1) E(MSG_TAL_SEQUENCE_FACTOR, text);
      FixedText<17> intern;
      DATE_GER2INTERN(r.date.full(), intern);
      // A text that is no date: the log names the file, the line and the field.
      if (!DATE_CHECK(intern) || DATE_TEXT2R8(intern.full()) == DATE_ERROR_VALUE) {
        log_error(file_name, "line " + std::to_string(file.pos) + ": function " + code3 + ": the date \"" +
                                 std::string(trim_right_blanks(r.date.full())) + "\" cannot be read");
        E(MSG_TAL_SEQUENCE_DATE, text);
      }
      if (r.qjgg > 0 && !in.has_jgg) E(MSG_SECTION_MISSING, "JGG ");
      if (r.qwgg > 0 && !in.has_wgg) E(MSG_SECTION_MISSING, "WGG ");
      if (r.qtgg > 0 && !in.has_tgg) E(MSG_SECTION_MISSING, "TGG ");
    }
    r.amount = std::fabs(r.amount);
    if (r.source == 1) r.series = 0;
    std::vector<float> sequence;
    if (r.source == 0 && active) read_sequence(r.code, sequence);
    // A negative release value releases nothing (the step keeps releases at
    // 0 or above): say so, as for a negative amount.
    if (std::any_of(sequence.begin(), sequence.end(), [](float q) { return q < 0.0f; }))
      W(WRN_TAL_MEAN_NEGATIVE, text);
    if (err) return false;
    int32_t ref = 0;
    // Releases through a structure, sources 3 to 5, get no function of their own and keep the
    // reference 0.
    if (r.source < 3 || r.source > 5) {
      ref = FKTTMP_CREATE();
      if (ref < 1 || !FKTTMP_SET(ref, 0, 0, r.fktcode, true, volmax, is_yes(r.l1), is_yes(r.l2), true, true, key,
                                 r.code.full())) {
        err = true;
        return false;
      }
    }
    TalFunctionInput f;
    f.active = active;
    f.j = j;
    f.code = r.code.full();
    f.FKTTYP = TAL_FKTTYP_RELEASE;
    f.ZFKT = r.zfkt;
    f.SKALTYP = r.source;
    f.IABNR = outlet;
    f.IGRZ = r.limit;
    f.KTRID = r.ktr;
    f.HYAID = r.hya;
    f.FKTID = ref;
    f.QM = r.amount;
    f.JGGID = r.jgg;
    f.WGGID = r.wgg;
    f.TGGID = r.tgg;
    f.ZRENR = r.series;
    f.FKTCODE = r.fktcode;
    f.LFKTJN = {is_yes(r.l1), is_yes(r.l2)};
    f.QABMODE = r.mode;
    f.QABUNIT = r.unit;
    f.QABNSTEP = r.nstep;
    f.date = r.date.full();
    f.QABTGG = r.qtgg;
    f.QABWGG = r.qwgg;
    f.QABJGG = r.qjgg;
    f.sequence = sequence;
    if (TAL_CREATE_FKT(in.ital, f) == 0) {
      err = true;
      return false;
    }
  }
  return true;
}

// Runs last, since it finds releases by the codes that read_release_functions stored, and it
// writes into the record created by TAL_CREATE. Entries with faults do not end the loop, but once
// one is found no more are created.
bool TalReader::read_dependent_releases() {
  TAL_RECORD& t = *reservoir_state().TALCONT.GET(in.ital);
  const int32_t nfun = counts.nobfkt + counts.nabgfkt;
  // The number of the release function with a code, 0 when none has it.
  const auto release_number = [&](const FixedText<3>& code) {
    // Surface functions are left out by the start value, so a dependent release cannot refer to
    // one even if the codes are equal. The first match is returned.
    for (int32_t j = counts.nobfkt + 1; j <= nfun; ++j)
      if (TMPKENFUN[static_cast<size_t>(j - 1)] == code) return j;
    return 0;
  };
  std::array<int32_t, TAL_NABH_MAX> funnr{};
  std::array<std::array<int32_t, TAL_NIFUNABH>, TAL_NABH_MAX> depends{};
  for (int32_t a = 0; a < counts.nabh; ++a) {
    TalDependentRecord r;
    if (!next_record(r, parse_dependent, [](const TalDependentRecord& x) { return !x.code.view().empty(); }))
      return false;
    r.code = tal_upper(r.code.full());
    for (FixedText<3>& c : r.on) c = tal_upper(c.full());
    const std::string text = function_text(r.code);
    const int32_t own = release_number(r.code);
    if (own == 0) E(MSG_TAL_DEPENDENT_NAME, text);
    // The numbers keep the positions of their codes, so a blank code leaves a 0 in between; the
    // check of the order below passes over these.
    std::array<int32_t, TAL_NIFUNABH> on{};
    for (size_t k = 0; k < r.on.size(); ++k) {
      if (r.on[k].view().empty()) continue;
      on[k] = release_number(r.on[k]);
      if (on[k] == 0) E(MSG_TAL_DEPENDENT_NAME, text);
      if (r.on[k] == r.code) E(MSG_TAL_DEPENDENT_SELF, std::string(r.code.full()));
    }
    if (r.jgg > 0 && !in.has_jgg) E(MSG_SECTION_MISSING, "JGG ");
    if (r.wgg > 0 && !in.has_wgg) E(MSG_SECTION_MISSING, "WGG ");
    if (r.tgg > 0 && !in.has_tgg) E(MSG_SECTION_MISSING, "TGG ");
    if (r.p1 > 0 && !in.has_jgg) E(MSG_SECTION_MISSING, "JGG ");
    if (r.p2 > 0 && !in.has_wgg) E(MSG_SECTION_MISSING, "WGG ");
    if (r.amount < 0.0f) {
      W(WRN_TAL_DEPENDENT_NEGATIVE, text);
      r.amount = std::fabs(r.amount);
    }
    if (r.volume < 0.0f) {
      W(WRN_TAL_DEPENDENT_NEGATIVE, text);
      r.volume = std::fabs(r.volume);
    }
    // The file gives thousands, as for the capacity: 12.5 becomes 12500 and is compared with
    // volmax in the same unit.
    const double volume = static_cast<double>(r.volume) * 1000.0;
    if (volume > volmax) E(MSG_TAL_DEPENDENT_VOLUME, text);
    if (err) continue;
    const int32_t id = TAL_CREATE_ABH(own, r.amount, r.jgg, r.wgg, r.tgg, volume, r.p1, r.p2, r.sw > 0 ? 1 : 0,
                                      TAL_NIFUNABH, on);
    if (id == 0) {
      err = true;
      continue;
    }
    t.ABHID[static_cast<size_t>(a)] = id;
    funnr[static_cast<size_t>(a)] = own;
    depends[static_cast<size_t>(a)] = on;
  }
  if (err) return false;
  // A release may depend only on releases that are settled after it.
  for (int32_t a = 1; a < counts.nabh; ++a)
    for (int32_t b = 0; b < a; ++b)
      for (int32_t f : depends[static_cast<size_t>(a)])
        if (f != 0 && f == funnr[static_cast<size_t>(b)]) {
          // Reached when an entry names the release of an entry above it. With entries for
          // functions 4 and then 5, a 5 that depends on 4 is refused, while a 4 that depends on 5
          // is accepted, so the order in the file matters even without a closed circle.
          E(MSG_TAL_DEPENDENT_CIRCULAR);
          return false;
        }
  return true;
}

}  // namespace

// Fills the substances of a record that already exists and returns false when there is none. Lines
// of other reservoirs in the block are passed over; a blank line, the end mark or a line that does
// not read ends it.
bool TAL_READQUAL(int32_t dtsec, int32_t unit, int32_t ital, std::string_view key, double volstart) {
  TAL_RECORD* t = reservoir_state().TALCONT.GET(ital);
  if (t == nullptr) return false;
  const std::string k = tal_upper(trim_right_blanks(key));
  unit_rewind(unit);
  int32_t status = 0;
  // The value and the status are not used. The call is made for the position it leaves in the
  // unit, where the loop below starts.
  INI_GET_REAL(unit, "", "QUAL+" + k, "Start", 0.0f, status);
  TalLines file{unit, unit_line_count(unit), unit_line_pos(unit)};
  int32_t n = 0;
  bool ok = true;
  while (file.pos < file.count) {
    const std::string_view l = file.line(file.pos++);
    if (!l.empty() && l[0] == '*') continue;
    if (trim_right_blanks(l).empty() || l.substr(0, 9) == "[QUALEND]") break;
    FixedText<4> lkey, code;
    float conc = 0.0f;
    FieldReader f{l, FieldReader::Numbers::finite};
    f.A(4, lkey);
    f.A(11, code);
    f.F(18, 8, conc);
    if (!f.ok()) break;
    if (tal_upper(lkey.view()) != k) continue;
    // Tested before storing, so exactly TAL_NQUAL_MAX substances are accepted. One more for this
    // reservoir makes the result false, and those already stored remain.
    if (n == TAL_NQUAL_MAX) {
      LOG_WRITE(file_name_of(unit, ".TAL") + ": reservoir " + std::string(key) + ": more than " +
                    std::to_string(TAL_NQUAL_MAX) + " substances in the start quality",
                LOG_KIND_ERROR());
      ok = false;
      break;
    }
    const size_t at = static_cast<size_t>(n++);
    t->CQUAL[at] = code.full();
    t->R4CVOL[at] = conc;
    // With a concentration of 10, a volume of 500000 and a step of 3600 s this gives 10 * 0.001 *
    // 500000 / 3600, about 1.39. A step of 0 would divide by zero and gives 0 instead.
    t->R4FVOL[at] = dtsec > 0 ? static_cast<float>(conc * 0.001 * volstart / dtsec) : 0.0f;
  }
  t->NQUAL = n;
  unit_rewind(unit);
  return ok;
}

// The error flag must be false on entry: it is not reset here, and the steps return its state as
// their own result. The warning flag is only ever raised. On failure, records created up to that
// point are not released here.
bool TAL_READ(const TalReadInput& in, bool& error, bool& warning) {
  TalReader rd{in, error, warning};
  rd.key = tal_upper(in.key.full());
  rd.file.unit = in.unit;
  rd.file_name = file_name_of(in.unit, ".TAL");
  // Every way out rewinds the file.
  struct Rewind {
    int32_t unit;
    ~Rewind() { unit_rewind(unit); }
  } rewind{in.unit};

  unit_rewind(in.unit);
  Text512 version;
  int32_t status = 0;
  // A marker default tells a missing VERSION from one that is given.
  constexpr std::string_view missing = "?";
  INI_GET_STRING(in.unit, "", "SETTINGS", "VERSION", missing, version, status);
  // Without a version the text becomes "0", which selects the basic layout and also skips the
  // start quality at the end.
  const bool has_version = status == 0 && version.view() != missing;
  const std::string vtext = has_version ? version.str() : std::string("0");
  rd.layout = tal_layout_of(vtext);
  rd.file.count = unit_line_count(in.unit);
  // Without a VERSION the records are searched from the top of the file.
  rd.file.pos = has_version ? unit_line_pos(in.unit) : 0;

  TalMainRecord rec;
  if (!rd.find_reservoir(rec)) return false;
  const double volstart = static_cast<double>(rec.start) * 1000.0;
  const double volmax = static_cast<double>(rec.capacity) * 1000.0;
  // Zero is refused as well as negative values, since both volumes must reach 1e-6. The comparison
  // of the two volumes follows before the return, so both faults can be reported in one run.
  if (volstart < 1e-6 || volmax < 1e-6) rd.E(MSG_TAL_VOLUME_NEGATIVE);
  if (volmax < volstart) rd.E(MSG_TAL_START_ABOVE_MAX);
  if (error) return false;
  // Must be set before the curve is read, which passes it on as its scale; limits, releases and
  // the check of the dependent volumes use it too.
  rd.volmax = volmax;

  if (!rd.read_counts()) return false;
  if (!rd.read_curve()) return false;

  TalCreateInput c;
  // A blank counts as active, 1. The subtraction gives 0 to 9, because find_reservoir has refused
  // other characters for these layouts.
  c.active_digit = rd.layout >= 17 ? (rec.active == ' ' ? 1 : rec.active - '0') : 1;
  c.VOLMAX = volmax;
  c.VOLSTART = volstart;
  c.WSPMIN = rec.wspmin;
  c.WSPMAX = rec.wspmax;
  c.reference_level_columns = static_cast<int32_t>(rec.unused);
  c.ZREVOLID = rec.zrevolid;
  c.NFUN = rd.counts.nobfkt + rd.counts.nabgfkt;
  c.NGRZ = rd.counts.ngrz;
  c.NABH = rd.counts.nabh;
  c.FKNLID = rd.fknlid;
  c.LSOLVEJN = rec.solver == 'J' || rec.solver == 'j' || rec.solver == 'Y' || rec.solver == 'y';
  c.ISOLVER = static_cast<int16_t>(rec.isolver == 1 ? 1 : 0);
  // Stands between the curve, whose number it needs, and the steps below, which fetch the record
  // by in.ital and write into it.
  if (!TAL_CREATE(true, in.ital, in.ielem, c, rd.key)) {
    error = true;
    return false;
  }
  // The order is binding: releases look up the limits, and dependent releases look up the
  // releases. The first step that fails ends the chain.
  if (!rd.read_limits() || !rd.read_surface_functions() || !rd.read_release_functions() ||
      !rd.read_dependent_releases())
    return false;
  // Compared as text on the first three characters: "1.4" and "2.0" read the start quality, "1.3"
  // and "0" do not. This is separate from the layout, which is 0 for "2.0".
  if (vtext.substr(0, std::min<size_t>(vtext.size(), 3)) > "1.3" &&
      !TAL_READQUAL(in.dtsec, in.unit, in.ital, rd.key, volstart)) {
    error = true;
    return false;
  }
  return !error;
}

// Connects the kind table's reader to TAL_READ. The unit numbers are not set here, so they keep
// the defaults of TalReadInput.
bool TAL_READ_ELEMENT(const ElementReadArgs& args) {
  const RunContext& c = run_context();
  TalReadInput in;
  in.ital = args.object_index;
  in.ielem = args.element_index;
  in.key = args.key.full();
  in.dtsec = c.dtsec;
  in.has_jgg = c.has_jgg;
  in.has_wgg = c.has_wgg;
  in.has_tgg = c.has_tgg;
  in.has_ext = c.has_ext;
  in.has_ktr = c.do_control;
  in.has_hya = c.has_hya;
  in.forecast_run = c.forecast_run;
  in.outflow_keys = args.outflow_keys;
  // TAL_READ needs a flag to write to, so a local one takes the warnings when the caller passes
  // none; they are then not reported back.
  bool error = false, unused = false;
  return TAL_READ(in, error, args.warning != nullptr ? *args.warning : unused) && !error;
}

}  // namespace qx
