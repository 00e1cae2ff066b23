// The Monte-Carlo loop: a job that repeats its whole simulation NLoop times.
// The loop file <Path><System>.lop names the loop elements: input elements
// hand an object twelve monthly values per run, read from their input file,
// as a parameter update; output elements record one state value of a
// network element per time step, write one line per run to their output
// file and, after the last run, turn that file into duration curves and
// moments per column.
//
// One loop per job, held as module state. Messages of the loop go to its
// own log (German lines), numbered errors to the run's error file.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"

namespace qx {

// Result codes of the loop.
inline constexpr int32_t LOOP_RC_OK = 1;
inline constexpr int32_t LOOP_RC_CANNOT_OPEN = -101;
inline constexpr int32_t LOOP_RC_END_OF_FILE = -106;
inline constexpr int32_t LOOP_RC_LOG_WRITE = -124;
inline constexpr int32_t LOOP_RC_BAD_KEY = -125;
inline constexpr int32_t LOOP_RC_ALLOC = -136;
inline constexpr int32_t LOOP_RC_BAD_INDEX = -145;

// The units the pre-run passes.
inline constexpr int32_t LOOP_FILE_UNIT = 39;
inline constexpr int32_t LOOP_LOG_UNIT = 40;
inline constexpr int32_t LOOP_BASE_UNIT = 4000;

// One record of an input file: its run number and the twelve values by
// calendar month (January first).
struct LoopInputRecord {
  int32_t run = 0;
  double values[12] = {};
};

// A loop element. Texts of 4 characters are blank-padded; the others are
// held as given, compared without trailing blanks.
struct LoopElement {
  std::vector<float> R4VARIA;  // the values recorded in the current run
  int32_t ID = 0;
  int32_t ValueCount = 0;
  int32_t Startmonat = 0;
  int32_t Modus = 0;  // 0 output, 1 input, other: takes no part
  int32_t ElementIndex = 0;
  int32_t ObjID = 0;
  int32_t UnitIn = 0, UnitOut = 0, UnitStat = 0;
  int32_t LenOut = 15;
  int32_t DecimalOut = 3;
  FixedText<4> Element, Kng, Zuordnung;
  std::string Name, Usage, InputDatei, OutputDatei, OutputDateiStat, RunFormat;
  // The records of the input file, read once when it is opened.
  std::vector<LoopInputRecord> records;
  // The position of Kng among the state codes, found once per run (0 not
  // yet searched, -1 not among them).
  int32_t kng_position = 0;
  bool kng_missing_logged = false;
};

struct LoopState {
  std::vector<std::unique_ptr<LoopElement>> LOOPELEMCONT;  // slots 1..N at [0..N-1]
  std::vector<int32_t> LOOPELEM_KNG;
  int32_t allocated = 0;
  int32_t count = 0;
  int32_t NElemente = 0;
  int32_t NLoop = 0;
  int32_t run = 0;
  bool active = false;
  std::string name;
  std::string log_name;
  int32_t log_unit = 0;  // 0 while no loop log is open
  int32_t base_unit = 0;
  int32_t start_month = 0;  // month of the simulation start
  double R8PARA[12] = {};
};

LoopState& loop_state();
void loop_reset();

// --- The loop file and the module's queries -----------------------------

// Reads <base><".lop">: 1 read; 0 when the file cannot be opened; a negative
// code on failure.
int32_t LOOP_READ(int32_t file_unit, int32_t log_unit, int32_t base_unit, std::string_view base_name);
int32_t LOOP_READ_SETTINGS(int32_t file_unit, int32_t log_unit);
int32_t LOOP_ALLOC(int32_t n);
int32_t LOOP_CREATE();
int32_t LOOP_READ_ELEMENT(int32_t i, int32_t file_unit, std::string_view file_name, bool is_open);
void LOOP_SET_INT(int32_t element, std::string_view key, int32_t value);
void LOOP_SET_CHAR(int32_t element, std::string_view key, std::string_view value);
int32_t LOOP_COUNT();
bool LOOP_ISACTIVE();
void LOOP_FREE();
// The end of the job: the elements released, their files and the loop log
// closed.
void LOOP_END();
// Queries no run uses.
int32_t LOOP_CURRENT_RUN();
const LoopElement* LOOP_GET(int32_t i);
bool LOOP_ID_IN_USE(int32_t id);
bool LOOP_CHECK_INDEX(int32_t i);
void LOOP_SET_ELEMENT_INT(int32_t i, std::string_view key, int32_t value);
int32_t LOOP_ONE();

// A line of the loop log; false when it cannot be written (or no log is
// open, in which case the line goes to the standard error stream).
bool loop_log_line(std::string_view text);

// --- Runs and input values ---------------------------------------------------

// Opens the elements' files in the first run (pre_run_count below 2).
int32_t LOOP_OPENFILES(int32_t pre_run_count, std::string_view sim_start);
// Raises the run counter and hands every input element its run's values.
int32_t LOOP_PREPARE_RUN();
int32_t LOOP_NEXTVALUES(LoopElement& e);
void LOOP_PROGRESS(bool show);
// The names under which the pre-run calls the two.
inline int32_t LOOP_NEXTRUN() { return LOOP_PREPARE_RUN(); }
inline void LOOP_SHOWRUN(bool show) { LOOP_PROGRESS(show); }

// --- Results and statistics ----------------------------------------------------

// True when element i is an output element; its network position then goes
// to `element` (otherwise 0); `object` is always 0.
bool LOOP_GET_FLAG(int32_t i, int32_t& object, int32_t& element);
// Records one value of element i from the n state values and their codes
// (three characters each).
int32_t LOOP_STORE_OUTPUT(int32_t i, int32_t n, std::span<const float> values, std::string_view codes);
void LOOP_WRITE_RUN();
// False while runs remain; after the last run the statistics of every output
// element, the release of the elements and true.
bool LOOP_DURATIONCURVE();

// The run line of an output element: a blank and the run in 5 columns, then
// per value a blank and the value in `width` columns with `decimals`
// decimals (width held to 1..99, decimals to 0..9).
std::string loop_run_line(int32_t run, std::span<const float> values, int32_t width, int32_t decimals);

}  // namespace qx
