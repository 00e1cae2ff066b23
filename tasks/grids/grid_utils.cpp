#include "tasks/grids/grid_utils.h"

#include <cmath>
#include <string>

#include "postproc/task_server/task_messages.h"
#include "tasks/grids/gis_extrem_job.h"
#include "tasks/grids/gis_flowtime_job.h"
#include "tasks/grids/gis_musle_job.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

// The eight directions in the order of the sums: the code, the step to the
// neighbour and the neighbour's code that points back to the cell.
struct InflowStep {
  int32_t code;
  int32_t drow;
  int32_t dcol;
  int32_t back;
};
constexpr InflowStep kInflowSteps[8] = {
    {64, -1, 0, 4}, {32, -1, -1, 2}, {16, 0, -1, 1}, {8, 1, -1, 128},
    {4, 1, 0, 64},  {2, 1, 1, 32},   {1, 0, 1, 16},  {128, -1, 1, 8},
};

template <class T>
bool inside(const Grid2D<T>& g, int32_t r, int32_t c) {
  return r >= 1 && r <= g.rows() && c >= 1 && c <= g.cols();
}

constexpr size_t kHeaderMessageLength = 512;

bool header_differs(std::string_view what, std::string_view file1, std::string_view file2) {
  std::string m(what);
  m += " differs between the grids \"";
  m.append(trim_right_blanks(file1));
  m += "\" and \"";
  m.append(trim_right_blanks(file2));
  m += "\" {TGRDTOTS_PROCESS_READ}!";
  if (m.size() > kHeaderMessageLength) m.resize(kHeaderMessageLength);
  task_log_error(m);
  return false;
}

template <class Job>
void set_section(Job* job, std::string_view text) {
  if (job != nullptr) job->SECTION = trim_right_blanks(text);
}

}  // namespace

void TGIS_INFLOW_CELLS(const Grid2D<int32_t>& flowdir, int32_t row, int32_t col, InflowFlags& flags) {
  flags.fill(false);
  for (const InflowStep& s : kInflowSteps) {
    const int32_t r = row + s.drow;
    const int32_t c = col + s.dcol;
    if (inside(flowdir, r, c) && flowdir(r, c) == s.back) flags[static_cast<size_t>(s.code)] = true;
  }
}

double TGIS_INFLOW_SUM_SNGL(const Grid2D<float>& grid, const InflowFlags& flags, float nodata, int32_t row,
                            int32_t col) {
  double sum = 0.0;
  for (const InflowStep& s : kInflowSteps) {
    if (!flags[static_cast<size_t>(s.code)]) continue;
    const int32_t r = row + s.drow;
    const int32_t c = col + s.dcol;
    if (!inside(grid, r, c)) continue;
    const float v = grid(r, c);
    if (std::fabs(nodata - v) >= 1e-4f) sum += static_cast<double>(v);
  }
  return sum;
}

int32_t TGIS_INFLOW_SUM_INT(const Grid2D<int32_t>& grid, const InflowFlags& flags, float nodata, int32_t row,
                            int32_t col) {
  const int64_t missing = std::lround(nodata);
  int64_t sum = 0;
  for (const InflowStep& s : kInflowSteps) {
    if (!flags[static_cast<size_t>(s.code)]) continue;
    const int32_t r = row + s.drow;
    const int32_t c = col + s.dcol;
    if (!inside(grid, r, c)) continue;
    const int32_t v = grid(r, c);
    if (v != missing) sum += v;
  }
  return static_cast<int32_t>(sum);
}

bool TGIS_VALUE_DIFFERS_INT(int32_t a, int32_t b) { return a != b; }

bool TGIS_VALUE_DIFFERS_SNGL(float a, float b) { return std::fabs(a - b) >= 1e-6f; }

bool TGRDTOTS_CHECKHEADER(const GRIDHEADER& h1, const GRIDHEADER& h2, std::string_view file1,
                          std::string_view file2) {
  const double corner = static_cast<double>(1e-6f);
  if (h1.NROWS != h2.NROWS) return header_differs("Number of Rows", file1, file2);
  if (h1.NCOLS != h2.NCOLS) return header_differs("Number of Colums", file1, file2);
  if (std::fabs(h1.CELLSIZE - h2.CELLSIZE) > 1e-6f) return header_differs("Cellsize", file1, file2);
  if (std::fabs(h1.XLLCORNER - h2.XLLCORNER) > corner) return header_differs("Xllcorner", file1, file2);
  if (std::fabs(h1.YLLCORNER - h2.YLLCORNER) > corner) return header_differs("Yllcorner", file1, file2);
  return true;
}

void TFLOWTIME_SET_SECTION(int32_t id, std::string_view text) {
  TFLOWTIME* job = nullptr;
  TFLOWTIME_FIND(id, job);
  set_section(job, text);
}
void TEXTREM_SET_SECTION(int32_t id, std::string_view text) {
  TEXTREM* job = nullptr;
  TEXTREM_FIND(id, job);
  set_section(job, text);
}
void TMUSLE_SET_SECTION(int32_t id, std::string_view text) {
  TMUSLE* job = nullptr;
  TMUSLE_FIND(id, job);
  set_section(job, text);
}

}  // namespace qx
