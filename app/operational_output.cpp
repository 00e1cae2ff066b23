/*
 * Reads a list of named items from a definition file, finds the current value of each and writes
 * the items out again with that value filled in. SYS_OUTOPINFO drives it all: it collects the item
 * names first, then reads the keys of each item's section into one record, picks the value by the
 * Element text and hands the record to write_item. Model values come through the callbacks in the
 * shared state, which must be registered beforehand; the helpers return a fixed substitute where a
 * slot is empty.
 */
#include "app/operational_output.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/report_header.h"
#include "app/system_record.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

OperationalOutputState g_opinfo;

// Stands for "no value" when an element has no maxima or the ValueMode is neither LAST nor MAX.
constexpr float kMissing = -9999.0f;
constexpr size_t kMaxLine = 512;

// The fields of one item, in the order the output writes them.
struct OpiItem {
  Text512 Element, State, ValueMode, Label, Value, Unit, Factor, ThresholdLow, ThresholdHigh, X, Y,
      DecimalOut, FileExt, Section;
};

std::string_view trimmed(const Text512& t) { return t.view(); }

// One key of the item's section; a look-up that fails leaves the field.
void read_key(int32_t unit, std::string_view file, std::string_view section, std::string_view key,
              std::string_view default_value, Text512& field) {
  Text512 value;
  int32_t status = 0;
  INI_GET_STRING(unit, file, section, key, default_value, value, status);
  if (status == 0) field = value;
}

void conversion_error(std::string_view text) {
  std::string msg = "Fehler bei der Umwandlung von ";
  msg += trim_right_blanks(text);
  msg += " in eine Zahl";
  msg += " bei der Vearbeitung der OP-Ausgaben";
  msg += " <SYS_OUTOPINFO>!";
  LOG_WRITE(msg, LOG_KIND_ERROR());
}

// Free-form conversions of the item's texts; false when the text is no number.
bool read_real(std::string_view text, float& v) {
  // Only the first 100 characters are looked at.
  const std::string_view t = text.substr(0, std::min<size_t>(text.size(), 100));
  TextLines lines(t);
  ListReader reader(lines);
  // Read into a local first: v changes only on success, so after a failure the caller's number
  // stands.
  float x = 0.0f;
  if (reader.read(x) != EDIT_OK) return false;
  v = x;
  return true;
}
bool read_int(std::string_view text, int32_t& v) {
  TextLines lines(text);
  ListReader reader(lines);
  int32_t x = 0;
  if (reader.read(x) != EDIT_OK) return false;
  v = x;
  return true;
}

// The value as the output shows it: F15.d of value x factor.
void format_value(Text512& field, float value, float factor, int32_t decimals) {
  // Right-aligned in 15 characters: value 1234.5, factor 0.001 and 2 decimals give 1.23. The
  // decimals come from the definition file and are limited to 0 to 9.
  std::string text;
  put_F(text, value * factor, 15, std::clamp(decimals, 0, 9));
  field = text;
}

// The value of the state named `state` among an element's state values.
float state_value(int32_t sysidx, int32_t elem, std::string_view state) {
  const OPINFO_SOURCES& src = g_opinfo.sources;
  // An unknown element, an empty slot or an unknown state name gives 0, not the missing value that
  // element_maximum returns.
  if (elem <= 0 || !src.SYS_NSTATE || !src.SYS_ELEMSTATES) return 0.0f;
  int32_t count = src.SYS_NSTATE(sysidx, elem, 0);
  if (count <= 0) return 0.0f;
  // The count says how many values are wanted, so it must not exceed the array that is handed
  // over.
  count = std::min(count, OPI_MAX_STATES);
  std::array<float, OPI_MAX_STATES> values{};
  int32_t width = 0;
  Text512 names;
  src.SYS_ELEMSTATES(sysidx, elem, count, values, width, names, "|");
  // The call may have changed count to the number given; it is limited again before it bounds the
  // index into values.
  const int32_t given = std::clamp(count, 0, OPI_MAX_STATES);
  // The k-th name of the list: runs of "|" count as one, an empty name ends it.
  const std::string_view list = names.view();
  // Names and values are paired by position, and a doubled separator uses up no value: in
  // "VOL||QAB" VOL belongs to values[0] and QAB to values[1].
  size_t pos = 0;
  for (int32_t k = 0; k < given; ++k) {
    while (pos < list.size() && list[pos] == '|') ++pos;
    // The last name has no separator behind it; find then returns npos and the end of the list is
    // taken.
    const size_t end = std::min(list.find('|', pos), list.size());
    const std::string_view name = trim_right_blanks(list.substr(pos, end - pos));
    if (name.empty()) break;
    if (name == state) return values[static_cast<size_t>(k)];
    pos = end;
  }
  return 0.0f;
}

float element_maximum(int32_t elem, std::string_view state) {
  const OPINFO_SOURCES& src = g_opinfo.sources;
  double volume = 0.0;
  float outflow = 0.0f;
  // The volume and outflow are used only when the source reports a maxima record.
  if (elem <= 0 || !src.maxima || !src.maxima(elem, volume, outflow)) return kMissing;
  // The volume is divided by 1000, so 2500000 becomes 2500; every other state name gets the
  // outflow, undivided.
  if (state == "VOL") return static_cast<float>(volume / 1000.0);
  return outflow;
}

float control_factor(std::string_view name) {
  const OPINFO_SOURCES& src = g_opinfo.sources;
  // Without controls the factor is the neutral 1.
  if (!src.KTR_IDBYNAME || !src.KTR_GETFAKTOR) return 1.0f;
  return src.KTR_GETFAKTOR(src.KTR_IDBYNAME(name), 1);
}

void write_item(int32_t unit, std::string_view section, const OpiItem& it) {
  // The table holds pointers into the record, so no text is copied; its order is the order of the
  // lines in the output.
  const std::pair<std::string_view, const Text512*> lines[] = {
      {"Label=", &it.Label},         {"Value=", &it.Value},
      {"Unit=", &it.Unit},           {"DecimalOut=", &it.DecimalOut},
      {"Element=", &it.Element},     {"State=", &it.State},
      {"ValueMode=", &it.ValueMode}, {"Factor=", &it.Factor},
      {"ThresholdLow=", &it.ThresholdLow}, {"ThresholdHigh=", &it.ThresholdHigh},
      {"X=", &it.X},                 {"Y=", &it.Y},
      {"Section=", &it.Section},     {"FileExt=", &it.FileExt},
  };
  std::string line = "[";
  line += section;
  line += "]";
  // Section line and key lines are cut at 512 characters, the same limit as for the item names
  // read in.
  report_line(unit, std::string_view(line).substr(0, kMaxLine));
  for (const auto& [key, field] : lines) {
    line.assign(key);
    line += field->view();
    report_line(unit, std::string_view(line).substr(0, kMaxLine));
  }
  report_line(unit, "");
}

}  // namespace

OperationalOutputState& operational_output_state() { return g_opinfo; }
void operational_output_reset() { g_opinfo = OperationalOutputState{}; }
void operational_output_register(const OPINFO_SOURCES& sources) { g_opinfo.sources = sources; }

bool opinfo_ext_is_safe(std::string_view ext) {
  if (ext.empty() || ext.size() > 32) return false;
  // The ranges are spelled out so that the result does not depend on the locale; an umlaut is
  // refused.
  return std::all_of(ext.begin(), ext.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

void SYS_OUTOPINFO(int32_t sysidx, int32_t in_unit, int32_t out_unit) {
  report_console("            Auswertung            ");
  report_console("       Operationeller Betrieb     ");
  report_console("   -------------------------------");
  const int32_t info_unit = out_unit + 1;
  const SYSCONT* sys = SYS_GETPTR(sysidx);
  const std::string opi = report_system_file(".OPI");
  // Every way out after this point runs through here, so all three units are closed however far
  // the work got.
  auto finish = [&] {
    unit_disconnect(in_unit);
    unit_disconnect(out_unit);
    unit_disconnect(info_unit);
  };
  // The tests run from left to right: the file is opened only when the system and the file exist.
  if (sys == nullptr || !unit_file_exists(opi) || FILE_OPEN_UNIT(in_unit, opi, 1, 1, 2) < 0) {
    finish();
    return;
  }
  if (!report_open(out_unit, report_system_file(".OPINFO"))) {
    finish();
    return;
  }
  int32_t status = 0;
  int32_t count = INI_GET_INT(in_unit, opi, "ITEMS", "Count", 0, status);
  if (status != 0 || count <= 0) {
    finish();
    return;
  }
  if (count > OPI_MAX_ITEMS) {
    LOG_WRITE("OP-Ausgaben: nur die ersten 1000 Eintraege werden ausgegeben <SYS_OUTOPINFO>",
              LOG_KIND_WARNING());
    count = OPI_MAX_ITEMS;
  }
  // The item names are the lines that follow the line of the Count key; a
  // file that ends early gives fewer items.
  std::vector<std::string> names;
  // This relies on the reading position the Count look-up left behind. No other look-up on in_unit
  // may come between, and all names are collected before the key look-ups below use the same unit.
  for (std::string line; static_cast<int32_t>(names.size()) < count && unit_read_line(in_unit, line);)
    names.emplace_back(trim_right_blanks(std::string_view(line).substr(0, std::min(line.size(), kMaxLine))));

  // One record serves all items; a field whose look-up fails keeps its previous text, except
  // Factor, which is set anew for each item.
  OpiItem it;
  int32_t decimals = 0;
  for (const std::string& section : names) {
    float factor = 1.0f;
    float value = 0.0f;
    it.Factor = "1.0";
    read_key(in_unit, opi, section, "Element", "", it.Element);
    read_key(in_unit, opi, section, "State", "", it.State);
    read_key(in_unit, opi, section, "ValueMode", "", it.ValueMode);
    read_key(in_unit, opi, section, "Label", "", it.Label);
    read_key(in_unit, opi, section, "Value", "", it.Value);
    read_key(in_unit, opi, section, "Unit", "", it.Unit);
    read_key(in_unit, opi, section, "Factor", "1", it.Factor);
    read_key(in_unit, opi, section, "ThresholdLow", "", it.ThresholdLow);
    read_key(in_unit, opi, section, "ThresholdHigh", "", it.ThresholdHigh);
    read_key(in_unit, opi, section, "X", "", it.X);
    read_key(in_unit, opi, section, "Y", "", it.Y);
    read_key(in_unit, opi, section, "DecimalOut", "2", it.DecimalOut);
    read_key(in_unit, opi, section, "FileExt", "", it.FileExt);
    read_key(in_unit, opi, section, "Section", "", it.Section);
    // A factor that is no number is logged and counts as 1; the item is still written, with the
    // Factor text as it was read.
    if (!read_real(it.Factor.view(), factor)) {
      factor = 1.0f;
      conversion_error(it.Factor.view());
    }
    if (!read_int(it.DecimalOut.view(), decimals)) conversion_error(it.DecimalOut.view());

    const std::string_view element = trimmed(it.Element);
    const std::string_view state = trimmed(it.State);
    const std::string_view mode = trimmed(it.ValueMode);
    // INFO, SYS and KTR are tested before the element search, so an element with one of these keys
    // cannot be reached by an item.
    if (element == "INFO") {
      const std::string_view ext = trimmed(it.FileExt);
      if (!opinfo_ext_is_safe(ext)) {
        LOG_WRITE("OP-Ausgaben: unzulaessige Dateiendung >" + std::string(ext) + "< <SYS_OUTOPINFO>!",
                  LOG_KIND_ERROR());
        // Leaves the loop over the items: neither this item nor a later one is written, while
        // those already written stay.
        break;
      }
      const std::string info = report_system_file("." + std::string(ext));
      if (!unit_file_exists(info) || FILE_OPEN_UNIT(info_unit, info, 1, 1, 2) < 0) break;
      Text512 v;
      int32_t st = 0;
      // Here State is the name of the key to look up in the other file, and Section the section it
      // stands in.
      INI_GET_STRING(info_unit, info, trimmed(it.Section), state, "", v, st);
      it.Value = st == 0 ? v : Text512();
      // Closed after each item because the next INFO item may name another file for the same unit.
      unit_disconnect(info_unit);
    } else if (element == "SYS") {
      if (state == "SIM") {
        it.Value = sys->RUNSTAMP.full();
      } else if (state == "SIMSTART" || state == "SIMEND") {
        FixedText<19> ger;
        DATE_INTERN2GER(state == "SIMSTART" ? sys->SIMBEGINN.full() : sys->SIMENDE.full(), ger);
        it.Value = ger.full();
      } else {
        it.Value = "-";
      }
    } else if (element == "KTR") {
      // With any other mode the Value text from the definition is written unchanged.
      if (mode == "LAST") format_value(it.Value, control_factor(state), factor, decimals);
    } else {
      if (mode == "LAST") {
        value = state_value(sysidx, ELEM_FIND(element), state);
      } else if (mode == "MAX") {
        value = element_maximum(ELEM_FIND(element), state);
      } else {
        value = kMissing;
      }
      format_value(it.Value, value, factor, decimals);
    }
    write_item(out_unit, section, it);
  }
  finish();
}

}  // namespace qx
