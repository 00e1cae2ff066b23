// The outlet cells of the catchments of a GIS_FLOWTIME run and the
// time-area functions of the catchments of its mapping file.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/console.h"
#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_messages.h"
#include "tasks/grids/flowtime_zfl.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

void zfl_console(std::string_view text, int32_t blank_lines) { CONSOLE_WRITE(text, 20, blank_lines, false, false); }

bool zfl_fail(const std::string& cp1252) {
  task_log_error(cp1252);
  return false;
}

std::string zfl_named(std::string_view before, std::string_view name, std::string_view after) {
  std::string m = utf8_to_cp1252(before);
  m.append(trim_right_blanks(name));
  m += utf8_to_cp1252(after);
  return m;
}

// The catchment table of a run: the outlet (largest flow accumulation) of
// every catchment id in the order the ids first appear.
struct ZflSlot {
  int32_t id = 0;
  int32_t max = -2147483647;
  int32_t row = 0;
  int32_t col = 0;
};

// One pair of a function: a blank, T in F10.2, a blank, F in I13.
std::string zfl_pair(float t, int64_t f) {
  std::string line = " ";
  put_F(line, t, 10, 2);
  line += ' ';
  put_I(line, f, 13);
  return line;
}

// One mapping line: name, integer id and real area, in free format.
bool zfl_mapping_line(std::string_view line, std::string& name, int32_t& id, float& area) {
  TextLines lines(line);
  ListReader reader(lines);
  name.clear();
  return reader.read_all(name, id, area) == EDIT_OK && !name.empty();
}

}  // namespace

bool TLOWTIME_PROCESS_CALCNODES(TFLOWTIME& job) {
  GisWorkArrays& w = grids_state().work;
  zfl_console(" Bestimmung der Einzugsgebietsknoten ...", 1);
  zfl_console(" ... ", 1);
  const int32_t nrows = job.NROWS, ncols = job.NCOLS;
  const int32_t nd = flowtime_nodata_int(job);
  // More slots than cells would never be taken.
  const int64_t cells = static_cast<int64_t>(nrows) * ncols;
  const size_t capacity = static_cast<size_t>(std::min<int64_t>(job.CountEzg, cells));
  std::vector<ZflSlot> slots;
  std::unordered_map<int32_t, size_t> slot_of;
  try {
    slots.reserve(capacity);
    slot_of.reserve(std::min<size_t>(capacity, 1 << 16));
  } catch (const std::bad_alloc&) {
    return zfl_fail("\"CountEzg\" konnte nicht allokiert werden {TLOWTIME_PROCESS_CALCNODES}!");
  }
  int32_t last_id = 0;
  size_t last_slot = 0;
  for (int32_t r = 1; r <= nrows; ++r) {
    std::string line = " Verarbeitung von Zeile: ";
    put_I(line, r, 8);
    zfl_console(line, 0);
    const std::span<const int32_t> ids = w.M_I4EZGID2D.row(r);
    const std::span<const int32_t> acc = w.M_I4FLOWACC2D.row(r);
    for (int32_t c = 1; c <= ncols; ++c) {
      const int32_t id = ids[static_cast<size_t>(c - 1)];
      // Id 0 marks no catchment, like the no-data value.
      if (id == nd || id == 0) continue;
      if (slots.empty() || id != last_id) {
        const auto found = slot_of.find(id);
        if (found != slot_of.end()) {
          last_slot = found->second;
        } else if (slots.size() < capacity) {
          last_slot = slots.size();
          slots.push_back(ZflSlot{id});
          slot_of.emplace(id, last_slot);
        } else {
          std::string m = "EzgID mit der ID \"";
          put_I(m, id, 10);
          return zfl_fail(m + "\" nicht gefunden! {TLOWTIME_PROCESS_CALCNODES}!");
        }
        last_id = id;
      }
      ZflSlot& slot = slots[last_slot];
      const int32_t a = acc[static_cast<size_t>(c - 1)];
      if (a > slot.max) {
        slot.max = a;
        slot.row = r;
        slot.col = c;
      }
    }
  }
  zfl_console(" Vektor der Einzugsgebietsknoten setzen ...", 1);
  zfl_console(" ... ", 1);
  std::fill(w.M_I4EZGNODES2D.cells().begin(), w.M_I4EZGNODES2D.cells().end(), nd);
  for (const ZflSlot& slot : slots)
    if (slot.row > 0) w.M_I4EZGNODES2D(slot.row, slot.col) = 1;
  return true;
}

bool TFLOWTIME_PROCESS_CALCZFL(TFLOWTIME& job) {
  zfl_console(" Berechnung der Zeitflaeckenfunktionen ... ", 1);
  zfl_console("", 1);
  zfl_console(" Einlesen von: MappingSysElemEzgId", 0);
  const int32_t n = job.OBJNR;
  const int32_t map_unit = n + 915, out_unit = n + 919;
  const std::string_view mapping = job.MappingSysElemEzgId.view();
  const std::string_view output = job.OutputZfl.view();
  const auto close_all = [&](bool result) {
    FILE_CLOSE(out_unit);
    FILE_CLOSE(map_unit);
    return result;
  };
  if (FILE_OPEN_TEXT(map_unit, mapping, 1) != 1) {
    return close_all(zfl_fail(zfl_named("Fehler beim Öffnen der Datei \"", mapping, "\" {TFLOWTIME_PROCESS_CALCZFL}")));
  }
  if (FILE_OPEN_TEXT(out_unit, output, 3) != 1) {
    return close_all(zfl_fail(zfl_named("Fehler beim Öffnen der Datei \"", output, "\" {TFLOWTIME_PROCESS_CALCZFL}")));
  }
  // The flow times of the cells with a system-element id.
  std::vector<std::pair<int32_t, float>>& entries = flowtime_entries();
  if (entries.empty()) {
    return close_all(zfl_fail(zfl_named("In temporärer Datei \"", job.WORKFILE.view(),
                                        "\" sind keine Einträge zur Ermittlung von Zeitflächenfunktionen enthalten! "
                                        "{TFLOWTIME_PROCESS}_CALCZFL")));
  }
  // The times grouped by id without sorting them: a slot per id in the
  // order the ids first appear, the times of a slot side by side.
  std::unordered_map<int32_t, int32_t> slot_of;
  std::vector<int64_t> slot_start;
  std::vector<float> grouped;
  try {
    int32_t last_id = 0, last_slot = -1;
    const auto slot = [&](int32_t id) {
      if (last_slot < 0 || id != last_id) {
        auto it = slot_of.find(id);
        if (it == slot_of.end()) {
          it = slot_of.emplace(id, static_cast<int32_t>(slot_start.size())).first;
          slot_start.push_back(0);
        }
        last_id = id;
        last_slot = it->second;
      }
      return static_cast<size_t>(last_slot);
    };
    for (const auto& e : entries) ++slot_start[slot(e.first)];
    int64_t offset = 0;
    for (int64_t& n : slot_start) offset += std::exchange(n, offset);
    slot_start.push_back(offset);
    grouped.resize(entries.size());
    std::vector<int64_t> fill(slot_start.begin(), slot_start.end() - 1);
    for (const auto& e : entries) grouped[static_cast<size_t>(fill[slot(e.first)]++)] = e.second;
  } catch (const std::bad_alloc&) {
    return close_all(zfl_fail(utf8_to_cp1252("Vektor für Zeitflächenfunktion(Fliesszeit) konnte nicht allokiert "
                                             "werden {TLOWTIME_PROCESS_CALCZFL}!")));
  }
  const float dt = job.deltaT_h;
  const double cell_area = static_cast<double>(job.CELLSIZE) * static_cast<double>(job.CELLSIZE);
  // The class bounds, summed class by class as the classes are counted.
  float bounds[501];
  bounds[0] = 0.0f;
  for (int32_t m = 1; m <= 500; ++m) bounds[m] = bounds[m - 1] + dt;
  int64_t in_class[502];
  float classes[501];
  std::string_view line;
  std::string name;
  int32_t line_number = 0;
  while (unit_read_line_view(map_unit, line)) {
    ++line_number;
    if (line.empty() || line.front() == '#' || is_blank_text(line)) continue;
    int32_t id = 0;
    float area = 0.0f;
    if (!zfl_mapping_line(line, name, id, area)) {
      std::string m = "Fehler beim Lesen der Zeile ";
      put_I(m, line_number, 0);
      return close_all(zfl_fail(m + zfl_named(" in Datei \"", mapping, "\" {TFLOWTIME_PROCESS_CALCZFL}!")));
    }
    const std::string shown = " Verarbeiten von Ezg: " + name;
    LOG_WRITE(shown);
    zfl_console(shown, 0);
    const auto found = slot_of.find(id);
    const float* first = nullptr;
    const float* last = nullptr;
    if (found != slot_of.end()) {
      first = grouped.data() + slot_start[static_cast<size_t>(found->second)];
      last = grouped.data() + slot_start[static_cast<size_t>(found->second) + 1];
    }
    float substitute[5];
    std::string suffix;
    if (first == last) {
      // No cell: five cells of equal area at fifths of the time to travel
      // sqrt(area/2) metres at 0.15 m/s.
      suffix = " (ohne Elemente)";
      const float t = std::sqrt(area * 0.5f) / 0.15f / 3600.0f / 5.0f;
      for (int k = 1; k <= 5; ++k) substitute[k - 1] = t * static_cast<float>(k);
      first = substitute;
      last = substitute + 5;
    }
    const size_t count = static_cast<size_t>(last - first);
    // Classes: each time counts in the first class whose bound is not below
    // it; the classes end with the one that holds the largest time, at most
    // 500 of them.
    const float largest = *std::max_element(first, last);
    const int32_t k = static_cast<int32_t>(std::min<std::ptrdiff_t>(
        500, std::max<std::ptrdiff_t>(1, std::lower_bound(bounds + 1, bounds + 501, largest) - bounds)));
    std::fill(in_class, in_class + k + 2, 0);
    for (const float* t = first; t != last; ++t) {
      // The bounds lie close to m * deltaT_h: a guess from the quotient,
      // moved to the first bound not below the time.
      const float q = *t / dt;
      int32_t m = !(q >= 1.0f) ? 1 : q > static_cast<float>(k) ? k + 1 : static_cast<int32_t>(q);
      while (m > 1 && !(bounds[m - 1] < *t)) --m;
      while (m <= k && bounds[m] < *t) ++m;
      ++in_class[m];
    }
    size_t counted = 0;
    for (int32_t m = 1; m <= k; ++m) {
      counted += static_cast<size_t>(in_class[m]);
      classes[m] = static_cast<float>(std::trunc(static_cast<double>(counted) * cell_area));
    }
    if (counted < count) {
      std::string m = zfl_named("Zeitflächenfunktion von Ezg: ", name, " nach 500 Klassen beendet, ");
      put_I(m, static_cast<int64_t>(count - counted), 0);
      task_log_warning(m + " Zellen nicht erfasst! {TFLOWTIME_PROCESS_CALCZFL}");
    }
    std::string czeile = "          0 1 1 0 0                ";
    czeile.resize(512, ' ');
    const std::string_view bare = trim_right_blanks(name);
    czeile.replace(0, std::min<size_t>(bare.size(), 512), bare.substr(0, 512));
    std::string field;
    put_I(field, static_cast<int64_t>(largest / dt) + 3, 4);
    put_F(field, dt, 4, 2);
    czeile.replace(19, 8, field);
    field.clear();
    put_F(field, 3000.0f, 8, 2);
    czeile.replace(28, 7, field.substr(0, 7));
    const float top = classes[k];
    const float factor = std::abs(top) > 1e-6f ? area / top : 1.0f;
    bool ok = grid_write_line(out_unit, "ZFL       Fuer das Teilgebiet: " + std::string(bare) + suffix) &&
              grid_write_line(out_unit, czeile) && grid_write_line(out_unit, "XY-WERTE T in h     F in m**2") &&
              grid_write_line(out_unit, zfl_pair(0.0f, 0));
    float t = 0.0f;
    for (int32_t m = 1; ok && m <= k; ++m) {
      t += dt;
      ok = grid_write_line(out_unit, zfl_pair(t, std::lround(factor * classes[m])));
    }
    ok = ok && grid_write_line(out_unit, zfl_pair(3000.0f, std::lround(factor * classes[k])));
    if (!ok) {
      return close_all(
          zfl_fail(zfl_named("Fehler beim Schreiben der Werte in Datei \"", output, "\" {TFLOWTIME_PROCESS_CALCZFL}!")));
    }
  }
  return close_all(true);
}

}  // namespace qx
