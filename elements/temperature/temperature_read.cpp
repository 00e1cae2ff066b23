// The temperature file: its settings and hypolimnion values (TEMP_READ) and
// the relation lines of the elements (TEMP_READRELATION).
#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/fixed_fields.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/message_numbers.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "elements/temperature/temperature.h"
#include "model/system_series.h"
#include "network/element_container.h"
#include "network/kind_traits.h"
#include "network/run_context.h"

namespace qx {

namespace {

// The text without leading and trailing blanks.
std::string_view strip(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return trim_right_blanks(s.substr(b));
}

// Falls back to the bare number when the unit has no connection, so a message can still name the
// source: unit 57 gives "unit 57".
std::string file_of(int32_t unit) {
  const UnitInfo* u = unit_connection(unit);
  return u != nullptr ? u->name : std::string("unit ") + std::to_string(unit);
}

void log_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }
void log_warning(std::string_view text) { LOG_WRITE(text, LOG_KIND_WARNING()); }

std::string at_line(const std::string& file, int32_t line) {
  return "Temperature file " + file + ", line " + std::to_string(line) + ": ";
}

// The value of a key of [SETTINGS], trimmed; empty when the key is missing
// or blank.
std::string settings_value(int32_t unit, std::string_view section, std::string_view key) {
  // Both cases come back as an empty string, so callers test for empty once and then apply their
  // own default.
  FixedText<512> value;
  const int32_t r = INI_FIND_KEY(unit, "", section, key, "", value);
  if (r <= 0) return {};
  return std::string(strip(value.view()));
}

bool finite_value(double v) { return std::isfinite(v); }

// A line to skip in the sections of the file: a comment or blank.
bool skipped_line(std::string_view line) {
  if (line.empty()) return true;
  if (line[0] == '#' || line[0] == '*') return true;
  return strip(line).empty();
}

// Parses a relation line by the layout of the file's version; false when a
// field does not read (or the version has no layout).
bool parse_relation(std::string_view line, std::string_view version, TempRelationLine& r) {
  // The version decides the width of one field only: zre at position 88 has 6 characters in 1.1
  // and 3 in 1.0. The digits 123456 there read as 123456 or as 123.
  const bool v10 = version == "1.0", v11 = version == "1.1";
  if (!v10 && !v11) return false;
  // The fields go into a local copy, so the caller's line keeps its old content when parsing fails
  // halfway.
  TempRelationLine p;
  p.key = text_at(line, 4, 4);
  bool ok = int_at(line, 11, 3, p.active) && int_at(line, 18, 4, p.type) && real_at(line, 25, 6, p.t_top) &&
            real_at(line, 31, 6, p.t_bottom) && int_at(line, 38, 4, p.n_layers) && real_at(line, 43, 6, p.par1) &&
            real_at(line, 49, 6, p.par2) && real_at(line, 55, 6, p.par3) && int_at(line, 62, 3, p.mode) &&
            int_at(line, 68, 4, p.source) && real_at(line, 73, 6, p.tval) && int_at(line, 80, 3, p.jgg) &&
            int_at(line, 84, 3, p.tgg) && int_at(line, 88, v11 ? 6 : 3, p.zre);
  if (!ok) return false;
  // A field that reads as infinite or NaN is refused like one that does not read.
  for (const double v : {p.t_top, p.t_bottom, p.par1, p.par2, p.par3, p.tval})
    if (!finite_value(v)) return false;
  // With source 1 a series number written in the line is dropped and does not reach the IZRE of
  // the element's relation.
  if (p.source == 1) p.zre = 0;
  // The assignment below replaces the whole of r, so the line number the caller stored there has
  // to be carried over first; the messages need it.
  p.line_no = r.line_no;
  r = p;
  return true;
}

// Reads the relation lines after the line of `Start` once, indexed by key:
// the first line of each key counts. A line that cannot be read ends the
// index. `Start` itself: absent (no relations), negative or unreadable (a
// failure of every element's reading).
enum class StartKey { absent, ok, bad };

StartKey index_relations(int32_t unit) {
  TemperatureState& st = temperature_state();
  st.relation_lines.clear();
  st.relation_index.clear();
  st.bad_relation_line = 0;
  // Set before anything is read, so an absent or bad Start is settled once too. The caller keeps
  // the returned StartKey in relation_start and does not search again for the next element.
  st.relations_indexed = true;
  FixedText<512> value;
  const int32_t r = INI_FIND_KEY(unit, "", "TEMPERATUR", "Start", "", value);
  if (r <= 0 || strip(value.view()).empty()) {
    unit_rewind(unit);
    return StartKey::absent;
  }
  // The number is only checked, for readability and sign. Where the relations begin follows from
  // the position the key search leaves the unit at: the line after Start.
  int32_t start = 0;
  if (read_I(strip(value.view()), start) != EDIT_OK || start < 0) {
    unit_rewind(unit);
    return StartKey::bad;
  }
  std::string line;
  while (unit_read_line(unit, line)) {
    const int32_t line_no = static_cast<int32_t>(unit_line_pos(unit));
    if (skipped_line(line)) continue;
    if (line[0] == '[') break;
    TempRelationLine rel;
    rel.line_no = line_no;
    if (!parse_relation(line, st.version.view(), rel)) {
      // The lines before this one stay usable. Only an element whose key is not among them gets
      // the error, in TEMP_READRELATION.
      st.bad_relation_line = line_no;
      break;
    }
    // Must come before the push_back, since the current size is the place the line is about to
    // take. Keys A, B, A give A = 0 and B = 1; the third line is stored at 2 but no key leads to
    // it. A place, unlike a pointer, stays valid while the list grows.
    st.relation_index.try_emplace(std::string(rel.key.view()), st.relation_lines.size());
    st.relation_lines.push_back(rel);
  }
  unit_rewind(unit);
  return StartKey::ok;
}

// The control relations of [TEMP_RELATION] after the line of `Start`,
// indexed once: where the first block of each element key begins. Blocks of
// several reservoirs may thus follow one another in any order; each is then
// read from its own first line. A line that cannot be read ends the index.
void index_ktr_relations(int32_t unit) {
  TemperatureState& st = temperature_state();
  st.ktr_block_start.clear();
  st.bad_ktr_line = 0;
  st.ktr_indexed = true;
  FixedText<512> value;
  const int32_t r = INI_FIND_KEY(unit, "", "TEMP_RELATION", "Start", "", value);
  int32_t start = 0;
  // Unlike the Start of [TEMPERATUR], a missing or unreadable one is no error here: the index
  // stays empty and the layered models get no control relations.
  if (r <= 0 || strip(value.view()).empty() || read_I(strip(value.view()), start) != EDIT_OK || start < 0) {
    unit_rewind(unit);
    return;
  }
  std::string line;
  while (unit_read_line(unit, line)) {
    const int32_t line_no = static_cast<int32_t>(unit_line_pos(unit));
    if (skipped_line(line)) continue;
    if (line[0] == '[') break;
    int32_t control = 0;
    // The control number is read only to test the line; TEMP_READKTRREL reads it again when the
    // block is used.
    if (!int_at(line, 19, 3, control)) {
      st.bad_ktr_line = line_no;
      break;
    }
    const FixedText<4> key = text_at(line, 4, 4);
    if (!key.view().empty()) st.ktr_block_start.try_emplace(std::string(key.view()), static_cast<size_t>(line_no - 1));
  }
  unit_rewind(unit);
}

// The hypolimnion values of [TEMP_HYPO].
void read_hypo(TEMP_OBJECT& obj, int32_t unit, const std::string& file) {
  // Zero first, so that each early return below leaves the object with no values.
  obj.NHYP = 0;
  FixedText<512> value;
  const int32_t r = INI_FIND_KEY(unit, "", "TEMP_HYPO", "Count", "", value);
  if (r <= 0 || strip(value.view()).empty()) return;
  int32_t count = 0;
  if (read_I(strip(value.view()), count) != EDIT_OK) {
    log_warning("Temperature file " + file + ": the key Count of [TEMP_HYPO] cannot be read, no hypolimnion values");
    return;
  }
  // Count decides only whether the lines are read, not how many: those up to the next section
  // count. Count = 2 above five valid lines gives NHYP = 5.
  if (count < 0) return;
  std::string line;
  int32_t n = 0;
  while (unit_read_line(unit, line)) {
    const int32_t line_no = static_cast<int32_t>(unit_line_pos(unit));
    if (skipped_line(line)) continue;
    if (line[0] == '[') break;
    // The object has 20 slots. The first 20 values are kept and the next line ends the reading.
    if (n >= 20) {
      log_error(at_line(file, line_no) + "more than 20 hypolimnion values, the line is not read");
      break;
    }
    TextLines source(line);
    ListReader reader(source);
    std::string type, key, name;
    float threshold = 0.0f;
    const int32_t rc = reader.read_all(type, key, threshold, name);
    // Running out of input ends the list and keeps the values read so far, whereas any other
    // failure discards them all.
    if (rc == EDIT_END_OF_INPUT) break;
    if (rc != EDIT_OK || !std::isfinite(threshold)) {
      log_warning(at_line(file, line_no) + "the hypolimnion value cannot be read, no hypolimnion values");
      // With n back at 0 the loop after the reading also clears the slots that earlier lines had
      // filled.
      n = 0;
      break;
    }
    const size_t k = static_cast<size_t>(n);
    const char letter = type.empty() ? ' ' : type[0];
    // Only the first letter counts, and whatever is not T or V becomes T: "Vol" gives V, a blank
    // type gives T.
    obj.CHYPTYP[k] = (letter == 'T' || letter == 'V') ? std::string_view(&letter, 1) : std::string_view("T");
    obj.CHYPKNG[k] = key;
    obj.R4HYPVAL[k] = threshold;
    obj.CHYPNAME[k] = name;
    ++n;
  }
  // The slots after the last value read stay empty.
  for (size_t k = static_cast<size_t>(n); k < 20; ++k) {
    obj.CHYPTYP[k] = "";
    obj.CHYPKNG[k] = "";
    obj.R4HYPVAL[k] = 0.0f;
    obj.CHYPNAME[k] = "";
  }
  obj.NHYP = n;
}

}  // namespace

// Creates the object and its systems before it looks at the settings. False covers both a
// switched-off module and a failure; input_error, which may be null, is set to true only for a
// setting that cannot be read.
bool TEMP_READ(int32_t unit, int32_t n_elements, int32_t report_unit, std::string_view data_set, bool* input_error) {
  TemperatureState& st = temperature_state();
  if (input_error != nullptr) *input_error = false;
  const std::string file = file_of(unit);
  st.file_name = file;
  // Both indexes are built on demand and kept, so they must be dropped here; otherwise elements
  // would get relations of the file read before. The 0 in relation_start equals StartKey::absent.
  st.relations_indexed = false;
  st.relation_lines.clear();
  st.relation_index.clear();
  st.bad_relation_line = 0;
  st.relation_start = 0;
  st.ktr_indexed = false;
  st.ktr_block_start.clear();
  st.bad_ktr_line = 0;
  if (!TEMP_ALLOCATE(1)) return false;
  const int32_t number = TEMP_CREATE();
  TEMP_OBJECT* obj = TEMP_GETOBJ(number);
  if (obj == nullptr) return false;
  obj->CDATENSATZ = data_set;
  obj->NUNITRPT = report_unit;
  if (!TEMP_SYS_ALLOCATE(number, n_elements)) return false;

  const std::string version = settings_value(unit, "SETTINGS", "VERSION");
  // Only three characters count, so "1.1.3" is taken as "1.1". A missing key means 1.0.
  // parse_relation compares this text, so it must be set before relations are read.
  st.version = version.empty() ? std::string_view("1.0") : std::string_view(version).substr(0, 3);

  auto unreadable = [&](std::string_view key) {
    log_error("Temperature file " + file + ": the value of key " + std::string(key) + " cannot be read");
    if (input_error != nullptr) *input_error = true;
    // Needed for the start temperatures, which are read after the switch has been turned on.
    st.on = false;
    return false;
  };
  const std::string aktiv = settings_value(unit, "SETTINGS", "AKTIV");
  int32_t active = 0;
  if (!aktiv.empty() && read_I(aktiv, active) != EDIT_OK) return unreadable("AKTIV");
  // A missing AKTIV leaves active at 0 and so counts as off.
  if (active < 1) return false;

  st.on = true;
  if (st.version.view() != "1.0" && st.version.view() != "1.1") {
    // The reading still ends with true here. TEMP_SETUP therefore finds the switch off and returns
    // without the message that AKTIV is off.
    st.on = false;
    log_warning("Temperature file " + file + ": layout VERSION " + std::string(st.version.view()) +
                " is not 1.0 or 1.1, temperatures are not computed");
  }
  for (const auto& [key, target] : {std::pair<std::string_view, double*>{"STARTTEMP", &st.STARTTEMP},
                                    std::pair<std::string_view, double*>{"SOHLTEMP", &st.SOHLTEMP}}) {
    const std::string v = settings_value(unit, "SETTINGS", key);
    // The default for a missing or blank key; a value that is present but unreadable or not finite
    // ends the reading instead.
    double x = 4.0;
    if (!v.empty() && (read_F(v, 0, x) != EDIT_OK || !finite_value(x))) return unreadable(key);
    *target = x;
  }
  read_hypo(*obj, unit, file);
  unit_rewind(unit);
  return true;
}

// Searches forward from the unit's current position and does not rewind, so a second call goes on
// behind the last match. A blank key takes the next relation line. The end of the section, the end
// of the file and an unreadable line all give false and leave line unchanged.
bool TEMP_READRELLINE(int32_t unit, std::string_view key, TempRelationLine& line) {
  const TemperatureState& st = temperature_state();
  const std::string_view k = trim_right_blanks(key);
  std::string text;
  while (unit_read_line(unit, text)) {
    if (skipped_line(text)) continue;
    if (text[0] == '[') return false;
    TempRelationLine rel;
    rel.line_no = static_cast<int32_t>(unit_line_pos(unit));
    if (!parse_relation(text, st.version.view(), rel)) return false;
    if (k.empty() || rel.key.view() == k) {
      line = rel;
      return true;
    }
  }
  return false;
}

// Builds the element's relation from the index, which the first call creates. status is written
// only when there is something to report, so the caller must set it to 0 beforehand. An element
// without a relation, or with an inactive one, is a normal case and returns true. TEMP_READ must
// have run, as it sets the version and clears the indexes.
bool TEMP_READRELATION(int32_t unit, int32_t element, std::string_view key, int32_t& status) {
  TemperatureState& st = temperature_state();
  if (!st.relations_indexed) st.relation_start = static_cast<int32_t>(index_relations(unit));
  const std::string& file = st.file_name;
  const std::string element_key(trim_right_blanks(key));
  if (st.relation_start == static_cast<int32_t>(StartKey::bad)) {
    st.error = true;
    log_error("Temperature file " + file + ": the key Start of [TEMPERATUR] is negative or cannot be read, " +
              "no relation of element " + element_key + " can be read");
    status = 1;
    return false;
  }
  if (st.error) return false;
  const TempRelationLine* rel = nullptr;
  // A blank key takes the first relation line of the file.
  if (element_key.empty()) {
    if (!st.relation_lines.empty()) rel = &st.relation_lines.front();
  } else if (auto it = st.relation_index.find(element_key); it != st.relation_index.end()) {
    rel = &st.relation_lines[it->second];
  }
  if (rel == nullptr) {
    // The index ended early, so the element's line may stand behind the unreadable one. Without
    // such a line, a missing key simply means no relation.
    if (st.bad_relation_line > 0) {
      log_error(at_line(file, st.bad_relation_line) + "the relation line cannot be read, no relation of element " +
                element_key + " can be read");
      status = 1;
    }
    return true;
  }
  // Comes before the checks, so an inactive line may hold an unsuitable type or series without a
  // message.
  if (rel->active < 1) return true;

  TEMP_SYSTEM* s = TEMP_GETSYS(element);
  const int32_t type = rel->type;
  if (rel->key.view().empty()) status = MSG_ERROR(MSG_TEMP_ELEMENT_MODE, element_key, "", 0) ? 1 : 0;
  if (type < 1 || type > 4) status = MSG_ERROR(MSG_TEMP_ELEMENT_MODE, element_key, "", 0) ? 1 : 0;
  // A layered model's air-temperature series is checked as a given
  // temperature's series is.
  if (!run_context().forecast_mode && type >= 1 && type <= 4 && rel->source == 2 && !ZRE_CHECKACTIVE(rel->zre)) {
    Text512 name;
    ZRE_GETNAME(ZRE_FINDBYNUMBER(rel->zre), name);
    status = MSG_ERROR(MSG_TEMP_SERIES_MISSING, rel->key.view(), "(TEMPERATUR) " + std::string(name.view()),
                       rel->zre)
                 ? 1
                 : 0;
  }
  if (type == 2 && (s == nullptr || !kind_traits(s->KSYS).temperature_passage)) {
    log_error(at_line(file, rel->line_no) + "element " + element_key +
              " is no routing reach and cannot have a reach-passage relation (type 2)");
    status = 1;
    return true;
  }
  if ((type == 3 || type == 4) && (s == nullptr || !kind_traits(s->KSYS).layered_temperature)) {
    log_error(at_line(file, rel->line_no) + "element " + element_key +
              " is no reservoir and cannot have a layered temperature model (type " + std::to_string(type) + ")");
    status = 1;
    return true;
  }
  if ((type == 3 || type == 4) && rel->n_layers > HYPO_NLAM_MAX) {
    log_error(at_line(file, rel->line_no) + "the layered temperature model of element " + element_key + " has " +
              std::to_string(rel->n_layers) + " layers, at most 20 are allowed");
    status = 1;
    return true;
  }
  if (st.error) {
    status = 1;
    return false;
  }
  // Types 2 to 4 have already been reported without a system; a type 1 relation for such an
  // element is passed over silently.
  if (s == nullptr) return true;
  try {
    switch (type) {
      case 1: {
        // The relation is filled completely before the system takes it over, so running out of
        // memory here leaves the system's previous relation and type as they were.
        auto r = std::make_unique<TEMP_TQAB>();
        r->R8TAB = st.STARTTEMP;
        r->R8TVAL = rel->tval;
        r->R4HOEHE = TEMP_MISSING_ELEVATION;
        r->IJGG = rel->jgg;
        r->ITGG = rel->tgg;
        r->IZRE = rel->zre;
        r->LAKTIV = true;
        s->PTRTQAB = std::move(r);
        s->ITYP = 1;
        break;
      }
      case 2: {
        auto r = std::make_unique<TEMP_TTRS>();
        r->R8TVAL = rel->tval;
        // Of the three parameters of the line, this type uses par2 alone.
        r->R8ALPHA = rel->par2;
        r->IJGG = rel->jgg;
        r->ITGG = rel->tgg;
        r->IZRE = rel->zre;
        r->LAKTIV = true;
        s->PTRTTRS = std::move(r);
        s->ITYP = 2;
        break;
      }
      case 3:
      case 4: {
        auto h = std::make_unique<Hypolimnion_Objekt>();
        if (!TEMP_HYPO_CREATE(*h, *rel, st.SOHLTEMP)) {
          // The error flag stays set, so the calls for later elements return false before they
          // build anything.
          st.error = true;
          return false;
        }
        if (TEMP_OBJECT* obj = TEMP_GETOBJ(1)) TEMP_OPENREPORT(*obj, *h);
        TEMP_REPORTLINE(*h, "Neues Hypolimnion-Objekt: " + element_key);
        // Indexed at the first layered model, so a file without one is never searched for control
        // relations.
        if (!st.ktr_indexed) index_ktr_relations(unit);
        if (st.bad_ktr_line > 0) {
          log_error("Temperature file " + file + ", line " + std::to_string(st.bad_ktr_line) +
                    ": the control relation cannot be read, the relations of element " + element_key +
                    " may be incomplete");
          // The element is marked as failed, but its model is still built with the relations that
          // can be read.
          status = 1;
        }
        if (auto at = st.ktr_block_start.find(element_key); at != st.ktr_block_start.end()) {
          TempControlList list;
          unit_set_line_pos(unit, at->second);
          if (TEMP_READKTRREL(unit, element_key, list) && !st.error) {
            h->NREL = list.count;
            // The list counts from 0 and the model from 1: list entry 0 goes to slot 1, and slot 0
            // is not filled. The model's arrays thus need one slot more than HYPO_NREL_MAX.
            for (int32_t k = 1; k <= h->NREL; ++k) {
              h->CFKTKNG[static_cast<size_t>(k)] = list.CFKTKNG[static_cast<size_t>(k - 1)];
              h->KTRID[static_cast<size_t>(k)] = list.KTRID[static_cast<size_t>(k - 1)];
            }
          }
          if (list.overflow_line > 0) {
            log_error(at_line(file, list.overflow_line) + "element " + element_key +
                      " has more than 20 control relations, the line is not read");
            status = 1;
          }
          unit_rewind(unit);
        }
        // The system owns the model from here on; h must not be used afterwards.
        if (!TEMP_SETHYP(element, std::move(h), type)) {
          st.error = true;
          return false;
        }
        break;
      }
      default: break;
    }
  } catch (const std::bad_alloc&) {
    st.error = true;
    return false;
  }
  st.links_ready = false;
  return true;
}

// Reads one element's block, and the unit must already stand before its first line. The block
// consists of lines with the element's key or a blank one: for key A the lines A, blank, A, B give
// three relations and stop at B. Only count is reset, so the caller passes a fresh list. The
// result is true once a line with the key itself was taken.
bool TEMP_READKTRREL(int32_t unit, std::string_view key, TempControlList& list) {
  const std::string_view k = trim_right_blanks(key);
  list.count = 0;
  bool found = false;
  std::string line;
  while (unit_read_line(unit, line)) {
    const int32_t line_no = static_cast<int32_t>(unit_line_pos(unit));
    if (skipped_line(line)) continue;
    if (line[0] == '[') return found;
    const FixedText<4> line_key = text_at(line, 4, 4);
    int32_t control = 0;
    if (!int_at(line, 19, 3, control)) {
      // The relations before this line stay in the list, and found tells whether they belong to
      // the element.
      list.bad_line = line_no;
      return found;
    }
    if (k.empty()) return found;
    const bool own = line_key.view() == k;
    if (!own && !line_key.view().empty()) return found;  // another element's block
    // Tested after the check for another element's key, so a full block followed by the next
    // element's line is no overflow.
    if (list.count == HYPO_NREL_MAX) {
      list.overflow_line = line_no;
      return found;
    }
    list.CFKTKNG[static_cast<size_t>(list.count)] = text_at(line, 11, 3);
    list.KTRID[static_cast<size_t>(list.count)] = control;
    ++list.count;
    found = found || own;
  }
  return found;
}

// Takes over the model and replaces an earlier one. Pointer and type are set together so that they
// match. Without a system the model is released on return.
bool TEMP_SETHYP(int32_t element, std::unique_ptr<Hypolimnion_Objekt> hyp, int32_t type) {
  TEMP_SYSTEM* s = TEMP_GETSYS(element);
  if (s == nullptr) return false;
  s->PTRHYP = std::move(hyp);
  s->ITYP = type;
  return true;
}

// False means the set-up must stop; temperatures that are merely switched off give true with on =
// false. The file is read through TEMP_FILE_UNIT, and the name built here serves only the message.
bool TEMP_SETUP(std::string_view base_name, int32_t n_elements, bool& on) {
  bool input_error = false;
  const std::string file = std::string(base_name) + ".TEM";
  if (!TEMP_READ(TEMP_FILE_UNIT, n_elements, TEMP_REPORT_UNIT, base_name, &input_error)) {
    temp_set_switch(false);
    on = false;
    if (input_error) return false;
    LOG_WRITE(file + ": AKTIV is off: temperatures are not computed", LOG_KIND_WARNING());
    return true;
  }
  if (!temp_switch_on()) {
    on = false;
    return true;
  }
  on = true;
  for (int32_t t = 1; t <= TEMP_COUNT(); ++t) {
    bool object_on = false;
    FixedText<4> key;
    TEMP_OBJINFO(t, object_on, key);
    if (!object_on) continue;
    for (int32_t i = 1; i <= n_elements; ++i) {
      const ELEMENT_RECORD* e = ELEM_GET(i);
      // Numbers without an element record are passed over and get no system built.
      if (e == nullptr) continue;
      if (!TEMP_BUILDSYS(t, i, i, e->KENSYS.view(), e->NAMSYS.view(), e->LKNGWEL, 0, e->KSYS,
                         std::span<const int32_t, 8>(e->IZU), std::span<const int32_t, 3>(e->IAB))) {
        MSG_ERROR(MSG_QUAL_ELEMENT_NOT_SET, "TEMPERATURE", key.full(), i);
        return false;
      }
    }
  }
  return true;
}

}  // namespace qx
