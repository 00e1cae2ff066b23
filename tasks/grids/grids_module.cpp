#include "tasks/grids/grids_module.h"

#include "core/file_units.h"
#include "core/log_file.h"
#include "postproc/task_server/task_messages.h"

namespace qx {

namespace {

GridsModuleState g_grids;

}  // namespace

GridsModuleState& grids_state() { return g_grids; }
void grids_state_reset() { g_grids = GridsModuleState{}; }

void TASCGRD_RELEASE_WORK() {
  GisWorkArrays& w = g_grids.work;
  w.M_R4GRD2D.release();
  w.M_IGRD2D.release();
}
void TFLOWTIME_RELEASE_WORK() {
  GisWorkArrays& w = g_grids.work;
  w.M_I4EZGID2D.release();
  w.M_I4SYSELEMID2D.release();
  w.M_I4FLOWDIR2D.release();
  w.M_I4FLOWACC2D.release();
  w.M_R4SLOPE2D.release();
  w.M_R4FLOWTIME2D.release();
  w.M_I4EZGNODES2D.release();
}
void TEXTREM_RELEASE_WORK() {
  GisWorkArrays& w = g_grids.work;
  w.extrem_value.release();
  w.extrem_winner.release();
  w.extrem_direction.release();
  std::vector<float>().swap(w.extrem_row);
}
void TMUSLE_RELEASE_WORK() {
  GisWorkArrays& w = g_grids.work;
  w.M_I4FLOWDIR2D.release();
  w.M_R4SLOPE2D.release();
  w.M_R4R2D.release();
  w.M_R4K2D.release();
  w.M_R4C2D.release();
  w.M_R4P2D.release();
  w.M_R4EROS2D.release();
  w.M_R4ACCEROS2D.release();
}

void TGIS_FREE_GRIDS() {
  GisWorkArrays& w = g_grids.work;
  std::vector<double>().swap(w.M_R8);
  std::vector<float>().swap(w.M_R4);
  w.r8_allocated = false;
  w.r4_allocated = false;
  w.M_IGRD2D.release();
  w.M_R4GRD2D.release();
  w.extrem_value.release();
  w.extrem_winner.release();
  w.extrem_direction.release();
  std::vector<float>().swap(w.extrem_row);
  w.M_I4EZGNODES2D.release();
  w.M_R4FLOWTIME2D.release();
  w.M_I4SYSELEMID2D.release();
  w.M_I4EZGID2D.release();
  w.M_I4FLOWDIR2D.release();
  w.M_I4FLOWACC2D.release();
  w.M_R4SLOPE2D.release();
  w.M_R4R2D.release();
  w.M_R4K2D.release();
  w.M_R4C2D.release();
  w.M_R4P2D.release();
  w.M_R4SEDTRAP2D.release();
  w.M_R4EROS2D.release();
  w.M_R4ACCEROS2D.release();
  w.M_R4LS2D.release();
}

void TGIS_RELEASE() { TGIS_FREE_GRIDS(); }

float TGIS_VERSION(std::string& text) {
  text = "1.2";
  return 1.2f;
}

void gis_progress(std::string_view text) {
  std::string m(trim_right_blanks(LOG_SEPARATOR()));
  m += text;
  LOG_WRITE(m);
}

}  // namespace qx
