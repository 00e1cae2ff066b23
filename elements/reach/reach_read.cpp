// The reach file <System>.TRS: its layouts, the search of an element's
// record, the tables of channels and curves, every check with its numbered
// message, and the creation of the reach with its kind record.
#include <array>
#include <algorithm>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/fixed_fields.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "elements/reach/reach.h"
#include "network/run_context.h"

namespace qx {

namespace {

// Turns the records of the reach file into reaches. The first TRS_READ indexes the whole file into
// the shared reach state; each call then looks up its element's key there, parses the first line
// again and gathers the table rows that follow it. The checks run on the values in the file's
// units and collect their faults in a ReachReporter. Only a record without faults is converted to
// metres and m/m and handed to TRS_CREATE, which makes the reach record and then the record of its
// kind.
constexpr std::string_view TRS_TEXT = "TRS ";

// The layouts differ in their columns: only V20 has the loss fractions, V11 adds the base level to
// V10, and V12 adds the flood discharge as well.
enum class TrsLayout { V10,
                       V11,
                       V12,
                       V20 };

// Only the first three characters count, so "1.25" is read as 1.2. An unknown or empty version
// falls back to the oldest layout.
TrsLayout reach_layout_of(std::string_view version) {
  const std::string_view v = version.substr(0, std::min<size_t>(version.size(), 3));
  if (v == "2.0" || v == "1.3") return TrsLayout::V20;
  if (v == "1.2") return TrsLayout::V12;
  if (v == "1.1") return TrsLayout::V11;
  return TrsLayout::V10;
}

// The first line of a record.
struct TrsFirstLine {
  FixedText<4> tag;
  int32_t kind = 0, T = 0;
  float L = 0.0f, loss_tfik = 0.0f, D = 0.0f, A = 0.0f, Js = 0.0f, kB = 0.0f, loss_tror = 0.0f;
  char mark = ' ';
  float level_a = 0.0f, bl = 0.0f, kl = 0.0f, br = 0.0f, kr = 0.0f, loss_tger = 0.0f, slope = 0.0f;
  float level_b = 0.0f, a1 = 0.0f, q1 = 0.0f, loss_tknl = 0.0f, MQ = 0.0f, zbase = 0.0f, floodq = 0.0f;
};

// Parses into a local record and copies it out only when every field has read, so a failed line
// leaves out untouched and gives the column and width of the fault, if asked for.
bool reach_parse_first(std::string_view line, TrsLayout layout, TrsFirstLine& out,
                       std::array<size_t, 2>* fault = nullptr) {
  TrsFirstLine r;
  FieldReader f{line, FieldReader::Numbers::finite};
  r.tag = field_at(line, 4, 4);
  f.I(11, 3, r.kind);
  f.F(16, 6, r.L);
  f.I(23, 6, r.T);
  if (layout == TrsLayout::V20) {
    f.F(29, 5, r.loss_tfik);
    f.F(36, 5, r.D);
    f.F(41, 5, r.A);
    f.F(46, 5, r.Js);
    f.F(51, 5, r.kB);
    f.F(56, 5, r.loss_tror);
    f.A(64, r.mark);
    f.F(66, 6, r.level_a);
    f.F(72, 6, r.bl);
    f.F(78, 5, r.kl);
    f.F(84, 6, r.br);
    f.F(90, 5, r.kr);
    f.F(96, 5, r.loss_tger);
    f.F(101, 5, r.slope);
    f.F(109, 6, r.level_b);
    f.F(115, 6, r.a1);
    f.F(121, 6, r.q1);
    f.F(127, 5, r.loss_tknl);
    f.F(135, 6, r.MQ);
    f.F(144, 6, r.zbase);
    f.F(153, 6, r.floodq);
  } else {
    f.F(31, 5, r.D);
    f.F(36, 5, r.A);
    f.F(41, 5, r.Js);
    f.F(46, 5, r.kB);
    f.A(54, r.mark);
    f.F(56, 6, r.level_a);
    f.F(62, 6, r.bl);
    f.F(68, 5, r.kl);
    f.F(74, 6, r.br);
    f.F(80, 5, r.kr);
    f.F(86, 5, r.slope);
    f.F(94, 6, r.level_b);
    f.F(100, 6, r.a1);
    f.F(106, 6, r.q1);
    f.F(115, 6, r.MQ);
    if (layout != TrsLayout::V10) f.F(124, 6, r.zbase);
    if (layout == TrsLayout::V12) f.F(133, 6, r.floodq);
  }
  if (!f.ok()) {
    if (fault != nullptr) *fault = {f.fault_column(), f.fault_width()};
    return false;
  }
  out = r;
  return true;
}

// A continuation line: a channel row or a curve point.
struct TrsRowLine {
  char mark = ' ';
  float level = 0.0f, bl = 0.0f, kl = 0.0f, br = 0.0f, kr = 0.0f, a = 0.0f, q = 0.0f, loss = 0.0f;
};

// A row has its fields in the same columns as the first line of its kind. Older layouts have them
// further left, by 10 columns for a channel and 15 for a curve: the level moves from 66 to 56, or
// from 109 to 94.
bool reach_parse_row(std::string_view line, TrsLayout layout, int32_t kind, TrsRowLine& out) {
  TrsRowLine r;
  FieldReader f{line, FieldReader::Numbers::finite};
  const bool v20 = layout == TrsLayout::V20;
  if (kind == TRS_KIND_TGER) {
    const size_t a = v20 ? 0 : 10;
    f.A(64 - a, r.mark);
    f.F(66 - a, 6, r.level);
    f.F(72 - a, 6, r.bl);
    f.F(78 - a, 5, r.kl);
    f.F(84 - a, 6, r.br);
    f.F(90 - a, 5, r.kr);
    if (v20) f.F(97, 5, r.loss);
  } else {
    const size_t a = v20 ? 0 : 15;
    f.F(109 - a, 6, r.level);
    f.F(115 - a, 6, r.a);
    f.F(121 - a, 6, r.q);
    if (v20) f.F(127, 5, r.loss);
  }
  if (!f.ok()) return false;
  out = r;
  return true;
}

// Index and search must both pass their keys through here, else a key in lower case would not be
// found. Only the letters a to z change.
std::string reach_upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// Reads the reach file once: its layout, its lines and the first line
// readable as a record's first line of every tag.
void reach_build_index(int32_t unit, TrsFileIndex& ix) {
  ix = TrsFileIndex{};
  ix.built = true;
  Text512 version;
  int32_t status = 0;
  INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "1.0", version, status);
  ix.layout = std::string(version.view());
  const TrsLayout layout = reach_layout_of(ix.layout);
  // The bare file name, for messages: "data/Sys.TRS" becomes "Sys.TRS", with either kind of slash.
  if (const UnitInfo* u = unit_connection(unit)) {
    const size_t p = u->name.find_last_of("/\\");
    ix.name = p == std::string::npos ? u->name : u->name.substr(p + 1);
  } else {
    ix.name = ".TRS";
  }
  unit_rewind(unit);
  std::string_view line;
  while (unit_read_line_view(unit, line)) {
    // Every line is kept, comments too, so that a position in lines plus one is the line number in
    // the file and a record's rows can be read on from its first line.
    ix.lines.emplace_back(line);
    TrsFirstLine r;
    std::array<size_t, 2> fault{};
    if (!reach_parse_first(line, layout, r, &fault)) {
      // A data line of a key that does not read: kept to report it as such.
      const std::string key = reach_upper(text_at(line, 4, 4));
      // try_emplace keeps the first entry of a key, here and below, so a later duplicate changes
      // nothing. A comment, with a character in column 1, is not recorded as unreadable.
      if (char_at(line, 1) == ' ' && !key.empty())
        ix.unreadable.try_emplace(key, unreadable_field_text(line, ix.lines.size(), fault[0], fault[1]));
      continue;
    }
    const std::string key = reach_upper(r.tag.view());
    // The line has already been added, hence the minus one: the file's 12th line has index 11.
    // Continuation lines have a blank key and are left out.
    if (!key.empty()) ix.first_line.try_emplace(key, ix.lines.size() - 1);
  }
  unit_rewind(unit);
}

// The reader's messages about one record: each error marks the record.
struct ReachReporter {
  std::string tag;  // four characters
  bool error = false;
  // Reports and carries on; the caller looks at error once its checks are done, so one faulty
  // value does not hide the next.
  void E(int32_t n, int32_t ival, std::string_view text2 = TRS_TEXT) {
    MSG_ERROR(n, tag, text2, ival);
    error = true;
  }
  // The limits 0 and 1 themselves are allowed.
  void loss(float v) {
    if (v < 0.0f || v > 1.0f) E(MSG_TRS_LOSS_FRACTION, 1);
  }
  void strickler(float v, int32_t row) {
    if (v < 1.0f || v > 100.0f) E(MSG_TRS_STRICKLER, row);
  }
};

// Everything TRS_CREATE takes of one record.
struct TrsCreateInput {
  int32_t kind = 0;
  float L = 0.0f, MQ = 0.0f, zbase = 0.0f, floodq = 0.0f;
  int32_t T = 0, ntrans = 0;
  float loss_tfik = 0.0f, D = 0.0f, A = 0.0f, Js = 0.0f, kB = 0.0f, loss_tror = 0.0f, slope = 0.0f;
  int32_t nrows = 0;
  int32_t grwid = 0;
};

// The reach record comes first, then the kind's record, whose index becomes KINDIDX. An index of 0
// means that no kind record was made, and the result is then false.
bool TRS_CREATE(bool /*is_new*/, int32_t reach, int32_t element, const TrsCreateInput& in, TrsReadTables& t,
                const FixedText<4>& key) {
  ReachState& st = reach_state();
  TRS_RECORD* r = st.TRSCONT.CREATE(reach);
  if (r == nullptr) {
    st.error = MSG_ERROR(MSG_NO_MEMORY, TRS_TEXT, "    ", 0);
    return false;
  }
  ++st.NTRSREC;
  r->ELEMIDX = element;
  r->KENSYS = key.view();
  r->LENGTH = in.L;
  r->KIND = in.kind;
  r->QREF = in.MQ;
  r->ZBASE = in.zbase;
  r->FloodQBase = in.floodq;
  r->GRWID = in.grwid;
  // Stays 0 for a translation reach, whose creator is not given it to fill.
  float capacity = 0.0f;
  int32_t j = 0;
  switch (in.kind) {
    case TRS_KIND_TFIK:
      j = TRS_CREATE_TFIK(in.ntrans, in.T, in.loss_tfik);
      break;
    case TRS_KIND_TROR:
      j = TRS_CREATE_TROR(in.L, in.D, in.A, in.Js, in.kB, in.loss_tror, capacity, key.view());
      break;
    case TRS_KIND_TGER: {
      int32_t unit = st.test_unit;
      // The key goes to the test output ahead of the set-up that receives the same unit; a unit of
      // 0 or below gets no heading.
      if (unit > 0) {
        std::string l;
        ListWriter(l).item("KENNUNG: ").item(key.full());
        unit_write_line(unit, l);
      }
      j = TRS_KALMIL(in.L, in.slope, in.nrows, t.TMPH, t.TMPBR_L, t.TMPKST_L, t.TMPBR_R, t.TMPKST_R, t.VORL,
                     t.TMPGERLOSS, capacity, unit);
      break;
    }
    case TRS_KIND_TKNL:
      j = TRS_CREATE_TKNL(run_context().dtsec, in.L, in.nrows, t.TMPH, t.TMPA, t.TMPQ, t.TMPKNLLOSS, capacity);
      break;
    default:
      break;
  }
  r->KINDIDX = j;
  if (j == 0) return false;
  r->QCAP = capacity;
  return true;
}

}  // namespace

// False means that the record is missing, unreadable or faulty, or that its creation failed. A
// negative mean discharge only warns.
bool TRS_READ(const ElementReadArgs& args) {
  ReachState& st = reach_state();
  const int32_t unit = TRS_FILE_UNIT;
  if (!st.file.built) reach_build_index(unit, st.file);
  const TrsFileIndex& ix = st.file;
  const TrsLayout layout = reach_layout_of(ix.layout);
  // Whole minutes, to match the travel time: 900 s gives 15, while a step under 60 s gives 0,
  // which the division below must avoid.
  const int32_t dtmin = run_context().dtsec / 60;

  // The record.
  const auto found = ix.first_line.find(reach_upper(args.key.view()));
  if (found == ix.first_line.end()) {
    // A record that is there but does not read is reported as unreadable
    // (file, line, columns, reach); only a missing record is message 150.
    if (const auto bad = ix.unreadable.find(reach_upper(args.key.view())); bad != ix.unreadable.end())
      LOG_WRITE(std::string(LOG_SEPARATOR()) + ix.name + ": reach " +
                    std::string(trim_right_blanks(args.key.view())) + ": " + bad->second,
                LOG_KIND_ERROR());
    else
      MSG_ERROR(MSG_RECORD_NOT_FOUND, args.key.full(), TRS_TEXT, 0);
    return false;
  }
  TrsFirstLine f;
  // The result needs no test: only lines that parsed under this same layout are in first_line.
  reach_parse_first(ix.lines[found->second], layout, f);
  if (layout != TrsLayout::V20) f.loss_tfik = f.loss_tror = f.loss_tger = f.loss_tknl = 0.0f;
  ReachReporter rep{std::string(f.tag.full())};
  TrsReadTables t;  // every record starts from zeroed work tables
  std::array<char, TRS_NROWS_MAX> vorland{};
  vorland.fill(' ');

  // The table: row 1 from the first line, further rows from the lines after it.
  int32_t nrows = 0;
  if (f.kind == TRS_KIND_TGER || f.kind == TRS_KIND_TKNL) {
    const bool channel = f.kind == TRS_KIND_TGER;
    const float base = channel ? f.level_b : f.level_a;
    if (channel) {
      t.TMPBR_L[0] = f.bl;
      t.TMPKST_L[0] = f.kl;
      t.TMPBR_R[0] = f.br;
      t.TMPKST_R[0] = f.kr;
      t.TMPGERLOSS[0] = f.loss_tger;
      vorland[0] = f.mark;
    } else {
      t.TMPA[0] = f.a1;
      t.TMPQ[0] = f.q1;
      t.TMPKNLLOSS[0] = f.loss_tknl;
    }
    // i is the one-based number of the row to be filled next; row 1 came from the first line.
    int32_t i = 2;
    for (size_t k = found->second + 1; k < ix.lines.size(); ++k, ++i) {
      const std::string_view line = ix.lines[k];
      // A comment (a character other than a blank in column 1) is passed over.
      if (!line.empty() && line[0] != ' ') {
        // Cancels the loop's own increment, so a comment between two rows leaves no gap in the
        // table.
        --i;
        continue;
      }
      TrsRowLine row;
      if (!reach_parse_row(line, layout, f.kind, row)) break;
      const float h = row.level - base;
      const float sum = channel ? h + row.bl + row.br + row.kl + row.kr : h + row.a + row.q;
      // A key in columns 4 to 7 marks the first line of the next record and so ends this table.
      if (sum <= 0.0f || !trim_right_blanks(field_at(line, 4, 4)).empty() || i == TRS_NROWS_MAX) break;
      const size_t x = static_cast<size_t>(i - 1);
      t.TMPH[x] = h;
      if (channel) {
        t.TMPBR_L[x] = row.bl;
        t.TMPKST_L[x] = row.kl;
        t.TMPBR_R[x] = row.br;
        t.TMPKST_R[x] = row.kr;
        t.TMPGERLOSS[x] = row.loss;
        vorland[x] = row.mark;
      } else {
        t.TMPA[x] = row.a;
        t.TMPQ[x] = row.q;
        t.TMPKNLLOSS[x] = row.loss;
      }
    }
    // i stands one past the last stored row: after three continuation rows it is 5, and nrows is
    // 4.
    nrows = i - 1;
  }

  // Checks: every one is made, so that one call reports all faults.
  TrsCreateInput in;
  in.kind = f.kind;
  in.L = f.L;
  in.MQ = f.MQ;
  in.zbase = f.zbase;
  in.floodq = f.floodq;
  in.T = f.T;
  in.loss_tfik = f.loss_tfik;
  in.D = f.D;
  in.A = f.A;
  in.Js = f.Js;
  in.kB = f.kB;
  in.loss_tror = f.loss_tror;
  in.slope = f.slope;
  in.nrows = nrows;
  if (f.kind < 1 || f.kind > 4) rep.E(MSG_TRS_KIND, 0);
  // Kind 1 passes without a length.
  if (f.kind >= 2 && f.kind <= 4 && f.L <= 0.0f) rep.E(MSG_TRS_LENGTH, 0);
  // One-based access, so that loop counters agree with the row numbers in the messages. It returns
  // a reference, which the clamping below writes through; i must be at least 1.
  const auto at = [](auto& a, int32_t i) -> auto& { return a[static_cast<size_t>(i - 1)]; };
  switch (f.kind) {
    case TRS_KIND_TFIK:
      if (f.T < 0) rep.E(MSG_TRS_TRAVEL_TIME, 0);
      // A step of less than a minute (monthly steps) takes no whole steps.
      in.ntrans = f.T <= dtmin || dtmin < 1 ? 0 : f.T / dtmin;
      rep.loss(f.loss_tfik);
      break;
    case TRS_KIND_TROR:
      in.A = std::max(in.A, 0.0f);
      if (f.D <= 0.0f) rep.E(MSG_TRS_DIAMETER, 0);
      if (in.A > 0.0f && f.D < 0.0f) rep.E(MSG_TRS_NO_DIAMETER, 0);
      if (f.Js <= 0.0f) rep.E(MSG_TRS_SLOPE, 0);
      if (f.kB <= 0.0f) rep.E(MSG_TRS_ROUGHNESS, 0);
      rep.loss(f.loss_tror);
      break;
    case TRS_KIND_TGER: {
      if (f.slope <= 0.0f) rep.E(MSG_TRS_SLOPE, 0);
      // Faults found so far are set aside, so that the width and area checks further down depend
      // on the table's own faults alone: a channel with a bad slope still has its widths checked.
      const bool before = rep.error;
      rep.error = false;
      if (at(t.TMPBR_L, 1) < 0.0f) rep.E(MSG_TRS_GEOMETRY, 1);
      if (at(t.TMPBR_R, 1) < 0.0f) rep.E(MSG_TRS_GEOMETRY, 1);
      rep.strickler(at(t.TMPKST_L, 1), 1);
      rep.strickler(at(t.TMPKST_R, 1), 1);
      rep.loss(at(t.TMPGERLOSS, 1));
      for (int32_t i = 2; i <= nrows; ++i) {
        if (at(t.TMPH, i) < 0.0f) rep.E(MSG_TRS_GEOMETRY, i);
        if (at(t.TMPBR_L, i) < 0.0f) rep.E(MSG_TRS_GEOMETRY, i);
        if (at(t.TMPBR_R, i) < 0.0f) rep.E(MSG_TRS_GEOMETRY, i);
        rep.strickler(at(t.TMPKST_L, i), i);
        rep.strickler(at(t.TMPKST_R, i), i);
        // Levels must rise strictly; two equal ones are refused.
        if (at(t.TMPH, i) <= at(t.TMPH, i - 1)) rep.E(MSG_TRS_NOT_ASCENDING, i);
        rep.loss(at(t.TMPGERLOSS, i));
      }
      if (nrows < 2) rep.E(MSG_TOO_FEW_POINTS, 0);
      // Any mark other than a blank flags the row; the marks were preset to blanks, so a row
      // without one counts as 0.
      for (int32_t i = 1; i <= nrows; ++i) at(t.VORL, i) = at(vorland, i) != ' ' ? 1 : 0;
      if (nrows > TRS_CHANNEL_ROWS_MAX) {
        // The two rows the set-up adds would not fit the tables.
        LOG_WRITE(std::string(LOG_SEPARATOR()) + ix.name + ": reach " + std::string(trim_right_blanks(rep.tag)) +
                      ": the channel has " + std::to_string(nrows) + " surveyed rows, at most " +
                      std::to_string(TRS_CHANNEL_ROWS_MAX) + " fit its tables; the reach is not created",
                  LOG_KIND_ERROR());
        rep.error = true;
      }
      if (!rep.error) {
        // Floodplain widths below those of the floodplain row would give
        // negative floodplain areas; rows of equal total area, no slope.
        const int32_t R = reach_floodplain_row(nrows, t.VORL);
        bool widths = true;
        if (R > 0)
          for (int32_t i = R + 1; i <= nrows; ++i)
            if (at(t.TMPBR_L, i) < at(t.TMPBR_L, R) || at(t.TMPBR_R, i) < at(t.TMPBR_R, R)) {
              rep.E(MSG_TRS_GEOMETRY, i);
              widths = false;
            }
        // Areas are formed only from widths that passed, since narrower ones would make the
        // floodplain part negative.
        if (widths) {
          std::array<double, TRS_NROWS_MAX> area{};
          reach_channel_areas(nrows, t.TMPH, t.TMPBR_L, t.TMPBR_R, t.VORL, area);
          // Runs one row past the surveyed ones, to a row the set-up adds; the row limit tested
          // above keeps it inside the array.
          for (int32_t i = 2; i <= nrows + 1; ++i)
            if (!(at(area, i) > at(area, i - 1))) {
              // The added row is not in the file, so a fault there is reported at the last
              // surveyed row: with 5 rows, a fault at 6 names row 5.
              rep.E(MSG_TRS_GEOMETRY, std::min(i, nrows));
              break;
            }
        }
      }
      // Brings back the faults set aside before the table checks.
      rep.error = rep.error || before;
      break;
    }
    case TRS_KIND_TKNL:
      // A curve has to start at zero area and zero discharge; any other value is reported before
      // it is clamped.
      if (at(t.TMPA, 1) != 0.0f) rep.E(MSG_TRS_CURVE_START, 0, " A  ");
      if (at(t.TMPQ, 1) != 0.0f) rep.E(MSG_TRS_CURVE_START, 0, "QAB ");
      at(t.TMPA, 1) = std::max(at(t.TMPA, 1), 0.0f);
      at(t.TMPQ, 1) = std::max(at(t.TMPQ, 1), 0.0f);
      rep.loss(at(t.TMPKNLLOSS, 1));
      for (int32_t i = 2; i <= nrows; ++i) {
        // Negative values become 0 before they are compared. An area of -3 in row 2 turns into 0,
        // which does not rise above row 1 and is refused.
        at(t.TMPA, i) = std::max(at(t.TMPA, i), 0.0f);
        at(t.TMPQ, i) = std::max(at(t.TMPQ, i), 0.0f);
        if (at(t.TMPA, i) <= at(t.TMPA, i - 1)) rep.E(MSG_TRS_AREA_NOT_RISING, 0);
        // Discharge may stay level from one point to the next, but area may not.
        if (at(t.TMPQ, i) < at(t.TMPQ, i - 1)) rep.E(MSG_TRS_DISCHARGE_FALLING, 0);
        // The level is interpolated over the points and divided by.
        if (at(t.TMPH, i) <= at(t.TMPH, i - 1)) rep.E(MSG_TRS_NOT_ASCENDING, i);
        rep.loss(at(t.TMPKNLLOSS, i));
      }
      if (nrows < 2) rep.E(MSG_TOO_FEW_POINTS, 0);
      break;
    default:
      break;
  }
  // Every reach kind keeps its mean discharge at 0 or above: a translation
  // reach would otherwise release it for its travel time.
  if (f.kind >= 1 && f.kind <= 4 && f.MQ < 0.0f) {
    // Not counted as a fault: the reach is still created, with 0 in place of the negative value.
    // The caller's warning flag is optional.
    MSG_WARNING(WRN_TRS_MQ_NEGATIVE, rep.tag, TRS_TEXT, 0);
    in.MQ = 0.0f;
    if (args.warning) *args.warning = true;
  }
  // Nothing has been created up to here, so a refused record leaves no reach behind.
  if (rep.error) return false;

  // Units: mm to m, per mille to m/m.
  in.kB = in.kB / 1000.0f;
  in.Js = in.Js / 1000.0f;
  in.slope = in.slope / 1000.0f;

  // The groundwater storage behind outlet 2.
  std::string_view out2 = args.outflow_keys[1].full();
  // For a blank key the search finds nothing and returns the largest size_t; the minimum limits
  // the cut to the key's length and leaves it empty.
  out2.remove_prefix(std::min(out2.find_first_not_of(' '), out2.size()));
  out2 = trim_right_blanks(out2.substr(0, std::min<size_t>(out2.size(), 4)));
  // Only a key that begins with a capital G is looked up as groundwater; for others grwid stays 0.
  if (!out2.empty() && out2[0] == 'G') {
    const ElementKindOps& g = element_kind_table().grw;
    // FIND may be unset, in which case the reach gets no groundwater storage.
    in.grwid = g.FIND ? g.FIND(out2) : 0;
  }

  const bool created = TRS_CREATE(true, args.object_index, args.element_index, in, t, args.key);
  // An error flag set in the shared reach state makes the result false even where the record was
  // created.
  return created && !st.error;
}

}  // namespace qx
