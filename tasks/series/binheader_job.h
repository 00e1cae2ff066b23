// The BINHEADER job type: rewrites the ".BININFO" header sidecar of the
// current input element's binary series from the job's texts, the statistics
// of the header taken from the series file itself.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"

namespace qx {

struct BinHeaderJob {
  int32_t object_number = 0;
  int32_t id = 0;
  Text512 section;
  float ErrorValue = -9999.999f;
  float Min = 0.0f;
  float Max = 0.0f;
  int32_t TimeStepMin = 0;
  int32_t DataPoints = 0;
  int32_t input_var = 0;
  int32_t useoutput_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t errorvalue_var = 0;
  int32_t min_var = 0;
  int32_t max_var = 0;
  int32_t timestepmin_var = 0;
  int32_t datapoints_var = 0;
  int32_t exchangekey_var = 0;
  int32_t exchangeid_var = 0;
  int32_t interpretation_var = 0;
  int32_t description_var = 0;
  int32_t unit_var = 0;
  int32_t origin_var = 0;
  int32_t station_var = 0;
  int32_t timeseriestype_var = 0;
  int32_t systemstate_var = 0;
  int32_t startdate_var = 0;
  int32_t enddate_var = 0;
  bool UseOutput = false;
  Text512 Key;
  Text512 input;
  Text512 output;
  Text512 ExchangeKey;
  Text512 ExchangeId;  // the sidecar key's own name, taken where ExchangeKey is not given
  Text512 Interpretation{"INTERPOL"};
  Text512 Description;
  Text512 Unit{"?"};
  Text512 Origin{"?"};
  Text512 Station;
  Text512 TimeSeriesType{"?"};
  Text512 SystemState{"?"};
  FixedText<19> StartDate{"01.01.1901 00:00:00"};
  FixedText<19> EndDate{"01.01.1901 01:00:00"};
};

// The container of the job type's jobs and its life cycle.
JobContainer<BinHeaderJob>& binheader_jobs();
bool TZHEADER_INI(int32_t n);
int32_t TZHEADER_CREATE();
BinHeaderJob* TZHEADER_FIND(int32_t id);
void TZHEADER_FREE();
BinHeaderJob* TZHEADER_GETPTR(int32_t slot);
void TZHEADER_SETSECTION(int32_t id, std::string_view text);
// The row of operations of the job type.
JobTypeOps TZHEADER_OPS();
bool TZHEADER_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TZHEADER_PROCESS(int32_t id);
// The header update of a series (the job's input series, or its output
// series for UseOutput): the sidecar rebuilt from the defaults, the job's
// seven texts and the file's own statistics. True when it was written.
bool TZHEADER_PROCESS_CALC(const BinHeaderJob& job, std::string_view series);

}  // namespace qx
