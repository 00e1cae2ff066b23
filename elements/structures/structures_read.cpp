// The structures file <System>.HYA: fixed-column structure lines with the
// continuation lines of pipe sections and curve points, the counting pass,
// the checks with their numbered messages and the storing of the records.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/fixed_fields.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/structures/structures.h"

namespace qx {

namespace {

constexpr std::string_view BLANK4 = "    ";
constexpr float HYA_PI = 3.14159265f;

// One pipe section as the file gives it.
struct HyaSectionIn {
  // Diameter and roughness are in millimetres here. HYA_READ_PIPE divides both by 1000, so a
  // diameter of 800 becomes 0.8 in the record.
  float inlet = 0.0f, length = 0.0f, diameter = 0.0f, area = 0.0f, perimeter = 0.0f, roughness = 0.0f, loss = 0.0f;
};
// One curve point as the file gives it.
struct HyaPointIn {
  // The share stays in percent through hya_check; HYA_READ turns it into a fraction just before
  // storing.
  float share = 0.0f, eta = 0.0f;  // [% of Qmax], [-]
};

// Everything a structure line holds.
struct HyaLine {
  // ktr is the control for the downstream level, and crest_ktr ends up in the weir record, where
  // it lowers the crest.
  int32_t id = 0, ktr = 0, kind = 0, type = 0, crest_ktr = 0;
  float crest = 0.0f, width = 0.0f, mu = 0.0f;
  // Section and point are both read from a structure line whatever its kind; the kind decides
  // later which of the two is used.
  HyaSectionIn section;
  float P = 0.0f, qmax = 0.0f, qmin = 0.0f, wspmin = 0.0f, c = 0.0f;
  HyaPointIn point;
};

// Structure lines and continuation lines share these columns, so both go through this one reader
// and a column change has to be made only here.
void hya_section_fields(FieldReader& f, HyaSectionIn& s) {
  f.F(51, 6, s.inlet);
  f.F(58, 6, s.length);
  f.F(65, 5, s.diameter);
  f.F(71, 5, s.area);
  f.F(77, 5, s.perimeter);
  f.F(83, 5, s.roughness);
  f.F(89, 5, s.loss);
}

void hya_point_fields(FieldReader& f, HyaPointIn& p) {
  f.F(129, 5, p.share);
  f.F(135, 5, p.eta);
}

// Reads into a local line and copies it to out only when every field was readable, so a failed
// call leaves the caller's line as it was.
bool hya_parse_line(std::string_view line, HyaLine& out) {
  HyaLine r;
  FieldReader f{line, FieldReader::Numbers::finite};
  f.I(4, 3, r.id);
  f.I(11, 3, r.ktr);
  f.I(17, 3, r.kind);
  f.I(23, 3, r.type);
  f.F(27, 7, r.crest);
  f.F(35, 5, r.width);
  f.F(41, 4, r.mu);
  f.I(47, 3, r.crest_ktr);
  hya_section_fields(f, r.section);
  f.F(96, 6, r.P);
  f.F(103, 5, r.qmax);
  f.F(109, 5, r.qmin);
  f.F(115, 7, r.wspmin);
  f.F(123, 5, r.c);
  hya_point_fields(f, r.point);
  // The reader is asked once after all fields, so a single unreadable column rejects the whole
  // line.
  if (!f.ok()) return false;
  out = r;
  return true;
}

// The columns the counting reads: comment mark, id, control, kind.
bool hya_parse_count(std::string_view line, int32_t& id, int32_t& kind) {
  // The control number is read only for its effect on f.ok(): a line with an unreadable control
  // column is not counted. The value itself is dropped.
  int32_t ktr = 0;
  id = kind = 0;
  FieldReader f{line};
  f.I(4, 3, id);
  f.I(11, 3, ktr);
  f.I(17, 3, kind);
  return f.ok();
}

bool hya_comment(std::string_view line) { return char_at(line, 1) == '*'; }

// Callers pass the index plus one, so the log counts lines from 1.
void hya_log_unreadable(size_t line_no, std::string_view what) {
  LOG_WRITE(structures_state().file_name + ": line " + std::to_string(line_no) + " cannot be read as " +
                std::string(what),
            LOG_KIND_ERROR());
}

// The checks of one structure; every failing check writes its message.
// True when all passed.
bool hya_check(const HyaLine& r, int32_t n, std::span<const HyaSectionIn> sections,
               std::span<const HyaPointIn> points) {
  bool bad = false;
  // MSG_ERROR stands before || bad on purpose. The other way round, the short circuit would
  // suppress every message after the first failing check.
  const auto E = [&](int32_t number) { bad = MSG_ERROR(number, BLANK4, BLANK4, r.id) || bad; };
  switch (r.kind) {
    case HYA_KIND_WEIR:
      if (r.type < 1 || r.type > 5) E(MSG_HYA_WEIR_TYPE);
      if (r.crest <= HYA_TOL) E(MSG_HYA_ELEVATION);
      if (r.width <= HYA_TOL) E(MSG_HYA_CREST_WIDTH);
      // The coefficient may be exactly 1 but must lie above the tolerance at the lower end.
      if (r.mu <= HYA_TOL || r.mu > 1.0f) E(MSG_HYA_COEFFICIENT);
      break;
    case HYA_KIND_PIPE:
      // Each section is checked by itself, so one structure can write the same message several
      // times, always with the structure's id.
      for (int32_t k = 0; k < n; ++k) {
        const HyaSectionIn& s = sections[static_cast<size_t>(k)];
        if (s.inlet <= HYA_TOL) E(MSG_HYA_ELEVATION);
        // A section needs a diameter, or area and perimeter together. Diameter 0 with area 0.5 and
        // perimeter 0 fails, because no hydraulic diameter can be formed from it.
        if (s.diameter <= HYA_TOL && (s.area <= HYA_TOL || s.perimeter <= HYA_TOL)) E(MSG_HYA_DIAMETER);
        if (s.loss <= 0.0f && s.length <= HYA_TOL) E(MSG_HYA_LOSS_LENGTH);
        // Roughness is asked for only where there is a length, since HYA_LAMBDA computes friction
        // for those sections alone and gives up when its logarithm argument falls below the
        // tolerance.
        if (s.length > HYA_TOL && s.roughness <= HYA_TOL) E(MSG_HYA_ROUGHNESS);
      }
      break;
    case HYA_KIND_POWER:
      if (r.P <= HYA_TOL) E(MSG_HYA_POWER);
      if (r.qmax <= HYA_TOL) E(MSG_HYA_CAPACITY);
      if (r.qmin < 0.0f) E(MSG_HYA_QMIN);
      for (int32_t k = 0; k < n; ++k) {
        const HyaPointIn& p = points[static_cast<size_t>(k)];
        // The limits are in percent, so this check has to run before HYA_READ divides the shares
        // by 100.
        if (p.share < 0.0f || p.share > 100.0f) E(MSG_HYA_SHARE_RANGE);
        if (p.eta < 0.0f || p.eta > 1.0f) E(MSG_HYA_EFFICIENCY);
        // The shares are the abscissa of the efficiency curve and must rise strictly: 50 followed
        // by 50 is rejected. Written as a negated comparison, the test also fails for a value that
        // is not a number.
        if (k > 0 && !(p.share > points[static_cast<size_t>(k - 1)].share)) E(MSG_HYA_NOT_ASCENDING);
      }
      break;
    default:
      E(MSG_HYA_KIND);
  }
  return !bad;
}

bool hya_no_memory() {
  // Returns false so that callers can hand the result straight on after the message.
  MSG_ERROR(MSG_NO_MEMORY, HYA_TEXT, BLANK4, 0);
  return false;
}

// Stores a checked structure with its kind record.
bool hya_store(const HyaLine& r, int32_t n, std::span<HyaSectionIn> sections, std::span<HyaPointIn> points) {
  // The general record comes first and gets the kind record's slot in POSITION at the end. Slot 0
  // means that a container could give no record.
  StructuresState& s = structures_state();
  const int32_t slot = s.HYACONT.NEWID_CREATE();
  if (slot == 0) return hya_no_memory();
  HYA_RECORD& h = *s.HYACONT.GET(slot);
  h.ID = r.id;
  h.KTRID = r.ktr;
  h.KIND = r.kind;
  // Stays 0 until the kind record has been filled.
  h.POSITION = 0;
  hya_index_add(r.id, slot);
  int32_t position = 0;
  switch (r.kind) {
    case HYA_KIND_WEIR: {
      position = s.HWERCONT.NEWID_CREATE();
      if (position == 0) return hya_no_memory();
      HWER_RECORD& w = *s.HWERCONT.GET(position);
      w.HYA_WEHRKANTE = r.crest;
      w.BREITE = r.width;
      w.MUE = r.mu;
      w.TYP = r.type;
      w.KTRID = r.crest_ktr;
      break;
    }
    case HYA_KIND_PIPE: {
      // Only a slot number is drawn here, unlike for the weir and the power plant, because
      // HYA_READ_PIPE creates the record in that slot itself.
      position = s.HRORCONT.NEWID();
      if (position == 0) return hya_no_memory();
      // HYA_READ_PIPE takes one span per quantity, so the sections are turned from rows into
      // columns. Entries beyond n stay 0.
      std::array<float, HYA_ARRAY> inlet{}, length{}, diameter{}, area{}, perimeter{}, roughness{}, loss{};
      for (int32_t k = 0; k < n; ++k) {
        const HyaSectionIn& x = sections[static_cast<size_t>(k)];
        const size_t i = static_cast<size_t>(k);
        inlet[i] = x.inlet;
        length[i] = x.length;
        diameter[i] = x.diameter;
        area[i] = x.area;
        perimeter[i] = x.perimeter;
        roughness[i] = x.roughness;
        loss[i] = x.loss;
      }
      // HYA_READ_PIPE has already written the message when it fails, so none is added here.
      if (!HYA_READ_PIPE(position, n, inlet, length, diameter, area, perimeter, roughness, loss)) return false;
      break;
    }
    case HYA_KIND_POWER: {
      position = s.HPOWCONT.NEWID_CREATE();
      if (position == 0) return hya_no_memory();
      HPOW_RECORD& p = *s.HPOWCONT.GET(position);
      p.P = r.P;
      p.QMAX = r.qmax;
      p.QMIN = r.qmin;
      p.WSPMIN = r.wspmin;
      p.C = r.c;
      p.N = n;
      for (int32_t k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(k);
        p.QETA[i] = points[i].share;
        // The check admits efficiencies from 0 to 1, but 0.1 is the least one stored: 0.02 becomes
        // 0.1. hya_turbine_discharge divides by the efficiency, and a value near zero would drive
        // the discharge up.
        p.ETA[i] = std::max(points[i].eta, 0.1f);
      }
      break;
    }
    default:
      return false;
  }
  h.POSITION = position;
  // Its values are all written now.
  hya_touch();
  return true;
}

}  // namespace

// Counts the lines with a nonzero id; continuation lines have id 0 and unreadable lines are passed
// over silently. A structure of unknown kind counts in the total but in none of the three kinds,
// so the total can exceed their sum. Only the first such id is reported.
int32_t HYA_COUNT(int32_t unit, int32_t& nwer, int32_t& nror, int32_t& npow, int32_t* unknown_kind_id) {
  nwer = nror = npow = 0;
  if (unknown_kind_id != nullptr) *unknown_kind_id = 0;
  int32_t total = 0;
  unit_rewind(unit);
  for (size_t i = 0, n = unit_line_count(unit); i < n; ++i) {
    const std::string_view line = unit_line(unit, i);
    int32_t id = 0, kind = 0;
    if (!hya_parse_count(line, id, kind) || hya_comment(line) || id == 0) continue;
    ++total;
    if (kind == HYA_KIND_WEIR) {
      ++nwer;
    } else if (kind == HYA_KIND_PIPE) {
      ++nror;
    } else if (kind == HYA_KIND_POWER) {
      ++npow;
    } else if (unknown_kind_id != nullptr && *unknown_kind_id == 0) {
      *unknown_kind_id = id;
    }
  }
  // HYA_READ starts at the unit's current line, so the unit is left at its beginning.
  unit_rewind(unit);
  return total;
}

// Reads and stores one structure after the other until the lines run out. The first unreadable
// line, failed check or failed store ends the reading with false and error set; structures stored
// before that remain. error is not cleared here, so the caller has to set it beforehand.
bool HYA_READ(int32_t unit, bool& error, bool& warning) {
  StructuresState& s = structures_state();
  if (const UnitInfo* u = unit_connection(unit)) {
    const size_t p = u->name.find_last_of("/\\");
    s.file_name = p == std::string::npos ? u->name : u->name.substr(p + 1);
  } else {
    s.file_name = ".HYA";
  }
  const size_t nlines = unit_line_count(unit);
  size_t i = unit_line_pos(unit);
  const auto fail = [&](size_t line_no, std::string_view what) {
    hya_log_unreadable(line_no, what);
    error = true;
    // Moves the unit to its end, whereas a failed check or store leaves it behind the lines
    // already taken.
    unit_set_line_pos(unit, nlines);
    return false;
  };
  std::array<HyaSectionIn, HYA_MAXSECT> sections{};
  std::array<HyaPointIn, HYA_MAXSECT> points{};
  for (;;) {
    // The next structure line.
    HyaLine r;
    bool found = false;
    // The loop still advances i after a hit, so i then points to the line behind the structure
    // line, where the continuation lines begin.
    for (; i < nlines && !found; ++i) {
      const std::string_view line = unit_line(unit, i);
      if (hya_comment(line)) continue;
      if (hya_parse_line(line, r)) {
        // A readable line with id 0 belongs to no structure at this point and is skipped.
        found = r.id != 0;
        continue;
      }
      // A line the counting took for a structure must be readable.
      int32_t id = 0, kind = 0;
      // Lines that hya_parse_count cannot read either, such as headings, are skipped. One it
      // accepts with an id was counted and would otherwise be missing without notice.
      if (hya_parse_count(line, id, kind) && id != 0) return fail(i + 1, "a hydraulic structure");
    }
    if (!found) {
      unit_set_line_pos(unit, nlines);
      return true;
    }
    // The structure line itself carries the first section or point, so n starts at 1. A weir keeps
    // this value.
    int32_t n = 1;
    sections[0] = r.section;
    points[0] = r.point;
    // The further sections or curve points.
    if (r.kind == HYA_KIND_PIPE || r.kind == HYA_KIND_POWER) {
      const bool pipe = r.kind == HYA_KIND_PIPE;
      int32_t continuation = 0;
      while (i < nlines) {
        const std::string_view line = unit_line(unit, i);
        if (hya_comment(line)) {
          ++i;
          continue;
        }
        int32_t id = 0;
        HyaSectionIn sect;
        HyaPointIn point;
        FieldReader f{line, FieldReader::Numbers::finite};
        f.I(4, 3, id);
        // Leaves i on this line, so that the outer loop reads it again as a structure. An
        // unreadable id does not stop here but falls through to the error below.
        if (f.ok() && id != 0) break;  // the next structure line
        if (pipe) {
          hya_section_fields(f, sect);
        } else {
          hya_point_fields(f, point);
        }
        if (!f.ok())
          return fail(i + 1, std::string(pipe ? "a section" : "a curve point") + " of hydraulic structure " +
                                 std::to_string(r.id));
        // The line is consumed before the limit is tested, so a surplus line is not read twice.
        // The limit also keeps n within the two arrays; further lines with id 0 are passed over by
        // the search above.
        ++i;
        // The 25th continuation line is not used.
        if (++continuation == HYA_MAXSECT) break;
        sections[static_cast<size_t>(n)] = sect;
        points[static_cast<size_t>(n)] = point;
        ++n;
      }
    }
    // A missing downstream control only warns. The structure is stored, and the table functions
    // fall back on a level of their own.
    if (r.ktr == 0) warning = MSG_WARNING(WRN_HYA_NO_DOWNSTREAM, BLANK4, BLANK4, r.id);
    if (!hya_check(r, n, sections, points)) {
      error = true;
      unit_set_line_pos(unit, i);
      return false;
    }
    if (r.kind == HYA_KIND_POWER)
      for (int32_t k = 0; k < n; ++k) points[static_cast<size_t>(k)].share /= 100.0f;
    if (!hya_store(r, n, sections, points)) {
      error = true;
      unit_set_line_pos(unit, i);
      return false;
    }
  }
}

bool HYA_READ_PIPE(int32_t slot, int32_t n, std::span<const float> inlet, std::span<const float> length,
                   std::span<const float> diameter_mm, std::span<const float> area, std::span<const float> perimeter,
                   std::span<const float> roughness_mm, std::span<const float> loss) {
  HROR_RECORD* p = structures_state().HRORCONT.CREATE(slot);
  if (p == nullptr) return hya_no_memory();
  const size_t m = std::min({inlet.size(), length.size(), diameter_mm.size(), area.size(), perimeter.size(),
                             roughness_mm.size(), loss.size(), static_cast<size_t>(HYA_MAXSECT)});
  // The shortest span limits the count: n = 5 with one span of 3 entries gives 3 sections.
  const int32_t count = std::clamp<int32_t>(n, 0, static_cast<int32_t>(m));
  p->N = count;
  // Without this exit, count - 1 would wrap round to a huge index in the unsigned type.
  if (count == 0) {
    hya_touch();
    return true;
  }
  // The outlet is the last section.
  const size_t last = static_cast<size_t>(count - 1);
  const float dlast = diameter_mm[last] / 1000.0f;
  // Area and perimeter take precedence over the diameter when both are given. Otherwise the outlet
  // is a circle: 1000 mm gives 0.785 m2.
  if (area[last] > HYA_TOL && perimeter[last] > HYA_TOL) {
    p->AOUT = area[last];
  } else if (dlast > HYA_TOL) {
    p->AOUT = HYA_PI * (dlast / 2.0f) * (dlast / 2.0f);
  } else {
    p->AOUT = 0.0f;
  }
  p->SUMLOSS = 0.0f;
  for (size_t k = 0; k <= last; ++k) {
    const float d = diameter_mm[k] / 1000.0f;
    if (area[k] > HYA_TOL && perimeter[k] > HYA_TOL) {
      // Hydraulic diameter as four times area over perimeter: a square of 1 m by 1 m gives 4 * 1 /
      // 4 = 1 m.
      p->DHYA[k] = 4.0f * area[k] / perimeter[k];
      p->A[k] = area[k];
    } else {
      p->DHYA[k] = d;
      p->A[k] = HYA_PI * (d / 2.0f) * (d / 2.0f);
    }
    p->KB[k] = roughness_mm[k] / 1000.0f;
    p->EINLAUFHOEHE[k] = inlet[k];
    p->L[k] = length[k];
    p->ETA[k] = loss[k];
    p->HV[k] = 0.0f;
    // A section without area gets ratio 0, which avoids the division and leaves it out of the sum.
    const float ratio = p->A[k] > 0.0f ? p->AOUT / p->A[k] : 0.0f;
    // Each loss is referred to the outlet velocity through the squared area ratio. With AOUT 0.5,
    // A 1.0 and loss 0.4 the share is 0.4 * 0.25 = 0.1.
    p->SUMLOSS += loss[k] * ratio * ratio;
  }
  p->Q = 0.0f;
  hya_touch();
  return true;
}

}  // namespace qx
