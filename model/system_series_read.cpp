// The reader of the time-series definitions file <System>.EXT.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/catalogue_lookups.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_fields.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/missing_values.h"
#include "core/platform/file_names.h"
#include "core/platform/folders.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/text_items.h"
#include "core/unit_table.h"
#include "model/system_series.h"
#include "model/system_series_spatial.h"
#include "timeseries/bin_file.h"
#include "timeseries/sqlite_ts_reader.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

// Layouts by their version: 10 for "1.0" up to 15 for "1.5".
int32_t layout_of(std::string_view version) {
  // Only the first three characters count, so "1.4.2" is read as layout 14. Text that matches no
  // known version, including the default "0" for a missing entry, ends in layout 10.
  const std::string_view v = version.substr(0, std::min<size_t>(3, version.size()));
  if (v == "1.5") return 15;
  if (v == "1.4") return 14;
  if (v == "1.3") return 13;
  if (v == "1.2") return 12;
  if (v == "1.1") return 11;
  return 10;
}

// One definition as read from a line.
struct Definition {
  // These defaults stand in for fields a layout lacks. A version 1.0 line has no column for the
  // active flag, source, elevation or gap mode, so its series is active with source 0, a missing
  // elevation and gap mode 4.
  int32_t active = 1;
  int32_t number = 0;
  int32_t interpretation = 0;
  std::string unit;
  int32_t source = 0;
  int32_t file_number = 0;
  float elevation = MISSING_VALUE;
  int32_t gap_mode = 4;
  std::string folder;  // version 1.5: folder part of the file item
  std::string file;    // version 1.5: file name
  std::string extension;
  int32_t db_series = 0;
  std::string name;
};

// The columns of the fixed layouts.
struct FixedColumns {
  size_t active, number, number_w, interp, unit, source, file, elev, gap, name;
};

// 0 marks a field the layout does not carry.
constexpr FixedColumns k14{3, 4, 6, 12, 13, 23, 35, 53, 63, 67};
// From layout 14 to 13 the number field shrinks from six characters to three, so each later column
// moves three to the left: interp goes from 12 to 9, name from 67 to 64.
constexpr FixedColumns k13{3, 4, 3, 9, 10, 20, 32, 50, 60, 64};
constexpr FixedColumns k12{3, 4, 3, 9, 10, 20, 32, 50, 0, 60};
constexpr FixedColumns k11{0, 4, 3, 9, 10, 20, 32, 50, 0, 60};
constexpr FixedColumns k10{0, 4, 3, 9, 10, 0, 32, 0, 0, 51};

// Returns false at the first field that does not read; d is then only partly filled and must not
// be used. In the fixed layouts, lines that are no definitions are sorted out only by this result
// and the callers' test for a positive number.
bool read_fixed(std::string_view line, int32_t layout, Definition& d) {
  const FixedColumns& c = layout == 14 ? k14 : layout == 13 ? k13 : layout == 12 ? k12 : layout == 11 ? k11 : k10;
  d = Definition{};
  if (c.active != 0 && !int_at(line, c.active, 1, d.active)) return false;
  if (!int_at(line, c.number, c.number_w, d.number)) return false;
  if (!int_at(line, c.interp, 1, d.interpretation)) return false;
  d.unit = std::string(text_at(line, c.unit, 10));
  if (c.source != 0 && !int_at(line, c.source, 1, d.source)) return false;
  if (!int_at(line, c.file, 8, d.file_number)) return false;
  if (c.elev != 0) {
    // Starts from 0 instead of MISSING_VALUE. elevation_is_missing accepts both, so a field that
    // reads as 0 is still treated as missing by ZRE_READ.
    d.elevation = 0.0f;
    if (!real_at(line, c.elev, 8, d.elevation)) return false;
  }
  if (c.gap != 0 && !int_at(line, c.gap, 1, d.gap_mode)) return false;
  d.name = std::string(text_at(line, c.name, 80));
  return true;
}

// A leading asterisk marks a comment line. Requiring a bar keeps section headings and entries such
// as PATHLocal= from being taken for definitions.
bool is_definition_line_15(std::string_view line) {
  return !line.empty() && line[0] != '*' && !is_blank_text(line) && line.find('|') != std::string_view::npos;
}

std::string item_text(const std::vector<UTIL_CHAR_TYPE>& items, size_t i) {
  std::string_view s = items[i].TEXT;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(trim_right_blanks(s));
}

// Items 1..10 of a version-1.5 line; false when one does not read.
bool read_items_15(const std::vector<UTIL_CHAR_TYPE>& items, Definition& d) {
  d = Definition{};
  auto ival = [&](size_t i, int32_t& v) {
    v = 0;
    return read_I(item_text(items, i), v) == EDIT_OK;
  };
  if (!ival(1, d.active) || !ival(2, d.number) || !ival(3, d.interpretation)) return false;
  d.unit = item_text(items, 4);
  if (!ival(5, d.source)) return false;
  d.elevation = 0.0f;
  if (read_F(item_text(items, 6), 0, d.elevation) != EDIT_OK) return false;
  if (!ival(7, d.gap_mode)) return false;
  const std::string file = item_text(items, 8);
  if (!ival(9, d.db_series)) return false;
  d.name = item_text(items, 10);
  // The folder part ends at the last separator; the rest is the file name.
  const size_t sep = file.find_last_of("\\/");
  // The separator stays with the folder so that the parts can be joined again by plain
  // concatenation: "data\rain.db" gives folder "data\" and file "rain.db".
  d.folder = sep == std::string::npos ? std::string() : file.substr(0, sep + 1);
  d.file = sep == std::string::npos ? file : file.substr(sep + 1);
  const size_t dot = d.file.rfind('.');
  if (dot != std::string::npos) {
    d.extension = d.file.substr(dot + 1, 3);
    for (char& ch : d.extension) ch = ascii_upper(ch);
  }
  return true;
}

// An elevation of 0 counts as not given, like the marker values. The tolerance is far below the
// spacing of floats near 777 or 9999, so for those only the exact value matches.
bool elevation_is_missing(float e) {
  for (float m : {0.0f, -777.0f, MISSING_VALUE, -9999.0f})
    if (std::fabs(e - m) <= 1e-15f) return true;
  return false;
}

// Pads with zeros on the left: 123 becomes "00000123.bin". A number of more than eight digits is
// not cut and gives a longer name.
std::string eight_digit_name(int32_t file_number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%8d", file_number);
  std::string s(buf);
  for (char& ch : s)
    if (ch == ' ') ch = '0';
  return s + ".bin";
}

bool file_present(const std::string& name) {
  if (is_blank_text(name)) return false;
  const std::optional<std::string> p = resolve_existing_path(name);
  return p.has_value() && unit_file_exists(name);
}

// The database conversions of one reading: which database and flag a
// converted file name holds.
using ConversionKey = std::tuple<std::string, int32_t>;

}  // namespace

// Call this before ZRE_READ. A path that is not empty replaces both PATHLocal and PATHNet of the
// definitions file.
void ZRE_SETZREPATH(std::string_view path) { system_series_state().zre_path = path; }

namespace {

// Why a series' unit has no factor into the simulation's units, and the
// units of the catalogue that have one for this step.
std::string unsuitable_unit_text(const Definition& d, int32_t position, int32_t step_seconds) {
  std::string t = "Time series " + std::to_string(d.number) + " (" + std::string(trim_right_blanks(d.name)) +
                  "): the unit \"" + std::string(trim_right_blanks(d.unit)) + "\" ";
  if (UNIT_COUNT() == 0) return t + "cannot be converted: no domain catalogue with a unit table is loaded";
  t += position == 0 ? "is not in the unit table of the domain catalogue"
                     : "has no factor into the simulation's units for a step of " + std::to_string(step_seconds) + " s";
  std::string taken;
  for (int32_t i = 1; i <= UNIT_COUNT(); ++i) {
    const UnitRecord* e = UNIT_ENTRY(i);
    // Keeps the list to units the user can really choose: it leaves out those without a simulation
    // factor and, for a step of 0 s, those flagged SIMTIMESTEP but not ISTIME.
    if (e == nullptr || !e->ISSIMFACTOR || (e->SIMTIMESTEP && !e->ISTIME && step_seconds == 0)) continue;
    taken += (taken.empty() ? "" : ", ") + std::string(e->KEY.view());
  }
  return t + "; the units a series may have for a step of " + std::to_string(step_seconds) +
         " s: " + (taken.empty() ? "none" : taken);
}

}  // namespace

// Makes two passes over the lines: the first counts definitions to size the container, the second
// checks each one, finds its file and creates its slot. The spatial distribution files follow, so
// their present flags must be set before the call. The result is the negation of error, which is
// not cleared at the start, so the caller must pass it in as false.
bool ZRE_READ(int32_t unit, int32_t step_seconds, std::string_view /*sim_start_zre*/, int32_t /*extra_slots*/,
              bool& error, bool& warning) {
  SystemSeriesState& st = system_series_state();
  // Each exit before the end goes through here, so the unit is left rewound on failure as it is on
  // success.
  auto finish_early = [&]() {
    unit_rewind(unit);
    return false;
  };

  // Version.
  Text512 version;
  int32_t status = 0;
  INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "0", version, status);
  const int32_t layout = layout_of(version.view());
  unit_rewind(unit);

  const std::vector<std::string>* lines_ptr = unit_text_lines(unit);
  const std::vector<std::string> no_lines;
  const std::vector<std::string>& lines = lines_ptr != nullptr ? *lines_ptr : no_lines;

  // Counting pass.
  int32_t count = 0;
  std::string last_name;
  for (const std::string& line : lines) {
    Definition d;
    if (layout == 15) {
      // Counts by form alone. Lines that later fail to read or carry a number of 0 or less are
      // included, so for version 1.5 the count is an upper bound; the fixed layouts apply the same
      // tests in both passes.
      if (is_definition_line_15(line)) ++count;
    } else if (read_fixed(line, layout, d) && d.number > 0) {
      ++count;
      last_name = d.name;
    }
  }
  unit_rewind(unit);

  if (!ZRE_ALLOCATE(count)) {
    error = MSG_ERROR(MSG_ZRE_VALUES_UNREADABLE, last_name, "", 0);
    return finish_early();
  }

  // Folders.
  st.factor_dtsec = step_seconds;
  st.PATHLocal.clear();
  st.PATHNet.clear();
  if (!st.zre_path.empty()) {
    st.PATHLocal = st.zre_path.view();
    st.PATHNet = st.zre_path.view();
  } else {
    bool local_found = false, net_found = false;
    for (const std::string& line : lines) {
      const std::string_view l = trim_right_blanks(line);
      // The first line with this key and at least one character after it wins. The key must begin
      // the line and match in case.
      if (!local_found && line.size() > 10 && line.compare(0, 10, "PATHLocal=") == 0) {
        st.PATHLocal = l.substr(std::min<size_t>(10, l.size()));
        local_found = true;
      }
      if (!net_found && line.size() > 8 && line.compare(0, 8, "PATHNet=") == 0) {
        st.PATHNet = l.substr(std::min<size_t>(8, l.size()));
        net_found = true;
      }
    }
  }
  unit_rewind(unit);
  const std::string local(st.PATHLocal.view()), net(st.PATHNet.view());

  std::map<std::string, ConversionKey> converted;  // converted file name -> database and flag
  const std::string ext_name = unit_connection(unit) != nullptr ? unit_connection(unit)->name : std::string("*.EXT");

  if (count > 0) {
    for (size_t line_no = 0; line_no < lines.size(); ++line_no) {
      const std::string& line = lines[line_no];
      Definition d;
      if (layout == 15) {
        if (!is_definition_line_15(line)) continue;
        std::vector<UTIL_CHAR_TYPE> items;
        const int32_t n = STR_SPLIT_ITEMS(line, "|", items);
        // Too few items end the whole reading, whereas a line with enough items but an unreadable
        // number costs only that line and a warning.
        if (n < 10) {
          error = MSG_ERROR(MSG_ZRE_LINE_FORMAT, line, "", 10);
          return finish_early();
        }
        // In version 1.5 an error left by an earlier line ends the reading here; the fixed layouts
        // go on checking the remaining lines.
        if (error) return finish_early();
        if (!read_items_15(items, d)) {
          LOG_WRITE("Time series definitions " + ext_name + ": line " + std::to_string(line_no + 1) +
                        " does not read and is skipped",
                    LOG_KIND_WARNING());
          continue;
        }
        if (d.file.find('.') == std::string::npos || (d.extension != "BIN" && d.extension != "DB")) {
          error = MSG_ERROR(MSG_ZRE_FOLDER, d.name, "", 0);
          continue;
        }
      } else if (!read_fixed(line, layout, d)) {
        continue;
      }
      if (d.number <= 0) continue;

      float elevation = d.elevation;
      if (elevation_is_missing(elevation)) {
        // From here on a single value stands for each form of missing, and ZRED_TEMPCORRECT
        // compares with that value before it corrects for height.
        elevation = MISSING_VALUE;
        warning = MSG_WARNING(WRN_ZRE_ELEVATION_ZERO, d.name, "", 0);
      }
      std::string net_path, local_path;
      if (layout == 15) {
        // No separator is added, so the configured path must end in one: "D:\ts\" with folder
        // "rain\" and file "a.bin" gives "D:\ts\rain\a.bin".
        net_path = net + d.folder + d.file;
        local_path = local + d.folder + d.file;
      } else {
        net_path = net + eight_digit_name(d.file_number);
        local_path = local + eight_digit_name(d.file_number);
      }
      const bool read_values = d.source <= 0;
      int16_t gap_mode = 4;
      if (layout >= 13) {
        gap_mode = static_cast<int16_t>(d.gap_mode);
        // The range is tested on the 32-bit value because the cast can wrap: 65540 would become 4
        // and look like the default mode.
        if (d.gap_mode < INT16_MIN || d.gap_mode > INT16_MAX || !TS_GAP_MODE_OK(gap_mode))
          error = MSG_ERROR(MSG_ZRE_ERROR_MODE, d.name, "", d.number);
      }
      const bool active = d.active > 0;

      const int32_t slot = st.ZRECONT.NEWID();
      if (slot == 0) {
        error = MSG_ERROR(MSG_NO_MEMORY, "ZRE ", "    ", st.ZRE_MAX);
        return finish_early();
      }
      const int32_t file_unit = ZRE_UNIT_BASE + slot;

      std::string path;
      // Only an active series needs its file; an inactive one keeps an empty path. PATHLocal is
      // tried before PATHNet, so a file present in both is taken from PATHLocal.
      if (active) {
        if (file_present(local_path)) {
          path = local_path;
        } else if (file_present(net_path)) {
          path = net_path;
        } else {
          error = MSG_ERROR(MSG_ZRE_NOT_OPENED, d.name, "", d.number);
          // The folders as the definitions name them, the project folder
          // where they name none.
          const std::string here = local.empty() ? std::string("the project folder") : local;
          std::string searched = here + " (PATHLocal)";
          if (net != local) searched += ", " + (net.empty() ? std::string("the project folder") : net) + " (PATHNet)";
          const std::string file_name = local_path.substr(local.size());
          LOG_WRITE("Time series " + std::to_string(d.number) + ": the file " + file_name +
                        " was not found; searched: " + searched,
                    "ERROR");
          return finish_early();
        }
      }

      if (active && layout == 15 && d.extension == "DB") {
        const std::string folder = local + "converted\\";
        if (!folder_exists(folder) && !folder_create(folder)) {
          error = MSG_ERROR(MSG_ZRE_NOT_EQUIDISTANT, folder, "", 0);
          continue;
        }
        // The file name without its extension, then "BIN"; a name already
        // taken by another database or flag gets the slot number as well.
        const std::string stem = d.file.substr(0, d.file.size() - d.extension.size());
        const std::string db = resolve_existing_path(path).value_or(path);
        const ConversionKey key{db, d.db_series};
        std::string target = folder + stem + "BIN";
        auto it = converted.find(target);
        bool write = true;
        if (it != converted.end()) {
          // The same database and flag were already converted in this reading, so the existing
          // file is shared instead of being written again.
          if (it->second == key) {
            write = false;
          } else {
            // The stem still ends in its dot: "rain.db" gives "rain." and normally "rain.BIN".
            // Here the dot is dropped first, so slot 7 gets "rain_7.BIN" and the other conversion
            // is not overwritten.
            target = folder + stem.substr(0, stem.size() - 1) + "_" + std::to_string(slot) + ".BIN";
          }
        }
        if (write) {
          std::vector<DATE_VALUE> dates;
          std::vector<float> values;
          if (!SQLTS_READ(db, dates, values, d.db_series)) {
            error = MSG_ERROR(MSG_ZRE_VALUES_UNREADABLE, d.name, "", 0);
          } else {
            const int32_t rc = BIN_WRITESERIES(file_unit, target, false, static_cast<int32_t>(dates.size()), dates,
                                               values);
            FILE_CLOSE(file_unit);
            if (rc < 0) {
              error = MSG_ERROR(MSG_ZRE_FOLDER, d.name, "", 0);
            } else {
              // Recorded only after a successful write, so a failed conversion is not shared with
              // later series.
              converted.emplace(target, key);
            }
          }
        }
        path = target;
      }

      // Once an error stands, neither this line nor a later one creates a definition.
      if (error) continue;

      float factor = 1.0f;
      int32_t position = 0;  // the unit in the catalogue
      int32_t interpretation = 2;
      if (active) {
        // Opened only to prove that it can be, then closed at once; ZRE_CREATE gets the unit
        // number and the path.
        const bool opened = FILE_OPEN_BINARY(file_unit, path, 1) == FILE_RC_OK;
        FILE_CLOSE(file_unit);
        if (!opened) {
          error = MSG_ERROR(MSG_ZRE_NOT_OPENED, d.name, "", d.number);
          LOG_WRITE("Time series " + std::to_string(d.number) + ": the file " + path + " cannot be opened", "ERROR");
          continue;
        }
        if (is_blank_text(path)) {
          error = MSG_ERROR(MSG_ZRE_FILENAME, d.name, "", 0);
          continue;
        }
        if (is_blank_text(d.unit)) {
          error = MSG_ERROR(MSG_ZRE_UNIT_INVALID, d.name, "", 0);
          continue;
        }
        // The call also sets position, and 0 there means the unit is not in the table. A factor of
        // -9999 means the unit is known but has no factor for this step.
        factor = UNIT_SIMFACTOR(position, d.unit, step_seconds);
        if (position == 0 || std::fabs(factor + 9999.0f) <= 1e-6f) {
          error = MSG_ERROR(MSG_ZRE_UNIT_UNSUITABLE, d.name, "", 0);
          LOG_WRITE(unsuitable_unit_text(d, position, step_seconds), "ERROR");
        }
        // Values outside 1 to 5 fall back to 2, which an inactive series also gets.
        interpretation = d.interpretation >= 1 && d.interpretation <= 5 ? d.interpretation : 2;
      }

      // Inactive series are created too and take a slot, with unit 0, factor 1 and an empty file
      // name.
      ZRE_DEFINITION def;
      def.number = d.number;
      def.factor = factor;
      def.elevation = elevation;
      def.unit = active ? file_unit : 0;
      def.interpretation = interpretation;
      def.gap_mode = gap_mode;
      def.active = active;
      def.read_values = read_values;
      def.file_name = path;
      def.name = d.name;
      def.unit_text = d.unit;
      def.unit_position = position;
      if (!ZRE_CREATE(slot, def)) {
        error = true;
        return finish_early();
      }
    }
  }

  // The spatial distribution files.
  for (ZredKind kind : {ZredKind::Rain, ZredKind::Temp, ZredKind::Etp}) {
    // Reached even with no definitions at all. A kind that is not present returns true and changes
    // nothing, and a failure in one kind does not keep the others from being read.
    int32_t kind_status = 0;
    if (!ZRED_READFILE(kind, kind_status)) error = true;
  }
  unit_rewind(unit);
  return !error;
}

}  // namespace qx
