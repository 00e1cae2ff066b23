#include "app/extra_outputs.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "app/result_description.h"
#include "app/run_state.h"
#include "app/step_results.h"
#include "app/system_record.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "network/value_checks.h"
#include "timeseries/result_layout.h"

namespace qx {

namespace {

ExtraOutputState g_extra;  // the module's one state

enum class Member { Soil, Crop, Hru, Grw, Storage };

struct MemberSpec {
  Member member;
  int32_t unit;
  std::string_view base;  // ending before ".WEL"
  std::string_view theme_key, theme_text;
  int32_t value_type, value_bytes;
  bool code_from_end;  // state code: last three characters of the head
};

// The soil output level, 1 to 3.
int32_t soil_level() { return std::clamp(system_state().settings.out_soil, 1, 3); }

bool crop_output_on() { return system_state().settings.out_crop > 0; }

bool storage_count_on() { return system_state().settings.out_storage > 0; }
bool storage_files_on() {
  const int32_t v = system_state().settings.out_storage;
  return v > 0 && v % 2 == 1;
}

using Source = ExtraSource;

// The output of a kind's extra-output row that a member writes.
const ExtraOutputColumns* row_columns(Member m, const ExtraOutputOps& row) {
  switch (m) {
    case Member::Soil: return &row.soil;
    case Member::Crop: return &row.crop;
    case Member::Hru: return &row.hydrotopes;
    case Member::Storage: return &row.storage;
    case Member::Grw: return nullptr;
  }
  return nullptr;
}

// The groundwater objects' row, whose columns the groundwater output writes.
const ModuleObjectOps& groundwater_row() { return module_object_ops(ModuleObject::GRW); }

std::vector<Source> sources_of(Member m, const SYSCONT& sys) {
  std::vector<Source> out;
  if (m == Member::Grw) {
    const ModuleObjectOps& g = groundwater_row();
    const int32_t n = g.COUNT ? g.COUNT() : 0;
    for (int32_t k = 1; k <= n; ++k) out.push_back({k, 0, {}, {}});
    return out;
  }
  const int32_t nelem = std::min(sys.NELEM, ELEM_COUNT());
  for (int32_t i = 1; i <= nelem; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr || !e->LKNGWEL) continue;
    // Elements of a kind with an extra-output row of its own.
    const ElementKindOps* ops = element_kind_own_ops(e->KSYS);
    if (ops != nullptr && ops->extra_outputs != nullptr)
      out.push_back({e->IDOBJ, e->KSYS, e->KENSYS.full(), e->NAMSYS, row_columns(m, *ops->extra_outputs)});
  }
  return out;
}

int32_t count_of(Member m, const Source& s) {
  int32_t c = 0;
  if (s.columns != nullptr) {
    c = s.columns->COUNT ? s.columns->COUNT(s.idobj) : 0;
    if (m == Member::Soil) c = std::min(c, 3 * soil_level());
  } else if (m == Member::Grw) {
    const ModuleResultColumns& g = groundwater_row().columns;
    c = g.NOUTVALUES ? g.NOUTVALUES() : 0;
  }
  return std::max(c, 0);
}

// The names of a source into the lists; their number (0 or less: none).
int32_t names_of(Member m, Source& s, std::span<ResultText15> names, std::span<ResultText15> units) {
  const int32_t limit = static_cast<int32_t>(std::min(names.size(), units.size()));
  if (s.columns != nullptr) return s.columns->NAMES ? s.columns->NAMES(s.idobj, s.key, limit, names, units) : 0;
  if (m == Member::Grw) {
    const ModuleResultColumns& g = groundwater_row().columns;
    return g.OUTPUT ? g.OUTPUT(s.idobj, limit, names, units, s.name) : 0;
  }
  return 0;
}

ExtraColumns& columns_of(Member m) {
  switch (m) {
    case Member::Soil: return g_extra.soil;
    case Member::Crop: return g_extra.crop;
    case Member::Hru: return g_extra.hru;
    case Member::Grw: return g_extra.grw;
    case Member::Storage: return g_extra.storage;
  }
  return g_extra.soil;
}

bool outinit_member(const MemberSpec& props, const SYSCONT& sys, int32_t scenario) {
  std::vector<Source> sources = sources_of(props.member, sys);
  int64_t n64 = 0;
  for (const Source& s : sources) n64 += count_of(props.member, s);
  if (n64 > INT32_MAX) return false;
  const int32_t n = static_cast<int32_t>(n64);
  if (sys.IsSCE && sim_job_state().SIM_RUNCOUNT > 1) return true;
  if (sys.IsKEEPWEL && unit_is_connected(props.unit)) return true;
  if (n == 0) return true;

  const ResultRunTexts texts = result_run_texts(sys);
  const std::string series = result_series_ending(std::string(props.base) + ".WEL", sys.OUT_BIN, scenario);
  const std::string info = welinfo_name_of_series(series);

  ExtraColumns& cols = columns_of(props.member);
  try {
    cols.names.assign(static_cast<size_t>(n), ResultText15());
    cols.units.assign(static_cast<size_t>(n), ResultText15());
    cols.allocated = true;
  } catch (const std::bad_alloc&) {
    cols.allocated = false;
    return false;
  }
  // The names first, so that the description counts the columns there are
  // (the count above is the room the sources reserve).
  struct Named {
    size_t source;
    int32_t first, count;
  };
  std::vector<Named> named;
  named.reserve(sources.size());
  int32_t k = 0;
  cols.sources = sources;
  for (size_t i = 0; i < cols.sources.size(); ++i) {
    // The names go straight into the column arrays from column k on.
    const int32_t room = std::min(n - k, RESULT_NAMES_LIMIT);
    std::span<ResultText15> names(cols.names.data() + k, static_cast<size_t>(room));
    std::span<ResultText15> units(cols.units.data() + k, static_cast<size_t>(room));
    int32_t d = names_of(props.member, cols.sources[i], names, units);
    if (d <= 0) continue;
    d = std::min({d, count_of(props.member, cols.sources[i]), room});
    named.push_back({i, k, d});
    k += d;
  }
  FILE_CLOSE(props.unit);
  if (!result_write_info(props.unit, info, texts, k, props.theme_key, props.theme_text, props.value_type)) {
    FILE_CLOSE(props.unit);
    return false;
  }
  int32_t line_no = 0;
  StateDescriptions descriptions;
  for (const Named& e : named) {
    const Source& s = cols.sources[e.source];
    for (int32_t j = e.first; j < e.first + e.count; ++j) {
      const std::string_view head = cols.names[static_cast<size_t>(j)].full();
      const std::string_view trimmed = cols.names[static_cast<size_t>(j)].view();
      const std::string_view code = props.code_from_end
                                        ? trimmed.substr(trimmed.size() >= 3 ? trimmed.size() - 3 : 0)
                                        : head.substr(12, 3);
      if (!result_write_column_line(props.unit, head, code, s.name.full(), cols.units[static_cast<size_t>(j)].full(),
                                    line_no, descriptions)) {
        MSG_ERROR(MSG_FILE_NOT_OPENED, info, "", 0);
        FILE_CLOSE(props.unit);
        return false;
      }
      ++line_no;
    }
  }
  FILE_CLOSE(props.unit);

  const int32_t obj = RESULT_ALLOCATE();
  if (obj == 0) return false;
  if (!RESULT_OPEN(obj, props.unit, series, sys.RUNSTAMP.full(), texts.per_record, texts.decimals, sys.OUT_BIN,
                   sys.OUT_CSV, props.value_bytes, k, cols.names, cols.units)) {
    MSG_ERROR(MSG_FILE_NOT_OPENED, series, "", 0);
    LOG_WRITE("Result series cannot be opened: " + result_file_name(series), LOG_KIND_ERROR());
    return false;
  }
  return true;
}

constexpr MemberSpec kSoil{Member::Soil, BOF_UNIT, ".BOF", "BOF", "Bodenfeuchte/Soil Moisture", 2, 4, false};
constexpr MemberSpec kCrop{Member::Crop, CWR_UNIT, ".CWR", "CWR", "Crop Water Requirements", 2, 4, true};
constexpr MemberSpec kHru{Member::Hru, HRU_UNIT, ".HRU", "HRU", "HRU with Crop Water Requirements", 2, 4, true};
constexpr MemberSpec kStorage{Member::Storage, STR_UNIT, ".STR", "STR", "Conceptual Storage", 2, 4, false};
constexpr MemberSpec kGrw{Member::Grw, GRW_RESULT_UNIT, ".GRW", "GRW", "Groundwater", 3, 8, false};

// Whether a source's values of the step are finite numbers; else the log
// names the element (or groundwater object), the output, the value and
// the date, and the step fails.
bool values_finite(const MemberSpec& props, const Source& s, std::span<const float> values,
                   std::string_view date_text) {
  for (const float v : values) {
    if (!std::isfinite(v)) [[unlikely]] {
      const std::string what = std::string(props.base) + " result value";
      if (props.member == Member::Grw)
        return object_values_finite("Groundwater object", s.name.view(), what, values, date_text);
      return object_values_finite("Element", s.key, what, values, date_text);
    }
  }
  return true;
}

// One member's values of the step. False when a value operation failed,
// gave more values than the columns or a value that is not a finite number.
bool step_member(const MemberSpec& props, const SYSCONT& sys, std::string_view date_text, DATE_VALUE date) {
  RESULT* obj = RESULT_FIND(props.unit);
  if (obj == nullptr) return true;
  const ModuleResultColumns& grw = groundwater_row().columns;
  ExtraOutputState& st = g_extra;
  const bool r8 = props.value_bytes == 8;
  const int32_t cap = static_cast<int32_t>(r8 ? obj->R8VALEXTERN.size() : obj->R4VALEXTERN.size());
  int32_t n = 0;
  (void)sys;
  for (const Source& s : columns_of(props.member).sources) {
    int32_t c = 0;
    std::span<float> buffer(st.values);
    const ExtraOutputColumns* cols = s.columns;
    if (props.member == Member::Crop || props.member == Member::Hru) {
      // These write their values straight into the columns.
      const int32_t count = count_of(props.member, s);
      if (count > cap - n) return false;
      std::span<float> dest(obj->R4VALEXTERN.data() + n, static_cast<size_t>(count));
      c = cols != nullptr && cols->VALUES ? cols->VALUES(s.idobj, dest) : 0;
      if (c < 0) return false;
      c = std::min(c, count);
      if (!values_finite(props, s, dest.first(static_cast<size_t>(c)), date_text)) return false;
      n += c;
      continue;
    }
    if (cols != nullptr) {
      c = cols->VALUES ? cols->VALUES(s.idobj, buffer) : 0;
      if (props.member == Member::Soil && cols->VALUES) c = std::min(c, 3 * soil_level());
    } else if (props.member == Member::Grw) {
      c = grw.OUTVALUES ? grw.OUTVALUES(s.idobj, buffer) : 0;
    }
    if (c < 0) return false;
    if (c > RESULT_NAMES_LIMIT || c > cap - n) {
      LOG_WRITE("More result values than result columns in " + std::string(props.base), LOG_KIND_ERROR());
      return false;
    }
    if (!values_finite(props, s, std::span<const float>(st.values.data(), static_cast<size_t>(c)), date_text))
      return false;
    for (int32_t j = 0; j < c; ++j) {
      if (r8) obj->R8VALEXTERN[n + j] = static_cast<double>(st.values[j]);
      else obj->R4VALEXTERN[n + j] = st.values[j];
    }
    n += c;
  }
  if (n > 0) {
    if (r8) RESULT_WRITESTEP_R8(0, props.unit, date, date_text, n);
    else RESULT_WRITESTEP(0, props.unit, date, date_text, n);
  }
  return true;
}

}  // namespace

ExtraOutputState& extra_output_state() { return g_extra; }
void extra_output_reset() { g_extra = ExtraOutputState(); }

bool SYS_OUTINIT_BOF(const SYSCONT& sys, int32_t scenario) {
  return !sys.OUT_SOIL || outinit_member(kSoil, sys, scenario);
}
bool SYS_OUTINIT_CWR(const SYSCONT& sys, int32_t scenario) {
  return !crop_output_on() || outinit_member(kCrop, sys, scenario);
}
bool SYS_OUTINIT_HRU(const SYSCONT& sys, int32_t scenario) {
  return !sys.OUT_HRU || outinit_member(kHru, sys, scenario);
}
bool SYS_OUTINIT_GRW(const SYSCONT& sys, int32_t scenario) {
  return !system_state().settings.has_grw || outinit_member(kGrw, sys, scenario);
}
bool SYS_OUTINIT_STR(const SYSCONT& sys, int32_t scenario) {
  if (!storage_count_on()) return true;
  // The count pass runs for every positive setting, the files only for odd ones.
  if (!storage_files_on()) return true;
  return outinit_member(kStorage, sys, scenario);
}

bool extra_outputs_step(const SYSCONT& sys, std::string_view date_text, DATE_VALUE date) {
  if (sys.OUT_SOIL && !step_member(kSoil, sys, date_text, date)) return false;
  if (crop_output_on() && !step_member(kCrop, sys, date_text, date)) return false;
  if (sys.OUT_HRU && !step_member(kHru, sys, date_text, date)) return false;
  if (system_state().settings.has_grw && !step_member(kGrw, sys, date_text, date)) return false;
  if (storage_files_on() && !step_member(kStorage, sys, date_text, date)) return false;
  return true;
}

}  // namespace qx
