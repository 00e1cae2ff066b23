/*
 * Writes the factors of the controls marked for output as a result series. KTR_OUTPUT runs first:
 * it counts the marked controls, writes the description, and opens a result object with one
 * heading and unit per column. KTR_OUTVALUES then fills and writes one record per step. Both walk
 * the controls in index order and skip the same ones, which is what keeps values under their
 * headings, so the WEL marks must not change between the calls.
 */
#include "app/control_results.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "network/value_checks.h"
#include "timeseries/result_files.h"
#include "app/step_results.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "model/controls.h"
#include "network/state_vector.h"

namespace qx {

namespace {

// The result name: KEY, "_" and CID with their blanks kept (8 characters).
std::string result_name(const KTR_RECORD& r) { return std::string(r.KEY.full()) + "_" + std::string(r.CID.full()); }

}  // namespace

bool KTR_OUTPUT(const SubmodelOutputArgs& a) {
  ControlsState& st = controls_state();
  const int32_t n = KTR_COUNT();
  int32_t count = 0;
  for (int32_t i = 1; i <= n; ++i)
    if (KTR_GETPTR(i)->WEL) ++count;
  // Both fields are set before the early return, so a run without marked controls leaves no count
  // or object of an earlier one behind. KTR_OUTVALUES relies on the count to do nothing then.
  st.n_output = count;
  st.result_object = 0;
  if (count < 1) return true;

  if (RESULT_WRITEINFO(a.unit, ".KTR.WELINFO", a.run_stamp, a.sim_start, a.sim_end, a.zre_start, a.zre_end,
                       a.step_minutes, count, a.sysvar_id, a.sim_id, a.title, a.comment1, a.comment2,
                       a.system_name, a.variant_name, "KTR", "Rules&Controls", 2, a.binary)) {
    int32_t k = 0;
    for (int32_t i = 1; i <= n; ++i) {
      KTR_RECORD& r = *KTR_GETPTR(i);
      if (!r.WEL) continue;
      std::string unit_text;
      if (r.KGRPID == 0) {
        FixedText<15> u;
        ZUST_UNIT(r.SYSZUST.full(), u);
        // Stored in the record, not just used for this line, because the column units further down
        // are read from BEZYACHSE.
        r.BEZYACHSE.assign(u.view());
        unit_text = std::string(r.BEZYACHSE.view());
      } else {
        unit_text = r.BEZYACHSE.view().empty() ? std::string("-") : std::string(r.BEZYACHSE.view());
      }
      std::string text(trim_right_blanks(result_name(r)));
      text += ';';
      text += r.KGRPID != 0 ? std::string("GRP") : std::string(r.SYSZUST.view());
      text += ';';
      text += r.BESCHREIBUNG.view();
      text += ';';
      text += unit_text;
      RESULT_WRITELINE(a.unit, text, ";", k);
      ++k;
    }
  }
  // The same unit is handed to RESULT_OPEN for the series, so the description has to be closed
  // first.
  FILE_CLOSE(a.unit);

  std::vector<ResultText15> heads, units;
  heads.reserve(static_cast<size_t>(count));
  units.reserve(static_cast<size_t>(count));
  for (int32_t i = 1; i <= n; ++i) {
    const KTR_RECORD& r = *KTR_GETPTR(i);
    if (!r.WEL) continue;
    ResultText15 h, u;
    if (a.semicolon) {
      h.assign(result_name(r) + ";");
      u.assign(std::string(r.BEZYACHSE.view()) + ";");
    } else {
      h.assign(result_name(r));
      u.assign(r.BEZYACHSE.view());
    }
    heads.push_back(h);
    units.push_back(u);
  }
  const int32_t obj = RESULT_ALLOCATE();
  if (obj == 0) return false;
  st.result_object = obj;
  return RESULT_OPEN(obj, a.unit, a.binary ? ".KTR.WBL" : ".KTR.WEL", a.run_stamp, a.per_record, a.decimals,
                     a.binary, a.semicolon, 4, count, heads, units);
}

bool KTR_OUTVALUES(int32_t unit, DATE_VALUE date, std::string_view date_text) {
  const ControlsState& st = controls_state();
  if (st.n_output <= 0) return true;
  RESULT* obj = RESULT_FIND(unit);
  if (obj == nullptr) return true;
  const int32_t n = KTR_COUNT();
  size_t j = 0;
  // j counts columns, not controls: with controls 1 and 3 marked, control 3 goes to position 1.
  // The size check keeps the writes inside the value array.
  for (int32_t i = 1; i <= n && j < obj->R4VALEXTERN.size(); ++i) {
    const KTR_RECORD& r = *KTR_GETPTR(i);
    if (!r.WEL) continue;
    // ZIELBEZUG selects which of the two factors is the control's result.
    const float v = r.ZIELBEZUG ? r.FAKTOR[0] : r.FAKTOR[1];
    // A factor that is not a finite number fails the step, naming the control.
    if (!std::isfinite(v)) [[unlikely]]
      return object_values_finite("Control", result_name(r), "result value", std::span<const float>(&v, 1),
                                  date_text);
    obj->R4VALEXTERN[j++] = v;
  }
  // Reached only when all values are finite; the return above leaves before a record of the step
  // is written.
  RESULT_WRITESTEP(0, unit, date, date_text, st.n_output);
  return true;
}

}  // namespace qx
