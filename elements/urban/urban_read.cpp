// The urban-area file <System>.URB: its layout, the index of its records,
// the curve lines below a curve record, every check with its numbered
// message, the completion of the values, the groundwater link and the
// creation.
#include <array>
#include <algorithm>
#include <cmath>
#include <string>

#include "core/fixed_fields.h"
#include "core/console.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "elements/urban/urban.h"
#include "network/run_context.h"

namespace qx {

namespace {

std::string urb_upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// The fields of one record. The defaults are those of the fields a layout
// does not read.
struct UrbLine {
  int32_t mode = 0;
  FixedText<4> key;
  int32_t zukind = 0;
  float zumean = 0.0f;
  int32_t zu_jgg = 0, zu_wgg = 0, zu_series = 0;
  float retention = 0.0f;
  int32_t splitkind = 0;
  float threshold = 0.0f, sharpness = 0.0f, percent = 0.0f, qz = 0.0f, qa = 0.0f;
  int32_t gwmode = 0;
  int32_t dekind = 0;
  float qm = 0.0f;
  int32_t de_jgg = 0, de_wgg = 0, de_series = 0;
  float useshare = 1.0f, gwmax = 0.0f;
  int32_t gwcycle = 0;
  float zrefactor = 1.0f, gwshare = 0.0f;
};

bool urb_parse_record(std::string_view line, UrbLayout layout, UrbLine& out,
                      std::array<size_t, 2>* fault = nullptr) {
  UrbLine v;
  FieldReader f{line, FieldReader::Numbers::finite};
  const bool ab = layout != UrbLayout::C;
  if (ab) f.I(3, 1, v.mode);
  f.A(4, v.key);
  f.I(11, 3, v.zukind);
  f.F(16, 6, v.zumean);
  f.I(23, 3, v.zu_jgg);
  f.I(27, 3, v.zu_wgg);
  f.I(33, 3, v.zu_series);
  f.F(38, 5, v.retention);
  f.I(46, 3, v.splitkind);
  f.F(51, 6, v.threshold);
  f.F(58, 5, v.sharpness);
  f.F(64, 5, v.percent);
  f.F(70, 6, v.qz);
  f.F(76, 6, v.qa);
  if (ab) f.I(84, 1, v.gwmode);
  f.I(85, 3, v.dekind);
  f.F(89, 6, v.qm);
  f.I(96, 3, v.de_jgg);
  f.I(100, 3, v.de_wgg);
  f.I(106, 3, v.de_series);
  if (ab) f.F(110, 6, v.useshare);
  if (layout == UrbLayout::A) {
    f.F(117, 6, v.gwmax);
    f.I(124, 3, v.gwcycle);
    f.F(128, 6, v.zrefactor);
    f.F(134, 6, v.gwshare);
  }
  if (!f.ok()) {
    if (fault != nullptr) *fault = {f.fault_column(), f.fault_width()};
    return false;
  }
  out = v;
  return true;
}

// A curve line: its key columns and the point in columns 70-81; false when
// the line does not read.
bool urb_parse_curve(std::string_view line, FixedText<4>& key, float& qz, float& qa) {
  FieldReader f{line, FieldReader::Numbers::finite};
  f.A(4, key);
  float z = 0.0f, a = 0.0f;
  f.F(70, 6, z);
  f.F(76, 6, a);
  if (!f.ok()) return false;
  qz = z;
  qa = a;
  return true;
}

// Reads the file once: the layout text of [SETTINGS], the lines, and the
// first readable record of every key, which is the line a search from the
// top finds for that key.
void urb_build_index(int32_t unit, UrbFileIndex& ix) {
  ix = UrbFileIndex{};
  ix.built = true;
  Text512 version;
  int32_t status = 0;
  INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "1.0", version, status);
  ix.VERSION = std::string(FixedText<3>(version.view()).full());
  const UrbLayout layout = URB_LAYOUT_OF(ix.VERSION);
  unit_rewind(unit);
  std::string_view line;
  while (unit_read_line_view(unit, line)) {
    ix.lines.emplace_back(line);
    UrbLine v;
    std::array<size_t, 2> fault{};
    if (!urb_parse_record(line, layout, v, &fault)) {
      // A data line of a key that does not read: kept to report it as such.
      const std::string key = urb_upper(text_at(line, 4, 4));
      if (char_at(line, 1) == ' ' && !key.empty())
        ix.unreadable.try_emplace(key, unreadable_field_text(line, ix.lines.size(), fault[0], fault[1]));
      continue;
    }
    if (v.key.empty()) continue;
    ix.first_line.try_emplace(urb_upper(v.key.full()), ix.lines.size() - 1);
  }
  unit_rewind(unit);
}

// The curve below the record at line `at`: point 1 from the record, point
// k from the (k-1)-th line below it. The reading stops at the end of the
// file, at a line that does not read, at a line with a key, or after the
// line of point 27; the number of points is the number of reads, the one
// that stopped included, so at most 26 points are used.
int32_t urb_read_curve(const UrbFileIndex& ix, size_t at, UrbCreateInput& in) {
  int32_t reads = 0;
  for (size_t k = 1;; ++k) {
    ++reads;
    const size_t l = at + k;
    if (l >= ix.lines.size()) break;
    FixedText<4> key;
    float qz = 0.0f, qa = 0.0f;
    if (!urb_parse_curve(ix.lines[l], key, qz, qa) || !key.empty()) break;
    in.qz[k] = qz;
    in.qa[k] = qa;
    if (k + 1 == URB_KNL_BUFFER) break;
  }
  return reads;
}

}  // namespace

UrbLayout URB_LAYOUT_OF(std::string_view version) {
  const std::string_view v = version.substr(0, std::min<size_t>(version.size(), 3));
  if (v == "2.1") return UrbLayout::A;
  if (v == "2.0") return UrbLayout::B;
  return UrbLayout::C;
}

bool URB_READ(const ElementReadArgs& args, bool& error) {
  UrbanState& st = urban_state();
  const int32_t unit = URB_FILE_UNIT;
  if (!st.file.built) urb_build_index(unit, st.file);
  const UrbFileIndex& ix = st.file;
  const UrbLayout layout = URB_LAYOUT_OF(ix.VERSION);
  const RunContext& ctx = run_context();
  const std::string_view key = args.key.full();

  const auto found = ix.first_line.find(urb_upper(key));
  if (found == ix.first_line.end()) {
    // A record that is there but does not read is reported as unreadable
    // (file, line, columns, urban area); only a missing record is message 150.
    if (const auto bad = ix.unreadable.find(urb_upper(key)); bad != ix.unreadable.end()) {
      const UnitInfo* u = unit_connection(unit);
      std::string name = u != nullptr ? u->name : std::string(".URB");
      if (const size_t p = name.find_last_of("/\\"); p != std::string::npos) name = name.substr(p + 1);
      LOG_WRITE(std::string(LOG_SEPARATOR()) + name + ": urban area " + std::string(trim_right_blanks(key)) + ": " +
                    bad->second,
                LOG_KIND_ERROR());
      error = true;
    } else {
      MSG_ERROR(MSG_RECORD_NOT_FOUND, key, key, 0);
    }
    return false;
  }
  UrbLine v;
  urb_parse_record(ix.lines[found->second], layout, v);

  UrbCreateInput in;
  if (v.splitkind == URB_SPLIT_CURVE) {
    in.qz[0] = std::max(v.qz, 0.0f);
    in.qa[0] = std::max(v.qa, 0.0f);
    in.npoints = urb_read_curve(ix, found->second, in);
  }

  const auto E = [&](int32_t n, std::string_view text2 = URB_KIND_TEXT, int32_t ival = 0) {
    error = MSG_ERROR(n, key, text2, ival);
  };
  const auto W = [&](int32_t n, std::string_view text2 = URB_KIND_TEXT) {
    const bool w = MSG_WARNING(n, key, text2, 0);
    if (args.warning != nullptr) *args.warning = w;
  };
  const bool zu_mean = v.zukind == URB_MEAN, de_mean = v.dekind == URB_MEAN;

  // The kinds, modes and the retention before anything that they select.
  if (v.zukind != URB_MEAN && v.zukind != URB_SERIES) E(MSG_URB_KIND);
  if (v.splitkind < URB_SPLIT_THRESHOLD || v.splitkind > URB_SPLIT_CURVE) E(MSG_URB_KIND);
  if (v.dekind != URB_MEAN && v.dekind != URB_SERIES) E(MSG_URB_KIND);
  if (v.mode != URB_MODE_SOURCESINK && v.mode != URB_MODE_LOSS) E(MSG_URB_MODE, URB_KIND_TEXT, v.mode);
  if (v.gwmode < 0 || v.gwmode > URB_GW_SHARE) E(MSG_URB_GW_MODE, URB_KIND_TEXT, v.gwmode);
  if (!(v.retention > 1e-6f)) E(MSG_URB_RETENTION, key);
  if (zu_mean && v.zumean < 0.0f) W(WRN_URB_MEAN_NEGATIVE);
  if (de_mean && v.qm < 0.0f) W(WRN_URB_MEAN_NEGATIVE);
  if (v.mode == URB_MODE_LOSS && zu_mean && (v.zumean < 0.0f || v.zumean > 1.0f)) E(MSG_URB_SUPPLY_SHARE);
  if (zu_mean && v.zu_wgg > 0 && !ctx.has_wgg) E(MSG_SECTION_MISSING, "WGG ");
  if (zu_mean && v.zu_jgg > 0 && !ctx.has_jgg) E(MSG_SECTION_MISSING, "JGG ");
  if (de_mean && v.de_wgg > 0 && !ctx.has_wgg) E(MSG_SECTION_MISSING, "WGG ");
  if (de_mean && v.de_jgg > 0 && !ctx.has_jgg) E(MSG_SECTION_MISSING, "JGG ");
  // The step shapes GWMAX by an annual cycle.
  if (v.gwcycle > 0 && !ctx.has_jgg) E(MSG_SECTION_MISSING, "JGG ");
  if (v.zukind == URB_SERIES && v.zu_series < 1) E(MSG_URB_SERIES, URB_KIND_TEXT, v.zu_series);
  if (v.dekind == URB_SERIES && v.de_series < 1) E(MSG_URB_SERIES, URB_KIND_TEXT, v.de_series);
  switch (v.splitkind) {
    case URB_SPLIT_THRESHOLD:
      if (v.threshold < 0.0f) W(WRN_URB_THRESHOLD_NEGATIVE);
      if (v.sharpness < 0.0f) W(WRN_URB_SHARPNESS_NEGATIVE);
      if (v.sharpness > 1e-6f && v.sharpness < 0.999999f) E(MSG_URB_ACCURACY);
      break;
    case URB_SPLIT_SHARE:
      if (v.percent < 0.0f) W(WRN_URB_SHARE_NEGATIVE, "NURB ");
      if (v.percent > 100.0f) W(WRN_URB_SHARE_ABOVE, "NURB ");
      break;
    case URB_SPLIT_CURVE:
      if (in.npoints < 2) {
        E(MSG_TOO_FEW_POINTS, key);
        return false;
      }
      for (int32_t k = 1; k < in.npoints; ++k) {
        const size_t p = static_cast<size_t>(k);
        if (!(in.qz[p] - in.qz[p - 1] >= 1e-6f)) E(MSG_VER_NOT_ASCENDING, "QZU ");
      }
      if (layout == UrbLayout::B)
        for (int32_t k = 0; k < in.npoints; ++k) {
          const float q = in.qa[static_cast<size_t>(k)];
          if (q < 0.0f || q > 1.0f) E(MSG_URB_CURVE_RANGE, "Qout ");
        }
      break;
    default:
      break;
  }
  if (error) return false;

  // The values completed.
  in.mode = v.mode;
  in.retention = v.retention;
  in.zukind = v.zukind;
  in.zumean = zu_mean ? std::fabs(v.zumean) : v.zumean;
  in.zu_wgg = v.zu_wgg;
  in.zu_jgg = v.zu_jgg;
  in.zu_series = zu_mean ? 0 : v.zu_series;
  in.dekind = v.dekind;
  in.qm = de_mean ? std::fabs(v.qm) : v.qm;
  in.de_wgg = v.de_wgg;
  in.de_jgg = v.de_jgg;
  in.de_series = de_mean ? 0 : v.de_series;
  in.splitkind = v.splitkind;
  if (v.splitkind == URB_SPLIT_THRESHOLD) {
    in.sharpness = v.sharpness <= 0.0f ? 1.0f : v.sharpness;
    in.threshold = std::max(v.threshold, URB_THRESHOLD_MIN);
  } else if (v.splitkind == URB_SPLIT_SHARE) {
    in.share = std::clamp(v.percent, 0.0f, 100.0f) / 100.0f;
  }
  in.useshare = std::max(2e-6f, std::min(1.0f, v.useshare));
  in.gwmax = std::max(0.0f, v.gwmax);
  if (v.mode == URB_MODE_LOSS && std::fabs(in.zumean) < 1e-6f) in.zumean = 1.0f;
  // The groundwater storage below outlet 2, else below outlet 1.
  const ElementKindOps& g = element_kind_table().grw;
  if (g.FIND) {
    for (const size_t outlet : {size_t{1}, size_t{0}}) {
      const std::string_view below = trim_right_blanks(args.outflow_keys[outlet].view());
      if (!below.empty() && (in.igrw = g.FIND(below)) > 0) break;
    }
    in.igrw = std::max(in.igrw, 0);
  }
  in.gwmode = v.gwmode;
  // A loss-type area linked to a storage returns water to it, and in the
  // groundwater use modes 3 and 4 takes water from it (the storage's volume
  // answers what it can take): without those exchanges in the program the
  // area cannot be computed.
  if (in.igrw > 0 && v.mode == URB_MODE_LOSS) {
    const GroundwaterExchangeOps* x = g.groundwater;
    const bool takes = v.gwmode == URB_GW_MAX || v.gwmode == URB_GW_SHARE;
    if (x == nullptr || x->ADDINFLOW == nullptr || (takes && (x->WITHDRAW == nullptr || x->VOLUME == nullptr))) {
      const std::string what = "Groundwater exchange of urban areas (element " +
                               std::string(trim_right_blanks(key)) + ") is not available in this program.";
      CONSOLE_WRITE(what, 17, 0, false, false);
      LOG_WRITE(what, LOG_KIND_ERROR());
      error = true;
      return false;
    }
  }
  in.gwcycle = v.gwcycle;
  in.zrefactor = std::max(0.0f, v.zrefactor);
  in.gwshare = std::max(0.0f, std::min(1.0f, v.gwshare));

  if (!URB_CREATE(args.object_index, key, in)) return false;
  if (st.error) error = true;
  return true;
}

}  // namespace qx
