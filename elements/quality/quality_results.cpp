#include "elements/quality/quality_results.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <array>
#include <string>

#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/system_states.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "elements/quality/quality.h"
#include "network/value_checks.h"
#include "timeseries/result_files.h"

namespace qx {

namespace {

QualityResultsState g_qual_results;

// The columns of substance s: per element with result output, its kind's
// keys that have a slot and are selected, in column order.
std::vector<QualColumn> columns_of(int32_t s) {
  std::vector<QualColumn> out;
  const QualityState& st = quality_state();
  const QUAL_ELEM_RECORD probe;
  const auto offset_of = [&probe](QualKey k) {
    return static_cast<uint32_t>(reinterpret_cast<const char*>(&qual_key_ref(probe, k)) -
                                 reinterpret_cast<const char*>(&probe));
  };
  for (int32_t e = 1; e <= st.nsys; ++e) {
    const QUAL_ELEM_RECORD* r = QUAL_GETREC(s, e);
    if (r == nullptr || !r->LOUT || r->KSYS < 0 || r->KSYS >= QUAL_NKINDS) continue;
    for (const QualKey k : qual_kind_keys(r->KSYS)) {
      const int32_t slot = st.slot[static_cast<size_t>(k)];
      if (slot >= 1 && st.out_flag[static_cast<size_t>(r->KSYS)][static_cast<size_t>(k)])
        out.push_back({e, static_cast<uint32_t>(static_cast<size_t>(e - 1) * static_cast<size_t>(st.n_active)), k,
                       offset_of(k)});
    }
  }
  return out;
}

bool is_load(int32_t key) { return qual_key_text(key).front() == 'F'; }

}  // namespace

QualityResultsState& quality_results_state() { return g_qual_results; }
void quality_results_reset() { g_qual_results = QualityResultsState{}; }

bool QUAL_OUTPUT(const SubmodelOutputArgs& a) {
  const int32_t n = QUAL_COUNT();
  if (n < 1) return true;
  std::vector<ResultText15> heads, units;
  std::vector<Text512> names;
  bool tables = false;
  for (int32_t s = 1; s <= n; ++s) {
    QUALPAR_ENTRY* p = QUAL_GETPAR(s);
    if (p == nullptr) continue;
    p->IUNIT = a.unit + s;
    // The files of an earlier pre-run of this program run go on.
    if (unit_is_connected(p->IUNIT)) return true;
    std::vector<QualColumn> cols;
    try {
      cols = columns_of(s);
    } catch (const std::bad_alloc&) {
      MSG_ERROR(MSG_SUBMODEL_VECTOR_NOT_ALLOCATED, p->KENNUNG.full(), "", 0);
      return false;
    }
    if (cols.empty()) {
      p->IUNIT = 0;
      continue;
    }
    const size_t ncol = cols.size();
    if (!tables) {
      try {
        heads.assign(ncol, ResultText15());
        units.assign(ncol, ResultText15());
        names.assign(ncol, Text512());
        g_qual_results.columns = cols;
        g_qual_results.staged.resize(ncol);
        const QualityState& st = quality_state();
        if (st.records.size() * sizeof(QUAL_ELEM_RECORD) <= UINT32_MAX) {
          g_qual_results.bytes.resize(ncol);
          for (size_t c = 0; c < ncol; ++c)
            g_qual_results.bytes[c] =
                static_cast<uint32_t>(static_cast<size_t>(cols[c].first) * sizeof(QUAL_ELEM_RECORD) + cols[c].offset);
        }
      } catch (const std::bad_alloc&) {
        MSG_ERROR(MSG_SUBMODEL_VECTOR_NOT_ALLOCATED, p->KENNUNG.full(), "", 0);
        return false;
      }
      tables = true;
    }
    for (size_t c = 0; c < ncol && c < heads.size(); ++c) {
      const QUAL_ELEM_RECORD& r = *QUAL_GETREC(s, cols[c].element);
      heads[c].assign(std::string(7, ' ') + std::string(r.KENSYS.full()) + "_" +
                      std::string(qual_key_text(cols[c].key)));
      units[c].assign(std::string(11, ' ') + (is_load(cols[c].key) ? "kg/s" : "mg/l"));
      names[c].assign(r.NAMSYS.full());
    }
    const int32_t count = static_cast<int32_t>(std::min(ncol, heads.size()));
    const std::string code(trim_right_blanks(p->KENNUNG.view()));

    // The description: its head, then one line per column.
    const std::string info_ending = "." + code + ".WELINFO";
    bool written = RESULT_WRITEINFO(p->IUNIT, info_ending, a.run_stamp, a.sim_start, a.sim_end, a.zre_start,
                                    a.zre_end, a.step_minutes, count, a.sysvar_id, a.sim_id, a.title, a.comment1,
                                    a.comment2, a.system_name, a.variant_name, code, "Substances/Sto", 2, a.binary);
    // The catalogue description of each key, whole, looked up once.
    std::array<std::optional<Text512>, QUAL_NKEYS_ALL> descriptions{};
    for (int32_t c = 0; written && c < count; ++c) {
      const size_t k = static_cast<size_t>(c);
      const size_t key = static_cast<size_t>(cols[k].key);
      Text512 other;
      Text512* desc = &other;
      if (key < descriptions.size()) {
        if (!descriptions[key]) SYSZUST_DESCRIPTION(qual_key_text(cols[k].key), descriptions[key].emplace());
        desc = &*descriptions[key];
      } else {
        SYSZUST_DESCRIPTION(qual_key_text(cols[k].key), other);
      }
      std::string text(trim_right_blanks(heads[k].full()));
      text += ';';
      text += trim_right_blanks(desc->view());
      text += ';';
      text += trim_right_blanks(names[k].view());
      text += ';';
      text += trim_right_blanks(units[k].full());
      written = RESULT_WRITELINE(p->IUNIT, text, ";", c);
    }
    FILE_CLOSE(p->IUNIT);
    if (!written) {
      MSG_ERROR(MSG_SUBMODEL_HEAD_NOT_WRITTEN, p->KENNUNG.full(), result_file_name(info_ending), 0);
      return false;
    }

    // The series.
    const std::string series_ending = "." + code + ".WEL";
    const int32_t obj = RESULT_ALLOCATE();
    if (obj == 0 || !RESULT_OPEN(obj, p->IUNIT, series_ending, a.run_stamp, a.per_record, a.decimals, a.binary,
                                 a.semicolon, 4, count, std::span<const ResultText15>(heads.data(), static_cast<size_t>(count)),
                                 std::span<const ResultText15>(units.data(), static_cast<size_t>(count)))) {
      MSG_ERROR(MSG_SUBMODEL_HEAD_NOT_WRITTEN, p->KENNUNG.full(),
                result_file_name(a.binary ? "." + code + ".WBL" : series_ending), 0);
      return false;
    }
  }
  return true;
}

bool QUAL_OUTVALUES(DATE_VALUE date, std::string_view date_text, int32_t) {
  const QualityState& st = quality_state();
  const int32_t n = QUAL_COUNT();
  const std::vector<QualColumn>& cols = g_qual_results.columns;
  for (int32_t s = 1; s <= n; ++s) {
    const QUALPAR_ENTRY* p = QUAL_GETPAR(s);
    if (p == nullptr || p->IUNIT == 0 || p->active_slot < 0) continue;
    RESULT* obj = RESULT_FIND(p->IUNIT);
    if (obj == nullptr) continue;
    // The substance's records lie side by side with the other substances'
    // at each element: the plan's offsets plus the substance's place.
    const size_t slot = static_cast<size_t>(p->active_slot);
    const size_t count = std::min(cols.size(), obj->R4VALEXTERN.size());
    float* out = obj->R4VALEXTERN.data();
    size_t k = 0;
    const QUAL_ELEM_RECORD* records = st.records.data();
    // The columns follow the elements: when the last one's record is in
    // the block, so are all.
    const bool all_in = count >= 1 && cols[count - 1].first + slot < st.records.size() &&
                        g_qual_results.bytes.size() >= count && g_qual_results.staged.size() >= count;
    if (all_in) [[likely]] {
      // Every value into the staging row by its byte offset, then checked
      // in one sweep (a value that is not a finite number has every
      // exponent bit set); the row goes to the result object when all are,
      // else the values before the first that is not as they would go one
      // by one, and that one fails the step below.
      const char* base = reinterpret_cast<const char*>(records + slot);
      const uint32_t* bytes = g_qual_results.bytes.data();
      float* staged = g_qual_results.staged.data();
#pragma GCC unroll 4
      for (size_t c = 0; c < count; ++c) std::memcpy(staged + c, base + bytes[c], sizeof(float));
      uint32_t not_finite = 0;
      for (size_t c = 0; c < count; ++c) {
        uint32_t bits;
        std::memcpy(&bits, staged + c, sizeof bits);
        not_finite |= static_cast<uint32_t>((bits & 0x7f800000u) == 0x7f800000u);
      }
      k = count;
      if (not_finite != 0) [[unlikely]] {
        k = 0;
        while (std::isfinite(staged[k])) ++k;
      }
      std::memcpy(out, staged, k * sizeof(float));
    }
    for (; k < count; ++k) {
      const size_t at = cols[k].first + slot;
      if (!all_in && at >= st.records.size()) break;
      float v;
      std::memcpy(&v, reinterpret_cast<const char*>(records + at) + cols[k].offset, sizeof v);
      // A value that is not a finite number fails the step, naming the
      // element, the substance and key, the value and the date.
      if (!std::isfinite(v)) [[unlikely]]
        return step_values_finite(trim_right_blanks(st.records[at].KENSYS.view()),
                                  std::string(trim_right_blanks(p->KENNUNG.view())) + " " +
                                      std::string(qual_key_text(cols[k].key)),
                                  static_cast<double>(v), date_text);
      out[k] = v;
    }
    if (k >= 1) RESULT_WRITESTEP(0, p->IUNIT, date, date_text, static_cast<int32_t>(k));
  }
  return true;
}

void register_quality_results(ResultOutputHooks& hooks) {
  SubmodelOutputRow& row = hooks[SubmodelOutput::quality];
  row.setup = QUAL_OUTPUT;
  row.values = [](int32_t, DATE_VALUE date, std::string_view date_text, int32_t dt_sec) {
    return QUAL_OUTVALUES(date, date_text, dt_sec);
  };
  row.end = QUAL_RESET;
}

void QUAL_RESET() {
  const int32_t n = QUAL_COUNT();
  for (int32_t s = 1; s <= n; ++s) {
    const QUALPAR_ENTRY* p = QUAL_GETPAR(s);
    if (p != nullptr && p->IUNIT >= 1) FILE_CLOSE(p->IUNIT);
  }
}

}  // namespace qx
