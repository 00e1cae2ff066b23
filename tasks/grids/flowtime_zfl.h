// The steps of a GIS_FLOWTIME run: the reading of its five grids, the
// outlet cells of the catchments, the flow times, the two output grids and
// the time-area functions of the catchments of the mapping file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tasks/grids/gis_flowtime_job.h"

namespace qx {

// The flow times of a run that the time-area step groups by
// system-element id: one (id, hours) pair per cell with a flow direction
// and an id, in row order.
std::vector<std::pair<int32_t, float>>& flowtime_entries();

// The integer no-data value of the job: NODATA to the nearest whole number.
int32_t flowtime_nodata_int(const TFLOWTIME& job);

bool TFLOWTIME_PROCESS_READ(TFLOWTIME& job);
bool TLOWTIME_PROCESS_CALCNODES(TFLOWTIME& job);
bool TFLOWTIME_PROCESS_CALCFLOWTIME(TFLOWTIME& job);
bool TFLOWTIME_PROCESS_WRITE(TFLOWTIME& job);
bool TFLOWTIME_WRITE_GRIDHEADER(const TFLOWTIME& job, int32_t unit, std::string_view file);
bool TFLOWTIME_PROCESS_CALCZFL(TFLOWTIME& job);

// The travel time in hours of one step of `length` metres into a cell of
// slope `slope_percent`: length / (kst rhy^(2/3) (s/100)^(1/2)) / 3600, or
// twice the length in seconds where that velocity is not above 1e-6 m/s
// (or no number).
float flowtime_step_hours(float length, float slope_percent, float kst, float rhy);
// The same with kst rhy^(2/3) formed once.
float flowtime_velocity_factor(float kst, float rhy);
float flowtime_step_hours(float length, float slope_percent, float factor);

// The name of the run's work file: "%1taskgistmpout.tmp$".
std::string flowtime_work_name();

// A write of one output line; a test may make the n-th later write fail.
bool grid_write_line(int32_t unit, std::string_view line);
void grid_write_fail_after(int32_t lines);

}  // namespace qx
