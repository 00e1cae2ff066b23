// The operations of the subsystems that the run driver, the start
// conditions, the time loop, the element pass, the step results and the
// release call module-wide (time series, functions, cycles, controls,
// objectives, balances, system states, parameter updates, scenarios). The
// maxima and the result output are called directly; groundwater and
// temperature start, step and end through their rows of the module-wide
// objects (network/module_objects.h).
//
// A slot stays empty until its subsystem is built and app/registry.cpp fills
// it; an empty slot is skipped. A system that needs a subsystem which is not
// built never reaches a run: its initialisation fails at the step that reads
// the subsystem's file.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "timeseries/date_value.h"

namespace qx {

// The calendar values of one step, as the element pass and the controls get them.
struct StepCalendar {
  int32_t month = 0, day = 0, weekday = 0, hour = 0;
};

// The set-up of the hydraulic structures (<System>.HYA): the counting, the
// containers, the reading, the check of the controls they name once the
// controls are read, and their release.
struct StructureSetupOps {
  int32_t (*HYA_COUNT)(int32_t unit, int32_t& nwer, int32_t& nror, int32_t& npow, int32_t* unknown_kind_id) = nullptr;
  bool (*HYA_ALLOCATE)(int32_t n) = nullptr;
  bool (*HWER_ALLOCATE)(int32_t n) = nullptr;
  bool (*HROR_ALLOCATE)(int32_t n) = nullptr;
  bool (*HPOW_ALLOCATE)(int32_t n) = nullptr;
  bool (*HYA_READ)(int32_t unit, bool& error, bool& warning) = nullptr;
  bool (*HYA_CHECK_CONTROLS)() = nullptr;
  void (*HYA_FREE)() = nullptr;
};

struct SimHooks {
  // --- Start conditions (every run) ------------------------------------
  std::function<bool()> UPD_PRESENT;
  std::function<int32_t(std::string_view phase)> UPD_RUN;
  std::function<bool(std::string_view path, std::string_view system)> STATE_INI;
  std::function<int32_t(std::string_view sim_end)> STATE_READDEF;
  std::function<int32_t()> STATE_READ;
  std::function<bool(int32_t year, int32_t month, int32_t day, int32_t hour)> JGG_START;
  std::function<bool(std::string_view sim_start, std::string_view zre_start)> ZRE_SIMSTART;
  std::function<bool()> HYO_START;
  // Puts the functions back as the set-up left them (before the run's updates).
  std::function<void()> FKT_RESTORE;
  std::function<bool(DATE_VALUE refyear_date)> FKT_START;
  // Both take the start conditions' date text (17 characters).
  std::function<bool(std::string_view date)> ZIEL_START;
  std::function<bool(std::string_view date)> BIL_START;
  std::function<bool(std::string_view sim_start, int32_t dtsec)> KTR_START;

  // --- Time loop (every step) ------------------------------------------
  std::function<bool(int32_t nstep, std::string_view zre_date, int32_t dtsec)> ZRE_STEP;
  // After the element pass: false when a computation of the step met a
  // missing series value.
  std::function<bool()> ZRE_CHECKSTEP;
  // The date text is formed only while some function writes its current table.
  std::function<bool(std::string_view date16, DATE_VALUE refyear_date)> FKT_STEP;
  std::function<bool()> FKT_TEXT_NEEDED;
  std::function<bool(const StepCalendar& cal, int32_t day_of_year)> ETP_STEP;
  std::function<bool()> KTR_SAVEFAKTOR;
  // Opens the system-state file when a state is due at the step's date and
  // step counter; true when it did.
  std::function<bool(DATE_VALUE date, int64_t stepcount)> STATE_WRITE;
  std::function<void()> STATE_CLOSE;
  // The Monte-Carlo loop: its elements, whether element i is an output
  // element (and its element index), the store of its state values.
  std::function<int32_t()> LOOP_COUNT;
  std::function<int32_t(int32_t i, bool& output, int32_t& element)> LOOP_GET_FLAG;
  std::function<int32_t(int32_t i, int32_t count, std::span<const float> values, int32_t name_width,
                        std::string_view names, int32_t length)>
      LOOP_STORE_OUTPUT;
  std::function<int32_t()> SCE_COUNT;
  std::function<bool(int32_t scenario)> SCE_ISREADY;

  // --- Element pass ------------------------------------------------------
  std::function<bool(bool final_pass, bool first_step, bool iteration, const StepCalendar& cal)>
      KGRP_STEP;
  std::function<bool(bool first_step, bool iteration, int32_t element, float inflow,
                     std::span<float> outflows, std::span<float> state)>
      KTR_PRESTEP;
  std::function<bool(bool first_step, bool iteration, int32_t element, float inflow,
                     std::span<float> outflows, std::span<float> state)>
      KTR_POSTSTEP;
  // The step's date text, calendar and length [s], the objective tolerance
  // and (balances) the objective switch, as the element pass holds them.
  std::function<bool(int32_t element, float inflow, std::string_view date, const StepCalendar& cal, float tol)>
      ZIEL_EVAL;
  std::function<bool(int32_t balance, float inflow, std::span<const float> outflows, std::string_view date,
                     const StepCalendar& cal, int32_t dtsec, float tol, bool objectives)>
      BIL_STEP;
  std::function<bool()> ZIEL_ANYACTIVE;

  // --- Step results --------------------------------------------------------
  std::function<bool()> ZIEL_COMMIT;
  std::function<bool()> BIL_COMMIT;
  // The system-wide step close of series, controls, snow, groundwater,
  // temperature and quality, with the state-file flag.
  std::function<bool(bool state_file)> STEP_CLOSE;

  // --- End of job -----------------------------------------------------------
  // Post-processing: one call of the driver for the step counter.
  std::function<int32_t(std::string_view pop_file, int32_t step, int32_t& run_state)> POST_RUN;

  // --- Set-up of the hydraulic structures -----------------------------------
  StructureSetupOps structures;
};

SimHooks& sim_hooks();
void sim_hooks_reset();

}  // namespace qx
