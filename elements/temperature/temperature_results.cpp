#include "elements/temperature/temperature_results.h"

#include <array>
#include <cmath>
#include <new>
#include <string>

#include "core/file_units.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/system_states.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "elements/temperature/temperature.h"
#include "network/value_checks.h"
#include "timeseries/result_files.h"
#include "timeseries/result_layout.h"

namespace qx {

namespace {

TempResultsState g_temp_results;             // the module's one state

// What each key's value is, for the report of a value that is not finite.
constexpr std::array<std::string_view, TEMP_NKEYS> KEY_WHAT = {
    "temperature result T1Z", "temperature result T1A", "temperature result T2A", "temperature result T3A",
    "temperature result TVM", "temperature result TVU", "temperature result TVO", "temperature result VHY"};

// The unit of every temperature column: "oC" right-aligned in 15.
constexpr std::string_view TEMP_UNIT_TEXT = "             oC";

// Whether the key has a column for the kind: it has a slot in the state
// table and the run selects it for the kind.
bool key_selected(const TemperatureState& st, int32_t kind, TempKey key) {
  if (kind < 0 || kind >= static_cast<int32_t>(st.out_flag.size())) return false;
  const size_t k = static_cast<size_t>(key);
  return st.slot[k] > 0 && st.out_flag[static_cast<size_t>(kind)][k];
}

// The system's current value of a key; none for the keys without a column.
const float* value_of(const TEMP_SYSTEM& s, TempKey key) {
  switch (key) {
    case K_T1Z: return &s.TZU[0];
    case K_T1A: return &s.TAB[0][0];
    case K_T2A: return &s.TAB[0][1];
    case K_T3A: return &s.TAB[0][2];
    case K_TVM: return &s.TVOL[0];
    default: return nullptr;
  }
}

// The column texts of the set-up: heads, units and element names.
struct ColumnTexts {
  std::vector<ResultText15> heads, units;
  std::vector<std::string_view> names;
  std::vector<TempKey> keys;
};

// The columns of the object, systems in stored order and each kind's keys
// in their order, into the value list and the texts.
void build_columns(TEMP_OBJECT& obj, std::vector<TempResultColumn>& columns, ColumnTexts& texts) {
  const TemperatureState& st = temperature_state();
  for (int32_t i = 0; i < obj.NSYS && i < static_cast<int32_t>(obj.PTRSYS.size()); ++i) {
    const TEMP_SYSTEM& s = obj.PTRSYS[static_cast<size_t>(i)];
    if (!s.LOUT) continue;
    std::array<TempKey, 5> keys{};
    const int32_t nk = temp_kind_keys(s.KSYS, keys);
    for (int32_t j = 0; j < nk; ++j) {
      const TempKey key = keys[static_cast<size_t>(j)];
      const float* value = value_of(s, key);
      if (value == nullptr || !key_selected(st, s.KSYS, key)) continue;
      columns.push_back({value, s.CKENSYS.view(), KEY_WHAT[static_cast<size_t>(key)]});
      texts.heads.emplace_back("       " + std::string(s.CKENSYS.full()) + "_" + std::string(temp_key_text(key)));
      texts.units.emplace_back(TEMP_UNIT_TEXT);
      texts.names.push_back(s.CNAMSYS.view());
      texts.keys.push_back(key);
    }
  }
}

// The description's column lines: the head and the unit keep their leading
// blanks, the catalogue description of the key is whole (empty when the
// catalogue has none), and the line ends in ";" and its number from 0.
void write_column_lines(int32_t unit, const ColumnTexts& t) {
  Text512 desc;
  for (size_t k = 0; k < t.heads.size(); ++k) {
    SYSZUST_DESCRIPTION(temp_key_text(t.keys[k]), desc);
    std::string line(trim_right_blanks(t.heads[k].full()));
    line.push_back(';');
    line.append(trim_right_blanks(desc.view()));
    line.push_back(';');
    line.append(trim_right_blanks(t.names[k]));
    line.push_back(';');
    line.append(trim_right_blanks(t.units[k].full()));
    RESULT_WRITELINE(unit, line, ";", static_cast<int32_t>(k));
  }
}

bool vector_not_allocated(const TEMP_OBJECT& obj) {
  MSG_ERROR(MSG_SUBMODEL_VECTOR_NOT_ALLOCATED, obj.CKEY.view(), "", 0);
  return false;
}

}  // namespace

TempResultsState& temperature_results_state() { return g_temp_results; }
void temperature_results_reset() {
  g_temp_results = TempResultsState();
}


bool TEMP_OUTCELLS(int32_t object, int32_t n) {
  TEMP_OBJECT* obj = TEMP_GET(object);
  if (obj == nullptr) return false;
  obj->NWEL = n < 1 ? 0 : n;
  try {
    obj->PTRWEL.assign(n < 1 ? 1 : static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    obj->PTRWEL.clear();
    obj->NWEL = 0;
    return false;
  }
  return true;
}

bool TEMP_OUTPUT(const SubmodelOutputArgs& a) {
  TempResultsState& rs = g_temp_results;
  if (!temp_switch_on()) return true;
  const int32_t count = TEMP_COUNT();
  for (int32_t i = 1; i <= count; ++i) {
    TEMP_OBJECT* obj = TEMP_GET(i);
    if (obj == nullptr) continue;
    // The run has one temperature object; its series takes the unit of the
    // temperature results whatever other series are open.
    if (i > 1) {
      obj->NUNITWEL = 0;
      continue;
    }
    const int32_t unit = a.unit;
    obj->NUNITWEL = unit;
    // A further run of the job: the series of the first one goes on.
    if (unit_is_connected(unit)) break;

    int64_t n = 0;
    for (int32_t s = 0; s < obj->NSYS && s < static_cast<int32_t>(obj->PTRSYS.size()); ++s)
      if (obj->PTRSYS[static_cast<size_t>(s)].LOUT) n += TEMP_NOUTVALUES(obj->PTRSYS[static_cast<size_t>(s)].KSYS);
    rs.columns.clear();
    rs.object = nullptr;
    rs.result_object = 0;
    if (n == 0) {
      FILE_CLOSE(unit);
      obj->NUNITWEL = 0;
      continue;
    }

    ColumnTexts texts;
    std::vector<TempResultColumn> columns;
    try {
      const size_t size = static_cast<size_t>(n);
      columns.reserve(size);
      texts.heads.reserve(size);
      texts.units.reserve(size);
      texts.names.reserve(size);
      texts.keys.reserve(size);
      build_columns(*obj, columns, texts);
    } catch (const std::bad_alloc&) {
      return vector_not_allocated(*obj);
    }
    const int32_t ncol = static_cast<int32_t>(columns.size());

    std::string_view key = trim_right_blanks(obj->CKEY.view());
    const std::string info_ending = "." + std::string(key) + ".WELINFO";
    const std::string series_ending = "." + std::string(key) + ".WEL";
    if (RESULT_WRITEINFO(unit, info_ending, a.run_stamp, a.sim_start, a.sim_end, a.zre_start, a.zre_end,
                         a.step_minutes, ncol, a.sysvar_id, a.sim_id, a.title, a.comment1, a.comment2,
                         a.system_name, a.variant_name, key, "Temperatur", WEL_TYPE_SINGLE, a.binary))
      write_column_lines(unit, texts);
    FILE_CLOSE(unit);

    const int32_t result = RESULT_ALLOCATE();
    if (result == 0 || !RESULT_OPEN(result, unit, series_ending, a.run_stamp, a.per_record, 2, a.binary,
                                    a.semicolon, 4, ncol, texts.heads, texts.units)) {
      MSG_ERROR(MSG_SUBMODEL_HEAD_NOT_WRITTEN, obj->CKEY.view(),
                result_file_name(result_series_ending(series_ending, a.binary, 0)), 0);
      return false;
    }
    if (!TEMP_OUTCELLS(i, ncol)) return vector_not_allocated(*obj);
    rs.columns = std::move(columns);
    rs.object = obj;
    rs.result_object = result;
  }
  return true;
}

bool TEMP_OUTVALUES(DATE_VALUE date, std::string_view date_text) {
  TempResultsState& rs = g_temp_results;
  TEMP_OBJECT* obj = TEMP_GET(1);
  const size_t n = rs.columns.size();
  if (obj != nullptr && obj == rs.object && obj->NUNITWEL != 0 && n > 0) {
    RESULT* result = RESULT_GET(rs.result_object);
    if (result != nullptr && result->IUNIT == obj->NUNITWEL && result->R4VALEXTERN.size() >= n &&
        obj->PTRWEL.size() >= n) {
      float* external = result->R4VALEXTERN.data();
      double* cells = obj->PTRWEL.data();
      const TempResultColumn* column = rs.columns.data();
      for (size_t k = 0; k < n; ++k) {
        const float v = *column[k].value;
        if (!std::isfinite(v)) [[unlikely]]
          return step_values_finite(column[k].element, column[k].what, static_cast<double>(v), date_text);
        cells[k] = static_cast<double>(v);
        external[k] = v;
      }
      RESULT_WRITESTEP(rs.result_object, obj->NUNITWEL, date, date_text, static_cast<int32_t>(n));
    }
  }
  return true;
}

void register_temperature_results(ResultOutputHooks& hooks) {
  SubmodelOutputRow& row = hooks[SubmodelOutput::temperature];
  row.setup = TEMP_OUTPUT;
  row.values = [](int32_t, DATE_VALUE date, std::string_view date_text, int32_t) {
    return TEMP_OUTVALUES(date, date_text);
  };
  row.end = TEMP_RESET;
}

}  // namespace qx
