// The diversions file <System>.VER: the index of its diversion lines, the
// curve lines below a curve diversion, every check with its numbered
// message, the completion of the values and the creation.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/fixed_fields.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "elements/diversion/diversion.h"
#include "network/run_context.h"

namespace qx {

namespace {

// A "*" in column 1 marks a comment line; every other character there is
// ignored.
bool comment_line(std::string_view line) { return !line.empty() && line[0] == '*'; }

std::string upper(std::string_view s) {
  std::string u;
  STR_UPPER(trim_right_blanks(s), u);
  return u;
}

// The fields of a diversion line.
struct VerLine {
  FixedText<4> key;
  char active = ' ';
  int32_t method = 0;
  float threshold = 0.0f, accuracy = 0.0f, share = 0.0f, qz = 0.0f, qa = 0.0f, rule_q = 0.0f;
  int32_t control = 0, outlet = 0, jgg = 0, wgg = 0, tgg = 0;
};

bool parse_diversion(std::string_view line, VerLine& out, std::array<size_t, 2>* fault = nullptr) {
  VerLine v;
  FieldReader f{line, FieldReader::Numbers::finite};
  f.A(4, v.key);
  f.A(10, v.active);
  f.I(11, 3, v.method);
  f.F(17, 6, v.threshold);
  f.F(23, 6, v.accuracy);
  f.F(32, 14, v.share);
  f.F(49, 6, v.qz);
  f.F(55, 6, v.qa);
  f.I(65, 3, v.control);
  f.I(69, 5, v.outlet);
  f.F(76, 6, v.rule_q);
  f.I(83, 3, v.jgg);
  f.I(87, 3, v.wgg);
  f.I(91, 3, v.tgg);
  if (!f.ok()) {
    if (fault != nullptr) *fault = {f.fault_column(), f.fault_width()};
    return false;
  }
  out = v;
  return true;
}

// A curve line: blank columns 4-7 and the point in columns 49-60.
bool parse_curve(std::string_view line, float& qz, float& qa) {
  if (!trim_right_blanks(field_at(line, 4, 4)).empty()) return false;
  FieldReader f{line, FieldReader::Numbers::finite};
  float z = 0.0f, a = 0.0f;
  f.F(49, 6, z);
  f.F(55, 6, a);
  if (!f.ok()) return false;
  qz = z;
  qa = a;
  return true;
}

// Reads the file once: its lines and the first diversion line of every
// key, which is the line a search from the top finds for that key.
void build_index(int32_t unit, VerFileIndex& ix) {
  ix = VerFileIndex{};
  ix.built = true;
  if (const UnitInfo* u = unit_connection(unit)) {
    const size_t p = u->name.find_last_of("/\\");
    ix.name = p == std::string::npos ? u->name : u->name.substr(p + 1);
  } else {
    ix.name = ".VER";
  }
  unit_rewind(unit);
  std::string_view line;
  while (unit_read_line_view(unit, line)) {
    ix.lines.emplace_back(line);
    if (comment_line(line)) continue;
    VerLine v;
    std::array<size_t, 2> fault{};
    if (!parse_diversion(line, v, &fault)) {
      const std::string key = upper(text_at(line, 4, 4));
      if (!key.empty())
        ix.unreadable.try_emplace(key, unreadable_field_text(line, ix.lines.size(), fault[0], fault[1]));
      continue;
    }
    const std::string key = upper(v.key.full());
    if (!key.empty()) ix.first_line.try_emplace(key, ix.lines.size() - 1);
  }
  unit_rewind(unit);
}

void log_error(const VerFileIndex& ix, std::string_view key, const std::string& text) {
  LOG_WRITE(std::string(LOG_SEPARATOR()) + ix.name + ": diversion " + std::string(trim_right_blanks(key)) + ": " +
                text,
            LOG_KIND_ERROR());
}

void log_warning(const VerFileIndex& ix, std::string_view key, const std::string& text) {
  LOG_WRITE(std::string(LOG_SEPARATOR()) + ix.name + ": diversion " + std::string(trim_right_blanks(key)) + ": " +
                text,
            LOG_KIND_WARNING());
}

}  // namespace

bool VER_READ(const ElementReadArgs& args) {
  DiversionState& st = diversion_state();
  const int32_t unit = VER_FILE_UNIT;
  if (!st.file.built) build_index(unit, st.file);
  const VerFileIndex& ix = st.file;
  const RunContext& ctx = run_context();
  const std::string_view key = args.key.full();

  const auto found = ix.first_line.find(upper(args.key.view()));
  if (found == ix.first_line.end()) {
    // A diversion line that is there but does not read is reported as
    // unreadable (file, line, columns, diversion); only a missing one is
    // message 150.
    if (const auto bad = ix.unreadable.find(upper(args.key.view())); bad != ix.unreadable.end())
      log_error(ix, key, bad->second);
    else
      MSG_ERROR(MSG_RECORD_NOT_FOUND, key, VER_KIND_TEXT, 0);
    return false;
  }
  VerLine v;
  parse_diversion(ix.lines[found->second], v);

  bool error = false;
  const auto E = [&](int32_t n, std::string_view text2 = VER_KIND_TEXT) { error = MSG_ERROR(n, key, text2, 0); };
  const auto W = [&](int32_t n) {
    MSG_WARNING(n, key, VER_KIND_TEXT, 0);
    if (args.warning) *args.warning = true;
  };

  VerCreateInput in;
  in.method = v.method;
  // The curve: the first point from the diversion line, up to 25 more from
  // the curve lines below it; comment lines among them are passed over.
  if (v.method == VER_CURVE) {
    in.qz[0] = std::max(v.qz, 0.0f);
    in.qa[0] = std::max(v.qa, 0.0f);
    int32_t n = 1;
    for (size_t k = found->second + 1; k < ix.lines.size(); ++k) {
      const std::string_view line = ix.lines[k];
      if (comment_line(line)) continue;
      float qz = 0.0f, qa = 0.0f;
      if (!parse_curve(line, qz, qa) || n == VER_KNL_MAX) break;
      in.qz[static_cast<size_t>(n)] = qz;
      in.qa[static_cast<size_t>(n)] = qa;
      ++n;
    }
    in.npoints = n;
  }

  if (v.method < VER_THRESHOLD || v.method > VER_RULE) E(MSG_VER_METHOD);

  // The active column: blank or one digit, 0 inactive.
  if (v.active != ' ') {
    if (v.active < '0' || v.active > '9') {
      log_error(ix, key, unreadable_field_text(ix.lines[found->second], found->second + 1, 10, 1));
      return false;
    }
    in.active = v.active != '0';
  }

  switch (v.method) {
    case VER_THRESHOLD:
      if (v.threshold < 0.0f) W(WRN_VER_THRESHOLD_NEGATIVE);
      if (v.accuracy < 0.0f) W(WRN_VER_ACCURACY_NEGATIVE);
      if (v.accuracy > 1e-6f && v.accuracy < 0.999999f) E(MSG_VER_ACCURACY);
      break;
    case VER_SHARE:
      if (v.share < 0.0f) {
        W(WRN_VER_SHARE_NEGATIVE);
        v.share = 0.0f;
      }
      break;
    case VER_CURVE:
      if (in.npoints < 2) {
        E(MSG_TOO_FEW_POINTS);
      } else {
        for (int32_t i = 1; i < in.npoints; ++i) {
          const size_t k = static_cast<size_t>(i);
          if (!(in.qz[k] - in.qz[k - 1] >= 1e-6f)) E(MSG_VER_NOT_ASCENDING, "QZU ");
        }
      }
      break;
    case VER_RULE:
      if (v.control < 0) E(MSG_VER_CONTROL);
      if (v.control > 0 && !ctx.do_control) E(MSG_VER_NO_CONTROLS, "Rule controlled diversion");
      if (v.outlet != 1 && v.outlet != 2) E(MSG_VER_RULE_OUTLET);
      if (v.rule_q < 0.0f) E(MSG_VER_RULE_FACTOR);
      if (v.jgg > 0 && !ctx.has_jgg) E(MSG_SECTION_MISSING, "JGG ");
      if (v.wgg > 0 && !ctx.has_wgg) E(MSG_SECTION_MISSING, "WGG ");
      if (v.tgg > 0 && !ctx.has_tgg) E(MSG_SECTION_MISSING, "TGG ");
      break;
    default:
      break;
  }
  if (error) return false;

  // The values completed.
  switch (v.method) {
    case VER_THRESHOLD:
      in.accuracy = v.accuracy <= 1e-6f ? 1.0f : v.accuracy;
      in.threshold = v.threshold <= VER_THRESHOLD_MIN ? VER_THRESHOLD_MIN : v.threshold;
      // Above 5 the factor 1.25 - 0.25 * accuracy would turn negative and
      // take water from outlet 2 to outlet 1: the step diverts nothing.
      if (in.accuracy > 5.0f)
        log_warning(ix, key,
                    "accuracy factor " + std::to_string(in.accuracy) +
                        " above 5: nothing is diverted to outlet 2");
      break;
    case VER_SHARE:
      // More than the whole inflow cannot go to outlet 1.
      if (v.share > 100.0f) {
        log_warning(ix, key, "share " + std::to_string(v.share) + " % above 100 %: taken as 100 %");
        v.share = 100.0f;
      }
      in.share = v.share / 100.0f;
      break;
    case VER_RULE:
      in.rule_q = v.rule_q;
      in.control = v.control;
      in.outlet = v.outlet;
      in.jgg = v.jgg;
      in.wgg = v.wgg;
      in.tgg = v.tgg;
      break;
    default:
      break;
  }
  if (!VER_CREATE(args.object_index, key, in)) return false;
  return !st.error;
}

}  // namespace qx
