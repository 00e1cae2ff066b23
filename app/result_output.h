// The result output of a run: its set-up before the first step
// (SYS_OUTINIT: the columns of the main series from the element kinds, the
// series file, its description, the extra and sub-model outputs and the
// start of every result object) and the hand-over of every step's values
// (SYS_OUTSTEP).
//
// Units: 161 the description while it is written, 163 the main series,
// 165 to 169 the extra outputs, 141 controls, 164 temperatures, 170 the
// hypolimnion values of the layered reservoir model, 280 water quality.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/result_files.h"
#include "app/result_output_hooks.h"
#include "timeseries/date_value.h"

namespace qx {

inline constexpr int32_t WELINFO_UNIT = 161;
inline constexpr int32_t WEL_UNIT = 163;
// Names and values an element kind gives for one element at most.
inline constexpr int32_t RESULT_NAMES_LIMIT = 150;

struct ResultOutputState {
  std::vector<ResultText15> CWEL_ALLOC;    // column heads of the main series
  std::vector<ResultText15> CUNITS_ALLOC;  // column units
  bool columns_allocated = false;
  int32_t NCOL = 0;
  // Work lists of one element.
  std::array<ResultText15, RESULT_NAMES_LIMIT> TXT;
  std::array<ResultText15, RESULT_NAMES_LIMIT> TXTUNITS;
  std::array<float, RESULT_NAMES_LIMIT> values{};
};

ResultOutputState& result_output_state();
// Releases the column arrays (the end-of-run reset).
void result_output_reset();

// The series ending of the main series or an extra output: `base` (".WEL",
// ".BOF.WEL", ...), ".WEL" read as ".WBL" for a binary series, and "." and
// the scenario number when it is above 0.
std::string result_series_ending(std::string_view base, bool binary, int32_t scenario);

struct SYSCONT;

// What every description and sub-model output of the run is given: the run
// stamp, the periods, the step length and the texts of the system
// information (views into the system record and settings).
struct ResultRunTexts {
  std::string_view run_stamp, sim_start, sim_end, zre_start, zre_end;
  int32_t step_minutes = 0;
  int32_t sysvar_id = 0, sim_id = 0;
  std::string_view title, comment1, comment2, system_name, variant_name;
  int32_t per_record = 1, decimals = 1;
  bool binary = false, semicolon = false;
};
ResultRunTexts result_run_texts(const SYSCONT& sys);

// Writes the description <path><name><ending> up to [Elemente] with the
// run's texts; message 53 and false when it cannot be written.
bool result_write_info(int32_t unit, std::string_view ending, const ResultRunTexts& t, int32_t n,
                       std::string_view theme_key, std::string_view theme_text, int32_t value_type);

// One column line of a description: the head without trailing blanks, ";",
// the catalogue description of the state code (cut to 40 characters, or the
// code itself), ";", the element name, ";", the unit without leading and
// trailing blanks; written with ";" and the line number.
bool result_write_column_line(int32_t unit, std::string_view head, std::string_view state_code,
                              std::string_view element_name, std::string_view unit_text, int32_t number);

// Whether a further output's switch is on in the run of the system.
bool submodel_switch_on(SubmodelSwitch on, const SYSCONT& sys);

// Sets up every result output of the run. `scenario` is the job's scenario
// number from the command line (0 when none).
bool SYS_OUTINIT(int32_t sysidx, int32_t scenario);

// Hands the values of one step to every result object. The date text is
// DD.MM.YYYY HH:MM. False when a value operation failed or an element gave
// more values than its columns.
bool SYS_OUTSTEP(int32_t sysidx, std::string_view date_text, DATE_VALUE date);

}  // namespace qx
