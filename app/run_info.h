// The store of the simulation environment: the values a layout reader
// gathered go into the system record and the module settings, the test
// files are opened, old message files deleted, and the run-information file
// <Path><System>.SIMINFO is read.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// The values handed to the store, in the order of the store's arguments.
// The kinds' own options are not among them: the layout readers fill the
// kinds' option rows by key (network/kind_options.h).
struct SimInfoValues {
  FixedText<3> version{"3.0"};
  std::string_view system;
  std::string_view path;
  FixedText<40> text1, text2, text3;
  FixedText<17> sim_start, sim_end;
  int32_t dtsec = 0;
  int32_t dtmin = 0;
  bool month_step = false;
  int32_t sim_block = 13;
  float urban_loss = 0.0f;
  float reservoir_fill = 0.0f;
  bool do_control = true;
  bool do_objective = true;
  float expo = 0.0f;
  float err_gauge = 0.0f;
  float err_objective = 0.0f;
  int32_t max_iteration = 1;
  int32_t decimals = 5;
  bool out_max = true;
  bool is_bil = true;
  bool out_prb = false;
  bool is_wel = true;
  bool out_csv = false;
  bool out_bin = false;
  bool out_ani = false;
  int32_t result_each_time_step = 1;
};

// Test-output file units.
inline constexpr int32_t TSTOUT_UNIT = 9950;
inline constexpr int32_t TRSGER_UNIT = 9956;
inline constexpr int32_t TSTTAL_UNIT = 9955;
inline constexpr int32_t TSTHRU_UNIT = 9952;  // the hydrotopes' test output
inline constexpr int32_t TSTELEM_UNIT = 9945;
inline constexpr int32_t TSTKTR_UNIT = 9944;
inline constexpr int32_t SIMINFO_UNIT = 45;

bool SYS_SIMINFO(int32_t sysidx, const SimInfoValues& v);
void SYS_READSIMINFO(int32_t sysidx);
int32_t SYSINFO_PUT(const struct SYSINFO& info);

}  // namespace qx
