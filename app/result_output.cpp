#include "app/result_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "app/element_pass.h"
#include "app/extra_outputs.h"
#include "app/report_header.h"
#include "network/result_output_hooks.h"
#include "app/run_state.h"
#include "app/run_info.h"
#include "app/sim_settings.h"
#include "app/step_results.h"
#include "app/system_record.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/system_states.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/value_checks.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/result_layout.h"

namespace qx {

namespace {

ResultOutputState g_result_output;  // the module's one state

void log_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }

// Whether every one of the c values is finite: an exponent of all ones
// (infinite or NaN) carries into the sign bit when its lowest exponent bit
// is added, any other does not. Two values are tested in one 64-bit word:
// the sum in the lower half reaches at most its sign bit and never carries
// into the upper half.
bool result_values_finite(const float* v, int32_t c) {
  constexpr uint64_t exponents = 0x7f8000007f800000u;
  constexpr uint64_t lowest = 0x0080000000800000u;
  uint64_t carry = 0;
  int32_t k = 0;
  for (; k + 2 <= c; k += 2) {
    uint64_t bits;
    std::memcpy(&bits, v + k, sizeof bits);
    carry |= (bits & exponents) + lowest;
  }
  if (k < c) {
    uint32_t bits;
    std::memcpy(&bits, v + k, sizeof bits);
    carry |= (bits & 0x7f800000u) + 0x00800000u;
  }
  return (carry & 0x8000000080000000u) == 0;
}

// The same test over a whole row of values, one value at a time, which the
// compiler forms several values wide.
bool result_row_finite(const float* v, int32_t c) {
  uint32_t carry = 0;
  for (int32_t k = 0; k < c; ++k) {
    uint32_t bits;
    std::memcpy(&bits, v + k, sizeof bits);
    carry |= (bits & 0x7f800000u) + 0x00800000u;
  }
  return (carry & 0x80000000u) == 0;
}

// Closes the description unit on every way out.
struct CloseOnExit {
  int32_t unit;
  ~CloseOnExit() { FILE_CLOSE(unit); }
};

}  // namespace

ResultOutputState& result_output_state() { return g_result_output; }
void result_output_reset() {
  g_result_output.CWEL_ALLOC.clear();
  g_result_output.CUNITS_ALLOC.clear();
  g_result_output.columns_allocated = false;
  g_result_output.NCOL = 0;
  g_result_output.row.clear();
  g_result_output.pending.clear();
}

bool submodel_switch_on(SubmodelSwitch on, const SYSCONT& sys) {
  switch (on) {
    case SubmodelSwitch::controls: return sys.DO_CONTROL;
    case SubmodelSwitch::temperature_file: return system_state().settings.has_tem;
    case SubmodelSwitch::temperature_computed: return sim_temperature_on();
    case SubmodelSwitch::quality: return system_state().settings.has_qua;
  }
  return false;
}





bool SYS_OUTINIT(int32_t sysidx, int32_t scenario) {
  report_console("   Initialize Result Output       ");
  report_console("   -------------------------------");
  SYSCONT* sysp = SYS_GETPTR(sysidx);
  if (sysp == nullptr) return false;
  const SYSCONT& sys = *sysp;
  const RunSettings& st = system_state().settings;
  RESULT_SETPROJECTPATH(st.path.view());
  RESULT_SETPROJECTNAME(st.system_name.view());
  CloseOnExit close_info{WELINFO_UNIT};
  ResultOutputState& s = g_result_output;
  const int32_t nelem = std::min(sys.NELEM, ELEM_COUNT());

  // Count pass.
  int64_t count = 0;
  for (int32_t i = 1; i <= nelem; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr || !e->LKNGWEL) continue;
    ElementKindOps* ops = element_kind_ops(e->KSYS);
    if (ops == nullptr || !ops->NOUTVALUES) continue;
    const int32_t c = ops->NOUTVALUES(e->IDOBJ);
    if (c < 0 || count + c > INT32_MAX) {
      log_error("Result columns cannot be counted at element " + std::string(e->KENSYS.view()));
      return false;
    }
    count += c;
  }
  int32_t n = static_cast<int32_t>(count);
  s.NCOL = n;

  // Names of the columns into the element's work lists; the count, or -1.
  auto names_of = [&](const ELEMENT_RECORD& e) -> int32_t {
    ElementKindOps* ops = element_kind_ops(e.KSYS);
    if (ops == nullptr || !ops->OUTPUT) return 0;
    const int32_t d = ops->OUTPUT(e.IDOBJ, e.KENSYS.full(), RESULT_NAMES_LIMIT, s.TXT, s.TXTUNITS);
    return d > RESULT_NAMES_LIMIT ? -1 : d;
  };

  const std::string series_ending = result_series_ending(".WEL", sys.OUT_BIN, scenario);
  if (sys.IsWEL) {
    if (n > 0) {
      try {
        s.CWEL_ALLOC.assign(static_cast<size_t>(n), ResultText15());
        s.CUNITS_ALLOC.assign(static_cast<size_t>(n), ResultText15());
        s.columns_allocated = true;
      } catch (const std::bad_alloc&) {
        s.columns_allocated = false;
        return false;
      }
      int32_t k = 0;
      for (int32_t i = 1; i <= nelem; ++i) {
        const ELEMENT_RECORD* e = ELEM_GET(i);
        if (e == nullptr || !e->LKNGWEL) continue;
        const int32_t d = names_of(*e);
        if (d < 0 || k + d > s.NCOL) {
          log_error("Result columns cannot be named at element " + std::string(e->KENSYS.view()));
          return false;
        }
        for (int32_t j = 0; j < d; ++j) {
          s.CWEL_ALLOC[k + j] = s.TXT[j];
          s.CUNITS_ALLOC[k + j] = s.TXTUNITS[j];
        }
        k += d;
      }
      n = k;
    }
    // Scenario series: the files of the first scenario run stay in use.
    if (sys.IsSCE && sim_job_state().SIM_RUNCOUNT > 1) return true;
    if (sys.IsKEEPWEL && unit_is_connected(WEL_UNIT)) return true;
    if (n > 0) {
      FILE_CLOSE(WEL_UNIT);
      const int32_t obj = RESULT_ALLOCATE();
      if (obj == 0) return false;
      if (!RESULT_OPEN(obj, WEL_UNIT, series_ending, sys.RUNSTAMP.full(), st.result_each_time_step,
                       st.decimals, sys.OUT_BIN, sys.OUT_CSV, 4, n, s.CWEL_ALLOC, s.CUNITS_ALLOC)) {
        MSG_ERROR(MSG_FILE_NOT_OPENED, series_ending, "", 0);
        log_error("Result series cannot be opened: " + result_file_name(series_ending));
        return false;
      }
    }
  }

  // Description, also when no series is written.
  const ResultRunTexts texts = result_run_texts(sys);
  FILE_CLOSE(WELINFO_UNIT);
  const std::string info_ending = welinfo_name_of_series(series_ending);
  if (!result_write_info(WELINFO_UNIT, info_ending, texts, n, "HYO", "Hydrology,Hydraulics", WEL_TYPE_SINGLE))
    return false;
  int32_t line_no = 0;
  StateDescriptions descriptions;
  for (int32_t i = 1; i <= nelem; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr || !e->LKNGWEL) continue;
    const int32_t d = names_of(*e);
    for (int32_t j = 0; j < d; ++j) {
      if (!result_write_column_line(WELINFO_UNIT, s.TXT[j].full(), s.TXT[j].full().substr(12, 3),
                                    e->NAMSYS.full(), s.TXTUNITS[j].full(), line_no, descriptions)) {
        MSG_ERROR(MSG_FILE_NOT_OPENED, info_ending, "", 0);
        return false;
      }
      ++line_no;
    }
  }
  FILE_CLOSE(WELINFO_UNIT);

  if (sys.IsWEL) {
    if (sys.OUT_SOIL && !SYS_OUTINIT_BOF(sys, scenario)) return false;
    if (system_state().settings.out_crop > 0 && !SYS_OUTINIT_CWR(sys, scenario)) return false;
    if (sys.OUT_HRU && !SYS_OUTINIT_HRU(sys, scenario)) return false;
    if (st.has_grw && !SYS_OUTINIT_GRW(sys, scenario)) return false;
    if (!SYS_OUTINIT_STR(sys, scenario)) return false;

    SubmodelOutputArgs a;
    a.run_stamp = texts.run_stamp;
    a.per_record = texts.per_record;
    a.binary = texts.binary;
    a.semicolon = texts.semicolon;
    a.sim_start = texts.sim_start;
    a.sim_end = texts.sim_end;
    a.zre_start = texts.zre_start;
    a.zre_end = texts.zre_end;
    a.step_minutes = texts.step_minutes;
    a.sysvar_id = texts.sysvar_id;
    a.sim_id = texts.sim_id;
    a.title = texts.title;
    a.comment1 = texts.comment1;
    a.comment2 = texts.comment2;
    a.system_name = texts.system_name;
    a.variant_name = texts.variant_name;
    a.decimals = texts.decimals;
    for (const SubmodelOutputRow& row : result_output_hooks().rows) {
      if (!submodel_switch_on(row.setup_on, sys)) continue;
      if (!row.setup) {
        if (row.optional) continue;
        log_error("Result output not available: " + std::string(row.name));
        return false;
      }
      a.unit = row.unit;
      if (!row.setup(a) && !row.optional) return false;
    }
  }

  char german[16];
  DATE_INTERN2GER(sys.SIMBEGINN.full(), MutableText(german, sizeof german));
  return RESULT_START(DATE_TEXT2R8(sys.SIMBEGINN.full()), std::string_view(german, sizeof german));
}

bool SYS_OUTSTEP(int32_t sysidx, std::string_view date_text, DATE_VALUE date) {
  SYSCONT* sysp = SYS_GETPTR(sysidx);
  if (sysp == nullptr) return false;
  const SYSCONT& sys = *sysp;
  ResultOutputState& s = g_result_output;
  if (system_state().switches.TSTOUT && unit_is_connected(TSTOUT_UNIT)) {
    std::string line;
    put_A(line, date_text, 16);
    put_A(line, "OUTWEL", 20);
    unit_write_line(TSTOUT_UNIT, line);
  }

  // Main series: the elements within the pass's entries by them, any beyond
  // (and all when there are none) by their records.
  RESULT* obj = RESULT_FIND(WEL_UNIT);
  const int32_t nelem = std::min(sys.NELEM, ELEM_COUNT());
  float* external = obj != nullptr ? obj->R4VALEXTERN.data() : nullptr;
  const int32_t external_size = obj != nullptr ? static_cast<int32_t>(obj->R4VALEXTERN.size()) : 0;
  const std::vector<ElementPassEntry>* entries = element_pass_entries();
  const int32_t n_planned = entries != nullptr ? std::min<int32_t>(nelem, static_cast<int32_t>(entries->size())) : 0;
  // The kinds write into the series' own values where they have room for as
  // many values as any element gives (a kind writes only the values it
  // counts), beyond that into the row at the same columns, which is copied
  // into the series' values after the walk. Every value is tested for
  // finiteness after the walk, the series' values and the row each in one
  // pass; where one is not finite, the elements are tested in their order,
  // so that the first gives its log entry, as when each is tested after its
  // values. Any other way out of the walk tests the values before it first.
  // Without the row (it cannot be made) every element writes into the work
  // list, which is tested and copied at once.
  const size_t row_size = static_cast<size_t>(std::max(s.NCOL, 0)) + RESULT_NAMES_LIMIT;
  bool use_row = true;
  try {
    if (s.row.size() < row_size) s.row.resize(row_size);
    if (s.pending.size() < static_cast<size_t>(nelem)) s.pending.resize(static_cast<size_t>(nelem));
  } catch (const std::bad_alloc&) {
    use_row = false;
  }
  float* const row = s.row.data();
  ResultOutputState::PendingValues* const pending = s.pending.data();
  int32_t n_pending = 0;
  int32_t split = -1;         // the first column written into the row; -1 none
  int32_t first_in_row = 0;   // the first pending element in the row
  // The last column at which an element writes into the series' values.
  const int32_t place_end = external != nullptr ? external_size - RESULT_NAMES_LIMIT : -1;
  int32_t n = 0;
  const auto test_pending = [&]() -> bool {
    const int32_t own_end = split < 0 ? n : split;
    const bool finite = (external == nullptr || result_row_finite(external, own_end)) &&
                        (split < 0 || result_row_finite(row + split, n - split));
    if (!finite) {
      for (int32_t k = 0; k < n_pending; ++k) {
        const ResultOutputState::PendingValues& p = pending[k];
        if (!result_values_finite(p.values, p.count) &&
            !step_values_finite(p.element->KENSYS.view(), "result value",
                                std::span<const float>(p.values, static_cast<size_t>(p.count)), date_text))
          return false;
      }
    }
    n_pending = 0;
    return true;
  };
  for (int32_t i = 1; i <= nelem; ++i) {
    const ELEMENT_RECORD* e;
    ElementKindOps* ops;
    if (i <= n_planned) {
      const ElementPassEntry& entry = (*entries)[static_cast<size_t>(i - 1)];
      e = entry.record;
      if (e == nullptr || !e->LKNGWEL) continue;
      ops = entry.kind_ops;
    } else {
      e = ELEM_GET(i);
      if (e == nullptr || !e->LKNGWEL) continue;
      ops = element_kind_ops(e->KSYS);
    }
    if (ops == nullptr || !ops->OUTVALUES) continue;
    const bool in_place = n <= place_end;
    float* values;
    if (in_place) {
      values = external + n;
    } else if (use_row) {
      if (split < 0) {
        split = n;
        first_in_row = n_pending;
      }
      values = row + n;
    } else {
      values = s.values.data();
    }
    const int32_t c = ops->OUTVALUES(e->IDOBJ, std::span<float>(values, RESULT_NAMES_LIMIT));
    if (c < 0) {
      test_pending();
      return false;
    }
    if (c > RESULT_NAMES_LIMIT || n + c > s.NCOL) {
      if (!test_pending()) return false;
      // More values than the element's columns: the step cannot be written.
      MSG_ERROR(MSG_TOO_MANY_OF_KIND, e->KENSYS.full(), "WEL ", s.NCOL);
      log_error("More result values than result columns at element " + std::string(e->KENSYS.view()));
      return false;
    }
    if (use_row) {
      pending[n_pending++] = {e, values, c};
      n += c;
      continue;
    }
    // One test of the exponent bits per value; the named check only when
    // one is not finite, for its log entry.
    if (!result_values_finite(values, c) &&
        !step_values_finite(e->KENSYS.view(), "result value",
                            std::span<const float>(values, static_cast<size_t>(c)), date_text))
      return false;
    if (!in_place && c > 0 && external_size >= n + c) std::copy_n(values, c, external + n);
    n += c;
  }
  if (use_row) {
    // The row's elements are copied as far as each fits whole.
    int32_t copy_end = n;
    if (split >= 0 && external_size < n) {
      copy_end = split;
      for (int32_t k = first_in_row; k < n_pending; ++k) {
        const int32_t end = static_cast<int32_t>(pending[k].values - row) + pending[k].count;
        if (end > external_size) break;
        copy_end = end;
      }
    }
    if (!test_pending()) return false;
    if (split >= 0 && copy_end > split)
      std::memcpy(external + split, row + split, sizeof(float) * static_cast<size_t>(copy_end - split));
  }
  if (sys.IsWEL && n > 0) RESULT_WRITESTEP(0, WEL_UNIT, date, date_text, n);

  if (sys.IsWEL && !extra_outputs_step(sys, date_text, date)) return false;

  if (sys.IsWEL) {
    for (const SubmodelOutputRow& row : result_output_hooks().rows) {
      if (row.values && submodel_switch_on(row.values_on, sys) && !row.values(row.unit, date, date_text, sys.DTSEC))
        return false;
    }
  }
  return true;
}

}  // namespace qx
