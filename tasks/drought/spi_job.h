// The DROUGHTINDEX_SPI job: the Standardized Precipitation Index of a monthly
// precipitation series for up to ten aggregation periods. Every monthly table
// is indexed by the month index (year - 1880) * 12 + month, 1..2400 (January
// 1880 to December 2079), and holds -99.0 where it has no value.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"

namespace qx {

inline constexpr int32_t SPI_MONTHS = 2400;
inline constexpr int32_t SPI_PERIODS = 10;
inline constexpr float SPI_EMPTY = -99.0f;

// A value is empty when within 1e-6 of -99.0.
bool spi_empty(float v);

struct SpiJob {
  std::array<float, SPI_MONTHS> R4PREC{};        // weighted monthly precipitation (index - 1)
  std::array<float, 12> R4WEIGHTMONTH{};         // January first
  // [period][calendar month], both 0-based.
  std::array<std::array<float, 12>, SPI_PERIODS> R4ALPHA{};
  std::array<std::array<float, 12>, SPI_PERIODS> R4BETA{};
  std::array<std::array<float, 12>, SPI_PERIODS> R4GAMM{};
  std::array<std::array<float, 12>, SPI_PERIODS> R4PZERO{};
  // [period][month index - 1]: the sums, then the SPI.
  std::array<std::array<float, SPI_MONTHS>, SPI_PERIODS> R4SPI{};
  std::array<int32_t, SPI_PERIODS> IAGGMONTH{3, 6, 9, 12, 24, 0, 0, 0, 0, 0};
  int32_t slot = 0;
  int32_t id = 0;
  int32_t first_row = 0;
  int32_t last_row = 0;
  int32_t row_count = 0;
  int32_t period_count = 5;
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t calibration_var = 0;
  int32_t inputformat_var = 0;
  bool Calibration = true;
  bool statistic_read = false;  // the Statistic attribute was read (a Calibration variable may need it)
  Text512 section;
  Text512 Key;
  Text512 Input;
  Text512 Output;
  Text512 InputFormat{"BIN"};
  FixedText<16> StartDate;
  FixedText<16> EndDate;

  SpiJob();
};

// The container of the job type's jobs.
JobContainer<SpiJob>& spi_jobs();
bool TDROSPI_INI(int32_t n);
int32_t TDROSPI_CREATE();
bool TDROSPI_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TDROSPI_PROCESS(int32_t id);
// The job type's row of operations.
JobTypeOps TDROSPI_OPS();
// The job of an id; nullptr when there is none.
SpiJob* TDROSPI_FIND(int32_t id);
// The job of slot 1..created count; nullptr outside.
SpiJob* TDROSPI_GETOBJ(int32_t slot);
void TDROSPI_FREE();
// Steps "empty the month table, read the series, distribute it" of a run.
bool TDROSPI_READ_INPUT(SpiJob& job, int32_t unit);
bool TDRO_PROCESS_READBIN(int32_t unit, std::string_view start, std::string_view end, std::string_view file);
bool TDROSPI_READ_ORG(SpiJob& job, int32_t unit);
bool TDROSPI_WRITE_MATRIX(SpiJob& job);

}  // namespace qx
