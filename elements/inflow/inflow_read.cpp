// The inflow file <System>.EIN read from its held lines: the layout
// version, the table forms 1.2 (items by column name) and 1.3 (fixed
// columns), the old fixed-column layout 1.1, every check with its numbered
// message, the normalisation and the storing of the key line and of the
// substance lines.
#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>

#include "core/fixed_fields.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/text_items.h"
#include "core/unit_table.h"
#include "elements/inflow/inflow.h"
#include "elements/inflow/inflow_quality_ops.h"
#include "model/system_series.h"
#include "network/run_context.h"

namespace qx {

namespace {

constexpr size_t kItemWidth = 100;  // characters of a 1.2 item that a number is read from

std::string upper(std::string_view s) {
  std::string u(trim_right_blanks(s));
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

bool blank_line(std::string_view line) { return is_blank_text(line); }

// The record of a line in the fixed columns of layouts 1.1 and 1.3; false
// when a number field does not read (or reads as no finite number).
bool parse_fixed(std::string_view line, EINDATA& d, std::array<size_t, 2>* fault = nullptr) {
  FieldReader f{line, FieldReader::Numbers::finite};
  f.A(4, d.KENSYS);
  f.I(11, 3, d.CALCMODE);
  f.F(17, 8, d.QM);
  f.I(26, 3, d.JGG);
  f.I(30, 3, d.WGG);
  f.I(34, 3, d.TGG);
  f.I(40, 8, d.DATEIID);
  f.F(49, 5, d.FAKTOR);
  f.A(57, d.STOFFKNG);
  f.A(63, d.STOFFTYP);
  f.A(66, d.STOFFSYSVERWEIS);
  f.I(71, 3, d.STOFFQABVERWEIS);
  if (!f.ok() && fault != nullptr) *fault = {f.fault_column(), f.fault_width()};
  return f.ok();
}

// One item of a 1.2 line into the field its column names; false when a
// number does not read. Names not known are skipped.
bool fill_item(std::string_view name, std::string_view item, EINDATA& d) {
  const auto integer = [&](int32_t& v) { return int_at(item, 1, kItemWidth, v); };
  const auto real = [&](float& v) {
    float x = v;
    if (!real_at(item, 1, kItemWidth, x) || !std::isfinite(x)) return false;
    v = x;
    return true;
  };
  if (name == "KENSYS") d.KENSYS = item;
  else if (name == "CALCMODE") return integer(d.CALCMODE);
  else if (name == "QM") return real(d.QM);
  else if (name == "JGG") return integer(d.JGG);
  else if (name == "WGG") return integer(d.WGG);
  else if (name == "TGG") return integer(d.TGG);
  else if (name == "DATEIID") return integer(d.DATEIID);
  else if (name == "FAKTOR") return real(d.FAKTOR);
  else if (name == "STOFFKNG") d.STOFFKNG = item;
  else if (name == "STOFFTYP") d.STOFFTYP = item;
  else if (name == "STOFFSYSVERWEIS") d.STOFFSYSVERWEIS = item;
  else if (name == "STOFFQABVERWEIS") return integer(d.STOFFQABVERWEIS);
  return true;
}

// The held lines indexed once per run: the first line of every key.
void build_index(InflowState& s, size_t from, bool v11) {
  s.first_line.clear();
  s.unreadable.clear();
  s.index_built = true;
  for (size_t k = from; k < s.EIN_DATASET.size(); ++k) {
    const std::string_view line = s.EIN_DATASET[k];
    std::string key;
    if (v11) {
      if (!line.empty() && line[0] == '*') continue;
      EINDATA d;
      std::array<size_t, 2> fault{};
      if (!parse_fixed(line, d, &fault)) {
        // A data line of a key that does not read: kept to report it as such.
        const std::string bad = upper(text_at(line, 4, 4));
        if (char_at(line, 1) == ' ' && !bad.empty())
          s.unreadable.try_emplace(bad, unreadable_field_text(line, k + 1, fault[0], fault[1]));
        continue;
      }
      key = upper(d.KENSYS.full());
    } else {
      const Text512 item = STR_ITEM(line, "|", 1);
      if (item.len() > 4) continue;
      key = item.str();
    }
    if (!key.empty()) s.first_line.try_emplace(key, k);
  }
}

// The checks of one record in their order; every test is made before the
// status is looked at. Messages name `name`.
void check_record(EINDATA& d, std::string_view name, bool series_test, bool& error, bool& warning) {
  const RunContext& c = run_context();
  const bool forecast = c.forecast_mode;
  const auto E = [&](int32_t n, std::string_view text2, int32_t ival = 0) {
    error = MSG_ERROR(n, name, text2, ival) || error;
  };
  if (d.CALCMODE != 1 && d.CALCMODE != 2) E(MSG_EIN_MODE, EIN_KIND_TEXT);
  if (!forecast) {
    if (d.CALCMODE == 1 && d.QM < 0.0f) warning = MSG_WARNING(WRN_EIN_MEAN_NEGATIVE, name, EIN_KIND_TEXT, 0) || warning;
    if (d.WGG > 0 && !c.has_wgg) E(MSG_SECTION_MISSING, "WGG ");
    if (d.JGG > 0 && !c.has_jgg) E(MSG_SECTION_MISSING, "JGG ");
    if (d.TGG > 0 && !c.has_tgg) E(MSG_SECTION_MISSING, "TGG ");
    if (d.CALCMODE == 2 && d.DATEIID < 1) E(MSG_EIN_SERIES_NUMBER, EIN_KIND_TEXT, d.DATEIID);
    if (series_test && d.CALCMODE == 2 && !ZRE_CHECKACTIVE(d.DATEIID))
      E(MSG_EIN_SERIES_MISSING, EIN_KIND_TEXT, d.DATEIID);
    if (d.CALCMODE == 2 && d.FAKTOR < 0.0f) E(MSG_EIN_FACTOR, EIN_KIND_TEXT);
  }
  if (c.quality_on) {
    const InflowQualityOps& q = inflow_quality_ops();
    if (!q.QUALPAR_FIND_KNG) {
      LOG_WRITE("Water quality of inflow elements (element " + std::string(trim_right_blanks(name)) +
                    ") is not available in this program.",
                LOG_KIND_ERROR());
      error = true;
      return;
    }
    d.IQUALPAR = q.QUALPAR_FIND_KNG(d.STOFFKNG.view());
    if (d.IQUALPAR == 0 && !d.STOFFSYSVERWEIS.empty()) {
      warning = MSG_WARNING(WRN_EIN_SUBSTANCE_REFERENCE, name, d.STOFFSYSVERWEIS.full(), 0) || warning;
      d.STOFFSYSVERWEIS.clear();
      d.STOFFQABVERWEIS = 1;
    }
  }
}

void normalise(EINDATA& d) {
  if (d.CALCMODE == 1) d.DATEIID = 0;
  d.FAKTOR = d.FAKTOR / 100.0f;
  d.QM = std::fabs(d.QM);
}

// A record of the element that is there but does not read, in the log.
void log_unreadable(int32_t unit, std::string_view key, const std::string& what) {
  std::string name = ".EIN";
  if (const UnitInfo* u = unit_connection(unit)) {
    const size_t p = u->name.find_last_of("/\\");
    name = p == std::string::npos ? u->name : u->name.substr(p + 1);
  }
  LOG_WRITE(std::string(LOG_SEPARATOR()) + name + ": inflow " + std::string(trim_right_blanks(key)) + ": " + what,
            LOG_KIND_ERROR());
}

void record_not_found(std::string_view key, bool& error) {
  error = MSG_ERROR(MSG_RECORD_NOT_FOUND, key, EIN_KIND_TEXT, 0) || error;
}

}  // namespace

void EINDATA_INIT(EINDATA& data) { data = EINDATA{}; }

bool EIN_READ(int32_t i, int32_t element, std::string_view key, int32_t unit, bool& error, bool& warning,
              bool has_jgg, bool has_wgg, bool has_tgg) {
  InflowState& s = inflow_state();
  // The held lines are the only source: without them no element has a record.
  if (s.EIN_DATASET.empty()) {
    record_not_found(key, error);
    return false;
  }
  if (s.VERSION.empty()) {
    FixedText<3> v;
    INI_FIND_KEY_LINES(static_cast<int32_t>(s.EIN_DATASET.size()), s.EIN_DATASET, "SETTINGS", "VERSION", "1.0", v);
    s.VERSION = v;
    const std::string_view found = s.VERSION.view();
    if (found != "1.1" && found != "1.2" && found != "1.3") {
      // Said once for the file: no element of it can be read.
      std::string name = ".EIN";
      if (const UnitInfo* u = unit_connection(unit)) {
        const size_t p = u->name.find_last_of("/\\");
        name = p == std::string::npos ? u->name : u->name.substr(p + 1);
      }
      LOG_WRITE(name + ": VERSION " + std::string(found) + " has no layout (the versions read are 1.1, 1.2 and 1.3)",
                LOG_KIND_ERROR());
    }
  }
  const std::string_view version = s.VERSION.view();
  if (version == "1.1") return EIN_READ_V11(i, element, key, unit, error, warning, has_jgg, has_wgg, has_tgg);
  if (version == "1.2" || version == "1.3")
    return EIN_READ_FIELDS(i, element, key, unit, error, warning, has_jgg, has_wgg, has_tgg);
  error = true;
  return false;
}

bool EIN_PARSERECORD(int32_t /*unit*/, std::string_view key, int32_t accepted, bool /*pass*/, EINDATA& data,
                     size_t& line) {
  InflowState& s = inflow_state();
  const bool fixed = s.VERSION.view() == "1.3";
  const std::string_view k = trim_right_blanks(key);
  EINDATA_INIT(data);
  for (;;) {
    if (line >= s.EIN_DATASET.size()) {
      s.end_mark = true;
      return false;
    }
    const std::string_view text = s.EIN_DATASET[line++];
    if (blank_line(text) || text[0] == '#') return false;
    if (fixed) {
      std::array<size_t, 2> fault{};
      if (!parse_fixed(text, data, &fault)) {
        s.read_fault = unreadable_field_text(text, line, fault[0], fault[1]);
        s.end_mark = true;
        return false;
      }
    } else {
      for (int32_t n = 1; n <= EIN_NFIELDS; ++n) {
        bool at_end = false;
        const Text512 item = STR_ITEM(text, "|", n, &at_end);
        if (at_end && n < EIN_NFIELDS) return false;
        const std::string name = upper(s.EIN_FIELDS[static_cast<size_t>(n - 1)].view());
        const std::string_view value = item.view();
        if (!fill_item(name, value, data)) {
          s.read_fault = "line " + std::to_string(line) + ": the value of " + name + " cannot be read: \"" +
                         std::string(trim_right_blanks(value)) + "\"";
          s.end_mark = true;
          return false;
        }
      }
    }
    const std::string_view rk = data.KENSYS.view();
    if (accepted == 0) {
      if (rk == k) return true;
      continue;  // not the element's line: the next one
    }
    return rk.empty();  // a continuation line, or the next element begins
  }
}

bool EIN_SETRECORD(int32_t i, int32_t element, const EINDATA& data) {
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr) return false;
  r->IELEM = element;
  r->KENSYS = data.KENSYS;
  r->QM = data.QM;
  r->FAKTOR = data.FAKTOR;
  r->JGG = data.JGG;
  r->WGG = data.WGG;
  r->TGG = data.TGG;
  r->DATEIID = data.DATEIID;
  r->IZRE = 0;
  r->NPROG = 0;
  r->QEIN = {0.0f, 0.0f};
  r->QMAX = 0.0f;
  r->IsPROG = false;
  r->IsSCE = false;
  ++inflow_state().nrec;
  return true;
}

bool EIN_ALLOC_SUBSTANCES(int32_t i, int32_t n) {
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr) return false;
  r->NSTOFF = std::max(n, 0);
  r->PTRSTOFF.clear();
  if (n <= 0) return false;
  try {
    r->PTRSTOFF.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    r->NSTOFF = 0;
    return false;
  }
  return true;
}

bool EIN_SETSUBSTANCE(int32_t i, int32_t j, const EINDATA& data) {
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr || j < 1 || j > r->NSTOFF || static_cast<size_t>(j) > r->PTRSTOFF.size()) return false;
  EINSTOFF& e = r->PTRSTOFF[static_cast<size_t>(j - 1)];
  e = EINSTOFF{};
  e.IQUALPAR = data.IQUALPAR;
  e.STOFFTYP = data.STOFFTYP;
  e.STOFFSYSVERWEIS = data.STOFFSYSVERWEIS;
  e.IREFQAB = data.STOFFQABVERWEIS;
  e.IREFELEM = 0;
  e.QM = data.QM;
  e.FAKTOR = data.FAKTOR;
  e.JGG = data.JGG;
  e.WGG = data.WGG;
  e.TGG = data.TGG;
  e.DATEIID = data.DATEIID;
  e.R4STOFF = {0.0f, 0.0f};
  return true;
}

bool EIN_READ_FIELDS(int32_t i, int32_t element, std::string_view key, int32_t unit, bool& error, bool& warning,
                     bool /*has_jgg*/, bool /*has_wgg*/, bool /*has_tgg*/) {
  InflowState& s = inflow_state();
  const int32_t n = static_cast<int32_t>(s.EIN_DATASET.size());
  // The column names, once per run.
  if (!s.fields_read) {
    s.fields_read = true;
    Text512 value;
    INI_FIND_KEY_LINES(n, s.EIN_DATASET, "SYSTEMELEMENT", "Fields", " ", value);
    for (int32_t k = 1; k <= EIN_NFIELDS; ++k) {
      bool at_end = false;
      s.EIN_FIELDS[static_cast<size_t>(k - 1)] = STR_ITEM(value.view(), "|", k, &at_end);
      if (at_end) break;
    }
  }
  {
    Text512 value;
    if (INI_FIND_KEY_LINES(n, s.EIN_DATASET, "SYSTEMELEMENT", "Start", "1", value) == -123) {
      record_not_found(key, error);
      return false;
    }
  }
  if (!s.index_built) build_index(s, 0, false);
  const auto found = s.first_line.find(std::string(trim_right_blanks(key)));
  const size_t first = found != s.first_line.end() ? found->second : s.EIN_DATASET.size();
  s.end_mark = false;

  // Counting: the key line and its continuation lines.
  int32_t count = 0;
  EINDATA d;
  size_t line = first;
  s.read_fault.clear();
  while (!s.end_mark && EIN_PARSERECORD(unit, key, count, count > 0, d, line)) ++count;
  if (count == 0) {
    // The element's line is there but does not read: reported as
    // unreadable (file, line, field, element); only a missing one is 150.
    if (found != s.first_line.end() && !s.read_fault.empty()) {
      log_unreadable(unit, key, s.read_fault);
      error = true;
    } else {
      record_not_found(key, error);
    }
    return false;
  }
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr) return false;
  const int32_t nstoff = std::max(count - 1, 0);
  r->NSTOFF = nstoff;
  r->PTRSTOFF.clear();
  if (nstoff >= 1 && !EIN_ALLOC_SUBSTANCES(i, nstoff)) {
    error = MSG_ERROR(MSG_NO_MEMORY, EIN_KIND_TEXT, "    ", 0) || error;
    return false;
  }

  // Storing.
  line = first;
  s.end_mark = false;
  bool status = false;
  for (int32_t rec = 1;; ++rec) {
    if (!EIN_PARSERECORD(unit, key, rec - 1, rec > 1, d, line)) break;
    check_record(d, d.KENSYS.full(), true, status, warning);
    if (status) {
      error = true;
      return false;
    }
    normalise(d);
    if (rec == 1) {
      EIN_SETRECORD(i, element, d);
      continue;
    }
    d.STOFFQABVERWEIS = 1;
    if (!EIN_SETSUBSTANCE(i, rec - 1, d)) {
      error = true;
      return false;
    }
  }
  return !s.error;
}

bool EIN_READ_V11(int32_t i, int32_t element, std::string_view key, int32_t unit, bool& error, bool& warning,
                  bool /*has_jgg*/, bool /*has_wgg*/, bool /*has_tgg*/) {
  InflowState& s = inflow_state();
  if (!s.index_built) {
    FixedText<3> v;
    const int32_t at = INI_FIND_KEY_LINES(static_cast<int32_t>(s.EIN_DATASET.size()), s.EIN_DATASET, "SETTINGS",
                                          "VERSION", "0", v);
    // The records follow the VERSION line.
    build_index(s, at > 0 ? static_cast<size_t>(at) : 0, true);
  }
  const auto found = s.first_line.find(upper(key));
  if (found == s.first_line.end()) {
    if (const auto bad = s.unreadable.find(upper(key)); bad != s.unreadable.end()) {
      log_unreadable(unit, key, bad->second);
      error = true;
    } else {
      record_not_found(key, error);
    }
    return false;
  }
  EINDATA d;
  parse_fixed(s.EIN_DATASET[found->second], d);
  d.KENSYS = upper(d.KENSYS.full());
  bool status = false;
  check_record(d, key, true, status, warning);
  normalise(d);
  if (status) {
    error = true;
    return false;
  }
  EIN_SETRECORD(i, element, d);
  return !s.error;
}

}  // namespace qx
