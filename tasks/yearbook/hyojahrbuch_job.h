// The HYOJAHRBUCH job: the duration curve of a daily series over its complete
// hydrological years (1 November to 31 October), as the mean, minimum and
// maximum per day count 1..365, written as a report and a matrix result file.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "timeseries/date_value.h"

namespace qx {

struct THYOBUCH {
  DATE_VALUE year_start = 0.0;  // 1 November 00:00 of the first complete year
  DATE_VALUE year_end = 0.0;    // 31 October 00:00 of the last
  int32_t slot = 0;             // object number: base of the units
  int32_t id = 0;
  int32_t day_count = 0;   // entries of the three result arrays
  int32_t year_count = 0;  // complete hydrological years
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t interpretation_var = 0;
  int32_t startdate_var = 0;
  int32_t enddate_var = 0;
  int16_t interpretation = 2;  // of the input values (2 block to the right)
  Text512 section;
  Text512 further;
  Text512 Key;
  Text512 Input;
  Text512 Output;
  Text512 Report;
  FixedText<16> StartDate;
  FixedText<16> EndDate;
};

// The job type's row of operations.
JobTypeOps THYOBUCH_OPS();
bool THYOBUCH_INI(int32_t n);
int32_t THYOBUCH_CREATE();
// The job whose ID is the number; nullptr when none.
THYOBUCH* THYOBUCH_FIND(int32_t number);
// The job of slot 1..created; nullptr outside.
THYOBUCH* THYOBUCH_GET(int32_t slot);
void THYOBUCH_DELETE();
// The container of the job type's jobs.
JobContainer<THYOBUCH>& hyojahrbuch_jobs();
bool THYOBUCH_READ(int32_t number, std::string_view section, int32_t unit, std::string_view file);
bool THYOBUCH_PROCESS(int32_t number);
// The series of the date range into the work arrays (interpolated gaps).
bool THYO_PROCESS_READBIN(int32_t unit, std::string_view start, std::string_view end, std::string_view file);
bool THYOBUCH_PROCESS_CALC(THYOBUCH& job);

}  // namespace qx
