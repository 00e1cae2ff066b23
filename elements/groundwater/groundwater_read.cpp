// The groundwater file <System>.GRW: its layout, the record of an element
// with its checks and messages, and the links of the storages to their
// downstream storages.
#include <array>
#include <algorithm>
#include <cctype>
#include <string>

#include "core/fixed_fields.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "elements/groundwater/groundwater.h"
#include "network/element_container.h"

namespace qx {

namespace {

// One line of layout "1.0".
struct GrwLine {
  char mark = ' ';
  FixedText<10> key;
  float area = 0.0f, width = 0.0f, bottom = 0.0f, initial = 0.0f, spill = 0.0f, kf = 0.0f;
  FixedText<50> name;
};

bool grw_parse_line(std::string_view line, GrwLine& out, std::array<size_t, 2>* fault = nullptr) {
  GrwLine r;
  FieldReader f{line, FieldReader::Numbers::finite};
  f.A(1, r.mark);
  f.A(3, r.key);
  f.F(36, 6, r.area);
  f.F(43, 6, r.width);
  f.F(50, 6, r.bottom);
  f.F(57, 6, r.initial);
  f.F(64, 6, r.spill);
  f.F(71, 6, r.kf);
  f.A(78, r.name);
  if (!f.ok()) {
    if (fault != nullptr) *fault = {f.fault_column(), f.fault_width()};
    return false;
  }
  out = r;
  return true;
}

std::string grw_upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A key moved to the left and cut to 4 characters.
FixedText<4> left4(std::string_view key) {
  const size_t p = key.find_first_not_of(' ');
  return FixedText<4>(p == std::string_view::npos ? std::string_view() : key.substr(p));
}

// Reads the file once: its layout and the first usable line of every key.
// A layout other than "1.0" has no columns: no line can be taken.
void grw_build_index(int32_t unit, GrwFileIndex& ix) {
  ix = GrwFileIndex{};
  ix.built = true;
  Text512 version;
  int32_t status = 0;
  INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "1.0", version, status);
  ix.version = version.view();
  ix.layout_known = ix.version.view().substr(0, 3) == "1.0";
  if (const UnitInfo* u = unit_connection(unit)) {
    const size_t p = u->name.find_last_of("/\\");
    ix.name = p == std::string::npos ? u->name : u->name.substr(p + 1);
  } else {
    ix.name = ".GRW";
  }
  unit_rewind(unit);
  if (!ix.layout_known) {
    LOG_WRITE(ix.name + ": VERSION " + std::string(ix.version.view()) +
                  " has no layout; no groundwater storage can be read",
              LOG_KIND_ERROR());
    return;
  }
  std::string_view line;
  while (unit_read_line_view(unit, line)) {
    ix.lines.emplace_back(line);
    GrwLine r;
    std::array<size_t, 2> fault{};
    if (!grw_parse_line(line, r, &fault)) {
      // A data line of a key that does not read: kept to report it as such.
      const std::string key = grw_upper(trim_right_blanks(text_at(line, 3, 10)));
      if (char_at(line, 1) == ' ' && !key.empty())
        ix.unreadable.try_emplace(key, unreadable_field_text(line, ix.lines.size(), fault[0], fault[1]));
      continue;
    }
    if (r.mark == '*' || r.key.empty()) continue;
    ix.first_line.try_emplace(grw_upper(r.key.view()), ix.lines.size() - 1);
  }
  unit_rewind(unit);
}

}  // namespace

namespace {

// Checks a line's values (messages with the given ID) and, when the error
// status is still clear, stores them into the object; true when stored.
bool grw_check_and_store(GRW_OBJECT& o, std::string_view key, GrwLine r, int32_t id, bool& error, bool& warning,
                         std::string_view outlet1, std::string_view outlet2) {
  const std::string name(r.name.view());
  auto check = [&](bool bad, std::string_view label) {
    if (!bad) return;
    MSG_ERROR(MSG_GRW_VALUE, name, label, id);
    error = true;
  };
  // The height and the discharges divide by the area.
  check(!(r.area > 0.0f), "Area");
  check(r.width < 0.0f, "Width");
  check(r.bottom < 0.0f, "Bottom level");
  check(r.initial < 0.0f, "Initial level");
  check(r.spill < 0.0f, "Spill level");
  check(r.kf < 0.0f, "kf");
  if (error) return false;

  // Levels are depths below one reference: a spill level below the initial
  // level means the storage starts above its spill height.
  if (r.spill > r.initial) {
    MSG_WARNING(WRN_GRW_INITIAL_ABOVE_SPILL, name, "", 0);
    warning = true;
    r.initial = r.spill * 1.01f;
  }
  // A bottom above the initial or the spill level would start the storage
  // with a negative volume, or spill below its bottom.
  check(r.bottom < std::max(r.initial, r.spill), "Bottom level");
  if (error) return false;
  GRW_STORE(o, key, outlet1, outlet2, {r.area, r.width, r.bottom, r.initial, r.spill, r.kf, r.name});
  groundwater_state().GRW_OBJECTS_PTR.set_key(o.ID, o.CKENSYS.view());
  return true;
}

// The element's line into object `number`; true when it was stored.
bool grw_read_line(int32_t number, std::string_view key, int32_t unit, bool& error, bool& warning,
                   std::string_view outlet1, std::string_view outlet2) {
  GroundwaterState& s = groundwater_state();
  GRW_OBJECT* o = GRW_GET(number);
  if (o == nullptr) {
    error = true;
    return false;
  }
  if (!s.file.built) grw_build_index(unit, s.file);
  const GrwFileIndex& ix = s.file;
  if (!ix.layout_known) {
    error = true;
    return false;
  }
  const auto found = ix.first_line.find(std::string(trim_right_blanks(key)));
  if (found == ix.first_line.end()) {
    // A record that is there but does not read is reported as unreadable
    // (file, line, columns, storage); only a missing record is message 150.
    if (const auto bad = ix.unreadable.find(grw_upper(trim_right_blanks(key))); bad != ix.unreadable.end())
      LOG_WRITE(std::string(LOG_SEPARATOR()) + ix.name + ": groundwater " + std::string(trim_right_blanks(key)) +
                    ": " + bad->second,
                LOG_KIND_ERROR());
    else
      MSG_ERROR(MSG_RECORD_NOT_FOUND, key, GRW_TEXT, 0);
    error = true;
    return false;
  }
  GrwLine r;
  grw_parse_line(ix.lines[found->second], r);
  // The record's number within the call, the ID its messages show.
  return grw_check_and_store(*o, key, r, 1, error, warning, outlet1, outlet2);
}

}  // namespace

void GRW_STORE(GRW_OBJECT& o, std::string_view key, std::string_view outlet1, std::string_view outlet2,
               const GrwLineValues& v) {
  FixedText<4> out1 = left4(outlet1);
  FixedText<4> out2 = left4(outlet2);
  if (out2.empty()) out2 = out1;
  o.CKENSYS = trim_right_blanks(key);
  o.COUTKEY = out1;
  o.CSPILL = out2;
  o.AREA = v.area;
  o.WIDTH = v.width;
  o.BOTTOM = v.bottom;
  o.KF = v.kf;
  o.CNAME = v.name.full();
  o.HINIT = v.bottom - v.initial;
  o.HSPILL = v.bottom - v.spill;
  o.GRWDOWN = std::toupper(static_cast<unsigned char>(o.COUTKEY.full()[0])) == 'G';
  // The element of outlet 1 receives the groundwater outflow when it is no
  // storage; its position is found once, like the spill element's.
  o.OUTIDX = !o.GRWDOWN && !o.COUTKEY.empty() ? ELEM_FIND(o.COUTKEY.view()) : 0;
}

bool GRW_STORE(int32_t number, std::string_view key, std::string_view outlet1, std::string_view outlet2,
               const GrwLineValues& v) {
  GRW_OBJECT* o = GRW_GET(number);
  if (o == nullptr) return false;
  GRW_STORE(*o, key, outlet1, outlet2, v);
  groundwater_state().GRW_OBJECTS_PTR.set_key(number, o->CKENSYS.view());
  return true;
}

bool GRW_READ(int32_t number, std::string_view key, int32_t unit, bool& error, bool& warning,
              std::string_view outlet1, std::string_view outlet2) {
  if (!grw_read_line(number, key, unit, error, warning, outlet1, outlet2)) return false;
  if (groundwater_state().error) {
    error = true;
    return false;
  }
  return true;
}

bool GRW_READ_STORED(int32_t number, std::string_view key, int32_t unit, bool& error, bool& warning,
                     std::string_view outlet1, std::string_view outlet2) {
  return grw_read_line(number, key, unit, error, warning, outlet1, outlet2);
}

bool GRW_READALL(int32_t unit, bool& error, bool& warning) {
  GroundwaterState& s = groundwater_state();
  if (!s.file.built) grw_build_index(unit, s.file);
  if (!s.file.layout_known) {
    error = true;
    return false;
  }
  // A line of this scheme carries its outlet keys in columns 14-23 and
  // 25-34; it is taken when its key begins with "G" and all its values are
  // above 0.
  struct Taken {
    GrwLine line;
    FixedText<10> out1, spill;
    int32_t id = 0;
  };
  std::vector<Taken> taken;
  for (size_t k = 0; k < s.file.lines.size(); ++k) {
    const std::string_view l = s.file.lines[k];
    Taken t;
    if (!grw_parse_line(l, t.line) || t.line.mark == '*') continue;
    t.id = static_cast<int32_t>(k + 1);
    if (t.line.key.empty()) {
      if (!is_blank_text(l)) {
        MSG_ERROR(MSG_GRW_KEY_BLANK, t.line.name.view(), "Key", t.id);
        error = true;
      }
      continue;
    }
    const GrwLine& r = t.line;
    if (std::toupper(static_cast<unsigned char>(r.key.full()[0])) != 'G') continue;
    if (!(r.area > 0.0f && r.width > 0.0f && r.bottom > 0.0f && r.initial > 0.0f && r.spill > 0.0f && r.kf > 0.0f))
      continue;
    t.out1 = text_at(l, 14, 10);
    t.spill = text_at(l, 25, 10);
    if (t.spill.empty()) t.spill = t.out1;
    taken.push_back(t);
  }
  if (!GRW_ALLOCATE(static_cast<int32_t>(taken.size()))) {
    error = true;
    return false;
  }
  int32_t created = 0;
  std::string last;
  for (const Taken& t : taken) {
    const std::string key = grw_upper(t.line.key.view());
    last = key;
    if (GRW_FIND(key) > 0) {
      MSG_ERROR(MSG_GRW_KEY_TWICE, t.line.name.view(), key, t.id);
      error = true;
      continue;
    }
    const int32_t number = GRW_CREATE();
    if (number < 1) break;
    ++created;
    bool line_error = false;
    grw_check_and_store(*GRW_GET(number), key, t.line, t.id, line_error, warning, t.out1.view(), t.spill.view());
    if (line_error) error = true;
  }
  if (created != static_cast<int32_t>(taken.size()) && !error) {
    MSG_ERROR(MSG_GRW_COUNT_DIFFERS, last, "", created);
    error = true;
  }
  if (error) return false;
  return GRW_LINK();
}

bool GRW_LINK() {
  GroundwaterState& s = groundwater_state();
  for (int32_t i = 1; i <= s.n; ++i) {
    GRW_OBJECT* o = GRW_GET(i);
    if (o == nullptr || !o->GRWDOWN) continue;
    const int32_t j = GRW_FIND(o->COUTKEY.view());
    if (j > 0) {
      o->DOWNID = j;
    } else if (s.subsystem) {
      MSG_WARNING(WRN_GRW_DOWNSTREAM_OUTSIDE, o->CNAME.view(), o->COUTKEY.view(), 0);
    } else {
      MSG_ERROR(MSG_GRW_VALUE, o->CNAME.view(), o->COUTKEY.str() + " (as key of the downstream element)", i);
      s.error = true;
      return false;
    }
  }
  return true;
}

}  // namespace qx
