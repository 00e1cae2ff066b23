// The control groups of the control file: section [KGRP] of the table
// layout, or the "KGRP" lines with their member lines of the fixed layouts.
// Each group gets its own control record (key "KGRP"), its group record and
// the companion of its type.
#include <string>

#include "core/edit_descriptor.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "model/control_internal.h"
#include "network/kind_codes.h"

namespace qx {

using namespace ktr_detail;

namespace {

std::string_view base_name(int32_t unit) {
  const UnitInfo* u = unit_connection(unit);
  if (u == nullptr) return "*.KTR";
  std::string_view n = u->name;
  const size_t cut = n.find_last_of("\\/");
  return cut == std::string_view::npos ? n : n.substr(cut + 1);
}

// The member checks of member n; false after an error. A member unknown
// while the run is cut to a sub-system is a warning in the fixed layout,
// and the member is dropped.
bool check_member(KTR_LINE& line, int32_t n, bool fixed, bool& error, bool& warning) {
  const size_t m = static_cast<size_t>(n - 1);
  const std::string cid(line.CID.full());
  const std::string member(ktr_cid_of_number(line.KTRKNG[m]).full());
  bool ok = true;
  if (line.KTRKNG[m] > 0 && KTR_FINDID(line.KTRKNG[m]) == 0) {
    if (fixed && controls_state().sub_system) {
      warning = MSG_WARNING(WRN_KTR_OUTSIDE_SUBSYSTEM, "KGRP", line.BESCHREIBUNG.view(), 0) || warning;
      line.KTRKNG[m] = 0;
    } else {
      error = MSG_ERROR(MSG_KTR_MEMBER_UNKNOWN, cid, member, 0) || error;
      ok = false;
    }
  }
  if (KGRP_OPCODE(line.VORZEICHEN[m].view()) == 0) {
    error = MSG_ERROR(MSG_KTR_SIGN, cid, member, 0) || error;
    ok = false;
  }
  if (line.FAKTOR[m] < 0.0f) {
    error = MSG_ERROR(MSG_KTR_MULTIPLIER, cid, member, 0) || error;
    ok = false;
  }
  return ok;
}

// The group checks of a first line; false after an error.
bool check_group(KTR_LINE& line, bool fixed, bool annual, bool& error, bool& warning) {
  const std::string_view key = "KGRP";
  const std::string second(fixed ? line.BESCHREIBUNG.view() : line.CID.view());
  bool ok = true;
  auto err = [&](int32_t number, std::string_view t1, std::string_view t2, int32_t v = 0) {
    error = MSG_ERROR(number, t1, t2, v) || error;
    ok = false;
  };
  if (line.ID < 1) err(MSG_KTR_NO_ID, key, second);
  if (line.ID >= 1 && KTR_FINDID(line.ID) != 0) err(MSG_KTR_DUPLICATE_ID, key, second);
  const std::string_view t = line.TYP.view();
  if (t.size() != 1 || std::string_view("ASFBCZ").find(t) == std::string_view::npos) err(MSG_KTR_TYPE, key, second);
  if (!check_member(line, 1, fixed, error, warning)) ok = false;
  auto steps = [&](int32_t v) {
    if (v > KBIL_STEPS_MAX) err(MSG_KTR_STEPS_MAX, key, second, KBIL_STEPS_MAX);
    if (v < 1) err(MSG_KTR_STEPS_MIN, key, second, 1);
  };
  if (t == "B") {
    if (line.ISTCALCMODE < 1 || line.ISTCALCMODE > 3) err(MSG_KTR_ISTCALCMODE, key, second);
    steps(line.ISTNZSCHR);
    if (!valid_day_month(line.ISTFIXSTART_DAY, line.ISTFIXSTART_MONTH)) err(MSG_KTR_FIXDATE, key, second);
    if (!valid_day_month(line.ISTFIXEND_DAY, line.ISTFIXEND_MONTH)) err(MSG_KTR_FIXDATE, key, second);
  }
  // Type C sizes its register by ISTNZSCHR in mode 1, by ISTZSCHR in mode 4.
  if (t == "C") {
    if (line.ISTCALCMODE == 1) steps(line.ISTNZSCHR);
    if (line.ISTCALCMODE == 4) steps(line.ISTZSCHR);
  }
  if (line.FKTART < 0 || line.FKTART > 5) err(MSG_KTR_FUNCTION_MODE, key, second);
  if (line.SOLLJGG > 0 && !annual) err(MSG_SECTION_MISSING, key, "JGG");
  if (!line.STOFFKEY.empty()) warning = MSG_WARNING(WRN_KGRP_SUBSTANCE, key, " ", 0) || warning;
  if (fixed && line.GRENZEN && line.R4MIN >= line.R4MAX) err(MSG_KTR_MINMAX, key, second);
  if (line.SOLL < 0.0f) {
    warning = MSG_WARNING(WRN_KTR_TARGET_NEGATIVE, key, second, 0) || warning;
    line.SOLL = -line.SOLL;
  }
  return ok;
}

// Creates the group's own control, its group record and its companion from
// the first line; false ends the reading. k receives the group slot and
// own the control slot.
bool create_group(KTR_LINE& line, bool& error, int32_t& k, int32_t& own) {
  const int32_t op = KGRP_OPCODE(line.VORZEICHEN[0].view());
  line.FKTID = 0;
  if (takes_function(line.TYP)) {
    line.FKTID = new_function_reference("KGRP", line.CID.full(), line);
    if (line.FKTID <= 0) {
      error = true;
      return false;
    }
  }
  own = KTR_NEWSLOT();
  if (own == 0) return false;
  line.KEY.assign("KGRP");
  line.SYSZUST2.assign("GRP");
  line.IELEM = 0;
  line.ABLAUF = 1;
  if (!KTR_CREATE(own, line)) error = true;
  k = KGRP_NEWSLOT();
  if (k == 0) return false;
  KTR_SETGROUP(own, k);
  if (!KGRP_SETMEMBER(k, own, 1, op, line.FAKTOR[0], line.KTRKNG[0])) return false;
  if (!create_companion(own, line, false)) error = true;
  return true;
}

bool read_table(int32_t unit, bool annual, bool& error, bool& warning) {
  ControlsState& s = controls_state();
  bool negative = false;
  if (!open_section(unit, "KGRP", KGRP_COLUMNS, negative)) {
    unit_rewind(unit);
    return true;
  }
  if (negative) {
    error = MSG_ERROR(MSG_RECORD_NOT_FOUND, " ", "KGRP", 0) || error;
    unit_rewind(unit);
    return false;
  }
  s.end_of_file = false;
  int32_t n = 0, k = 0, own = 0, group_id = 0;
  KTR_LINE line;
  while (true) {
    const bool taken = n == 0 ? KTR_READLINE(unit, "KGRP", 0, false, line, true)
                              : KTR_READLINE(unit, " ", n, true, line, true);
    if (!taken) {
      // The end of the file, or a line with too few items, which is no
      // group line: the groups end there.
      if (s.end_of_file || s.last_short || n == 0) break;
      // A line with a key ends the group and is judged again as a group line.
      n = 0;
      unit_set_line_pos(unit, unit_line_pos(unit) - 1);
      continue;
    }
    ++n;
    if (n == 1) {
      line.TYP.assign(STR_UPPER_COPY(line.TYP.view()));
      line.CID = ktr_cid_of_number(line.ID);
      if (!check_group(line, false, annual, error, warning)) {
        unit_rewind(unit);
        return false;
      }
      group_id = line.ID;
      if (!create_group(line, error, k, own)) {
        unit_rewind(unit);
        return false;
      }
      continue;
    }
    if (n > KGRP_MEMBERS_MAX) {
      LOG_WRITE(std::string(base_name(unit)) + ": the control group " + std::to_string(group_id) +
                    " has more than 5 members: " + std::string(trim_right_blanks(unit_line(unit, unit_line_pos(unit) - 1))),
                LOG_KIND_ERROR());
      error = true;
      unit_rewind(unit);
      return false;
    }
    line.CID = ktr_cid_of_number(group_id);
    if (!check_member(line, n, false, error, warning)) {
      unit_rewind(unit);
      return false;
    }
    const size_t m = static_cast<size_t>(n - 1);
    if (!KGRP_SETMEMBER(k, own, n, KGRP_OPCODE(line.VORZEICHEN[m].view()), line.FAKTOR[m], line.KTRKNG[m])) {
      unit_rewind(unit);
      return false;
    }
  }
  unit_rewind(unit);
  return true;
}

bool read_fixed(int32_t unit, bool annual, bool& error, bool& warning) {
  unit_rewind(unit);
  std::string raw;
  KTR_LINE line;
  while (next_line(unit, raw)) {
    if (!fixed_record_line(raw)) continue;
    if (STR_UPPER_COPY(field_at(raw, 4, 4)) != "KGRP") continue;
    if (!parse_fixed(raw, true, line)) continue;
    const bool marker = STR_UPPER_COPY(field_at(raw, 12, 1)) == "Y";
    // Member lines: blank key, at most four after the group line.
    int32_t n = 1;
    std::string member;
    while (n < KGRP_MEMBERS_MAX && next_line(unit, member)) {
      if (!trim_right_blanks(field_at(member, 4, 4)).empty()) {
        unit_set_line_pos(unit, unit_line_pos(unit) - 1);
        break;
      }
      if (!fixed_record_line(member) || !parse_fixed_member(member, n + 1, line)) continue;
      ++n;
    }
    if (!marker) {
      error = MSG_ERROR(MSG_KTR_MARKER, line.BESCHREIBUNG.view(), "Y   ", 0) || error;
      unit_rewind(unit);
      return false;
    }
    line.CID = ktr_cid_of_number(line.ID);
    if (!check_group(line, true, annual, error, warning)) {
      unit_rewind(unit);
      return false;
    }
    for (int32_t j = 2; j <= n; ++j) {
      if (!check_member(line, j, true, error, warning)) {
        unit_rewind(unit);
        return false;
      }
    }
    int32_t k = 0, own = 0;
    if (!create_group(line, error, k, own)) {
      unit_rewind(unit);
      return false;
    }
    for (int32_t j = 2; j <= n; ++j) {
      const size_t m = static_cast<size_t>(j - 1);
      if (!KGRP_SETMEMBER(k, own, j, KGRP_OPCODE(line.VORZEICHEN[m].view()), line.FAKTOR[m], line.KTRKNG[m])) {
        unit_rewind(unit);
        return false;
      }
    }
  }
  unit_rewind(unit);
  return true;
}

}  // namespace

int32_t KGRP_OPCODE(std::string_view text) {
  std::string_view t = trim_right_blanks(text);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  static constexpr std::string_view ops[] = {"+", "-", "*", "<", ">", "<=", ">=", "/", "mn", "mx"};
  for (size_t i = 0; i < std::size(ops); ++i)
    if (ops[i] == t) return static_cast<int32_t>(i + 1);
  return 0;
}

bool KGRP_READ(int32_t unit, bool annual, bool& error, bool& warning) {
  if (controls_state().KGRPCONT.capacity() < 1) return true;
  ensure_version(unit);
  if (table_layout()) return read_table(unit, annual, error, warning);
  return read_fixed(unit, annual, error, warning);
}

}  // namespace qx
