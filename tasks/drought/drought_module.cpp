#include "tasks/drought/drought_module.h"

#include <new>

#include "core/file_units.h"
#include "core/log_file.h"
#include "timeseries/bin_file.h"

namespace qx {

namespace {
DroughtModuleState g_drought;
}  // namespace

DroughtModuleState& drought_state() { return g_drought; }

void drought_state_reset() {
  g_drought.input_unit = 0;
  g_drought.output_unit = 0;
  g_drought.third_unit = 0;
  g_drought.work = DroughtWork{};
  g_drought.calc = SpiCalcWork{};
}

void dro_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }
void dro_warning(std::string_view text) { LOG_WRITE(text, LOG_KIND_WARNING()); }

void TDRO_FREEWORK() { g_drought.work = DroughtWork{}; }

void TDRO_RELEASE() {
  DroughtModuleState& s = g_drought;
  if (s.input_unit > 0) FILE_CLOSE(s.input_unit);
  if (s.output_unit > 0) FILE_CLOSE(s.output_unit);
  if (s.third_unit > 0) FILE_CLOSE(s.third_unit);
  TDRO_FREEWORK();
}

float TDRO_VERSION(std::string& text) {
  text = "1.0";
  return 1.0f;
}

bool TDRO_ALLOC_VALUES(int32_t mode, int32_t n) {
  if (mode != 1) return true;
  DroughtWork& w = g_drought.work;
  w.M_R8ARR.clear();
  w.M_R4ARR.clear();
  try {
    w.M_R8ARR.assign(static_cast<size_t>(n > 0 ? n : 0), 0.0);
    w.M_R4ARR.assign(static_cast<size_t>(n > 0 ? n : 0), 0.0f);
  } catch (const std::bad_alloc&) {
    dro_error("Error while allocating values {TDRO_PROCESS_READBIN}!");
    w.value_count = 0;
    return false;
  }
  w.value_count = n;
  return true;
}

bool TDRO_PROCESS_WRITEBIN(std::string_view file) {
  DroughtModuleState& s = g_drought;
  const std::string name(trim_right_blanks(file));
  FILE_DELETE(name);
  const DroughtWork& w = s.work;
  const int32_t n = w.value_count < static_cast<int32_t>(w.M_R4ARR.size()) ? w.value_count
                                                                           : static_cast<int32_t>(w.M_R4ARR.size());
  const int32_t r = BIN_WRITESERIES(s.output_unit, name, false, n, w.M_R8ARR, w.M_R4ARR);
  FILE_CLOSE(s.output_unit);
  if (r < 0) {
    dro_error("Error while wrting values to file <" + name + "> {TDRO_PROCESS_WRITEBIN}!");
    return false;
  }
  if (r == 0) {
    dro_error("No values written tofile <" + name + "> {TDRO_PROCESS_WRITEBIN}!");
    return false;
  }
  return true;
}

}  // namespace qx
