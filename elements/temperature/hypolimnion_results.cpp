/*
 * Writes the level or volume at which reservoirs reach given temperatures as result columns, one
 * per reservoir and hypolimnion value. The setup counts the columns, writes a description file,
 * then opens the series on the same unit and allocates the cells. In each step the stored values
 * are copied into the cells and written as one record per object. Setup and step walk the systems
 * and values in the same order with the same filter, and only this ties a value to its heading. An
 * object's NUNITHYP of 0 marks it as having no series.
 */
#include "elements/temperature/hypolimnion_results.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "elements/temperature/temperature.h"
#include "network/kind_traits.h"
#include "network/run_context.h"
#include "network/value_checks.h"
#include "timeseries/result_files.h"

namespace qx {

namespace {

// A system whose hypolimnion values are written.
bool has_columns(const TEMP_SYSTEM& s) {
  return s.LOUT && kind_traits(s.KSYS).layered_temperature && (s.ITYP == 3 || s.ITYP == 4) && s.PTRHYP != nullptr;
}

// Has to agree with the loops that fill headings and values: 2 reservoirs with 3 values each make
// 6 columns.
int32_t column_count(const TEMP_OBJECT& obj) {
  int32_t n = 0;
  for (int32_t i = 0; i < obj.NSYS; ++i)
    if (has_columns(obj.PTRSYS[static_cast<size_t>(i)])) n += obj.NHYP;
  return n;
}

// The texts are right-aligned to 15 characters, the width of a column heading.
std::string_view unit_of(std::string_view type) {
  if (type == "T") return "            mNN";
  if (type == "V") return "         Tsd.m3";
  return "               ";
}

}  // namespace

bool TEMP_OUTCELLS_HYPO(int32_t object, int32_t count) {
  TEMP_OBJECT* obj = TEMP_GETOBJ(object);
  if (obj == nullptr) return false;
  obj->NWELHYP = count < 1 ? 0 : count;
  try {
    // One cell is kept even when there are no columns, so the vector is not empty.
    obj->PTRWELHYP.assign(count < 1 ? 1 : static_cast<size_t>(count), 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TEMP_OUTPUT_HYPO(const SubmodelOutputArgs& a) {
  if (!temp_switch_on()) return true;
  for (int32_t o = 1; o <= TEMP_COUNT(); ++o) {
    TEMP_OBJECT* obj = TEMP_GETOBJ(o);
    if (obj == nullptr) continue;
    obj->NUNITHYP = a.unit;
    // The unit was stored just above, so the values of a later run still find the series that is
    // already open.
    if (unit_is_connected(a.unit)) return true;
    const int32_t count = column_count(*obj);
    if (count < 1) {
      // Makes the output of the step skip this object.
      obj->NUNITHYP = 0;
      continue;
    }
    std::vector<ResultText15> heads, units;
    std::vector<std::string> names;
    try {
      heads.reserve(static_cast<size_t>(count));
      units.reserve(static_cast<size_t>(count));
      names.reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      MSG_ERROR(MSG_SUBMODEL_VECTOR_NOT_ALLOCATED, obj->CKEY.full(), "", 0);
      return false;
    }
    // Column numbers run on across reservoirs while names are stored per value. With 2 reservoirs
    // and 3 values this holds 0, 1, 2, 0, 1, 2, so column 4, counted from 0, takes the name of
    // value 1.
    std::vector<size_t> value_of;  // the hypolimnion value of each column
    for (int32_t i = 0; i < obj->NSYS; ++i) {
      const TEMP_SYSTEM& s = obj->PTRSYS[static_cast<size_t>(i)];
      if (!has_columns(s)) continue;
      for (int32_t k = 0; k < obj->NHYP; ++k) {
        const size_t u = static_cast<size_t>(k);
        heads.emplace_back("       " + std::string(s.CKENSYS.full()) + "_" + std::string(obj->CHYPKNG[u].full()));
        units.emplace_back(unit_of(obj->CHYPTYP[u].view()));
        names.emplace_back(s.CNAMSYS.view());
        value_of.push_back(u);
      }
    }
    const std::string key(trim_right_blanks(obj->CKEYHYP.view()));
    if (RESULT_WRITEINFO(a.unit, "." + key + ".WELINFO", a.run_stamp, a.sim_start, a.sim_end, a.zre_start,
                         a.zre_end, a.step_minutes, count, a.sysvar_id, a.sim_id, a.title, a.comment1, a.comment2,
                         a.system_name, a.variant_name, key, "Hypolimnion", 2, a.binary)) {
      for (size_t c = 0; c < heads.size(); ++c) {
        std::string line(trim_right_blanks(heads[c].full()));
        line += ';';
        line += trim_right_blanks(obj->CHYPNAME[value_of[c]].view());
        line += ';';
        line += trim_right_blanks(names[c]);
        line += ';';
        line += trim_right_blanks(units[c].full());
        RESULT_WRITELINE(a.unit, line, ";", static_cast<int32_t>(c));
      }
    }
    // The description and the series use the same unit one after the other, so the first must be
    // closed before the second opens.
    FILE_CLOSE(a.unit);
    const std::string ending = "." + key + ".WEL";
    const int32_t result = RESULT_ALLOCATE();
    if (result == 0 || !RESULT_OPEN(result, a.unit, ending, a.run_stamp, a.per_record, 2, a.binary, a.semicolon, 4,
                                    count, heads, units)) {
      MSG_ERROR(MSG_SUBMODEL_HEAD_NOT_WRITTEN, obj->CKEY.full(), result_file_name(ending), 0);
      return false;
    }
    if (!TEMP_OUTCELLS_HYPO(o, count)) {
      MSG_ERROR(MSG_SUBMODEL_VECTOR_NOT_ALLOCATED, obj->CKEY.full(), "", 0);
      return false;
    }
  }
  return true;
}

bool TEMP_OUTVALUES_HYPO(DATE_VALUE date, std::string_view date_text) {
  for (int32_t o = 1; o <= TEMP_COUNT(); ++o) {
    TEMP_OBJECT* obj = TEMP_GETOBJ(o);
    if (obj == nullptr || obj->NUNITHYP == 0) continue;
    RESULT* result = RESULT_FIND(obj->NUNITHYP);
    if (result == nullptr) continue;
    int32_t m = 0;
    for (int32_t i = 0; i < obj->NSYS; ++i) {
      const TEMP_SYSTEM& s = obj->PTRSYS[static_cast<size_t>(i)];
      if (!has_columns(s)) continue;
      const Hypolimnion_Objekt& h = *s.PTRHYP;
      for (int32_t k = 0; k < obj->NHYP; ++k) {
        const size_t u = static_cast<size_t>(k);
        // Volumes are held in m3 and shown in thousand m3: 2,500,000 becomes 2500. Levels pass
        // unchanged.
        const float v = obj->CHYPTYP[u].view() == "V" ? h.R4HYPVCALC[u] / 1000.0f : h.R4HYPHCALC[u];
        // A value that is not a finite number fails the step before
        // anything of it reaches the series.
        if (!std::isfinite(v)) [[unlikely]] {
          const std::string what = "hypolimnion result " + std::string(trim_right_blanks(obj->CHYPKNG[u].view()));
          return step_values_finite(trim_right_blanks(s.CKENSYS.view()), what, static_cast<double>(v), date_text);
        }
        // The column number advances even if a cell list is too short, so later values stay under
        // their headings.
        const size_t c = static_cast<size_t>(m++);
        if (c < obj->PTRWELHYP.size()) obj->PTRWELHYP[c] = static_cast<double>(v);
        if (c < result->R4VALEXTERN.size()) result->R4VALEXTERN[c] = v;
      }
    }
    // The record is written only after the object's last column has passed the check, so a failure
    // leaves no partly filled record of it.
    if (m > 0) RESULT_WRITESTEP(0, obj->NUNITHYP, date, date_text, m);
  }
  return true;
}

void register_hypolimnion(ResultOutputHooks& hooks) {
  SubmodelOutputRow& row = hooks[SubmodelOutput::hypolimnion];
  row.setup = TEMP_OUTPUT_HYPO;
  // One call covers the temperature objects together, so the two integer arguments of the hook are
  // not needed.
  row.values = [](int32_t, DATE_VALUE date, std::string_view date_text, int32_t) {
    return TEMP_OUTVALUES_HYPO(date, date_text);
  };
}

}  // namespace qx
