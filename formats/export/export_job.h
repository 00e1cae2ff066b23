// The EXPORT job of the task server: one binary series of the current input
// element, read over a period (resampled to a constant step when a time step
// is given), transformed by factor, summand, exponent and a change of
// interpretation, and written in a foreign format through the export
// dispatcher, after the job's header lines and the head of its format.
//
// A job's attributes come from its section of the task file; Input and
// Output are always task variables ("%n"), bound anew for every input
// element, and every other attribute may be one. The header lines follow the
// key StartHeader up to the line "EndHeader"; a line that is a variable
// reference is replaced by the variable's text when the job runs.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "postproc/task_server/job_reference.h"

namespace qx {

inline constexpr int32_t EXPORT_HEADER_LINES = 100;

// The job record with its start values.
struct ExportJob {
  float Factor = 1.0f;    // multiplier of every value
  float AddValue = 0.0f;  // summand of every value
  float Expo = 1.0f;      // exponent applied to every value
  int32_t index = 0;      // the slot: the job's units and temporary file
  int32_t ID = 0;         // the identifier the task server names the job by
  int32_t TimeStepCount = 1;
  int32_t HeaderLines = 0;
  int32_t DecimalOut = 0;
  int32_t Interpretation = 1;        // TS_INTERPRETATION of the input series
  int32_t InterpretationTarget = 1;  // TS_INTERPRETATION of the output
  // The task variable of each attribute ("%n"), 0 for a value as written.
  int32_t Key_var = 0;
  int32_t Input_var = 0;
  int32_t Output_var = 0;
  int32_t OutputFormat_var = 0;
  int32_t StartDate_var = 0;
  int32_t EndDate_var = 0;
  int32_t Factor_var = 0;
  int32_t AddValue_var = 0;
  int32_t Expo_var = 0;
  int32_t TimeStep_var = 0;
  int32_t TimeStepCount_var = 0;
  int32_t HeaderLines_var = 0;
  int32_t DecimalOut_var = 0;
  int32_t Append_var = 0;
  int32_t HeaderInfoFile_var = 0;
  int32_t UseHeaderInfo_var = 0;
  int32_t Finalize_var = 0;
  int32_t ErrorWhenNoInput_var = 0;
  int32_t MultiVariant_var = 0;
  int32_t Interpretation_var = 0;
  int32_t InterpretationTarget_var = 0;
  std::array<int32_t, EXPORT_HEADER_LINES> IDHEADER{};  // per header line: its task variable, else 0
  bool Append = false;           // extend an existing output file
  bool UseHeaderInfo = false;    // the format head from a sidecar file
  bool Finalize = true;          // close the output document
  bool ErrorWhenNoInput = true;  // a series that cannot be read fails the job
  bool MultiVariant = false;     // running numbers in the section XML
  Text512 Key;                   // station text (REG, M_D), section name (section XML)
  Text512 section;               // the job's section in the task file
  Text512 Input;                 // the binary series of the input element
  Text512 Output;                // the output file of the input element
  Text512 HeaderInfoFile;        // the sidecar of the format head
  FixedText<16> StartDate;       // DD.MM.YYYY HH:MM; blank: from the start
  FixedText<16> EndDate;         // blank: to the end
  std::array<Text512, EXPORT_HEADER_LINES> CHEADER;
  FixedText<15> OutputFormat;    // format word
  FixedText<1> TimeStep;         // date-unit letter of the constant step; blank: none
  int32_t header_read = 0;       // lines of the header block as read (HeaderLines never exceeds them)
};

// The job's attributes from its section of the task file open on the unit
// (opened for reading when it is not), then its header block. True also
// when no job bears the identifier; false after the reason was logged.
bool TEXPORT_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);

// Runs the job for the current input element. True also when no job bears
// the identifier. The work arrays are released on every way out.
bool TEXPORT_PROCESS(int32_t id);
// Before PROCESS: the job's Output file of an earlier run removed, unless
// the job appends to it or one of `inputs` names it; false after the ERROR of
// an Output that must not be written.
bool TEXPORT_CLEAR_OUTPUTS(int32_t id, std::span<const std::string> inputs);
// The texts of the job's input attributes at this input, appended.
void TEXPORT_INPUT_NAMES(int32_t id, std::vector<std::string>& names);
void TEXPORT_REFERENCE(JobReference& reference);
// The steps of a run on their own, on the module's work arrays: the series
// read over the job's period (false after its entry, an ERROR only with
// ErrorWhenNoInput), the transform (always true), the output file written.
bool TEXPORT_PROCESS_READBIN(ExportJob& job);
bool TEXPORT_PROCESS_TRANSFORM(ExportJob& job);
bool TEXPORT_PROCESS_EXPORT(ExportJob& job);
// The format head of codes 27 and 28 on the output unit, for the values
// first..last of the work arrays: 1 (also for a code without head), or the
// head's negative result after its ERROR entry.
int32_t TEXPORT_PROCESS_HEADER(int32_t first, int32_t last, int32_t code, bool check, ExportJob& job);

// The job type's block of the self-description file.
void TEXPORT_INFO(int32_t unit);

}  // namespace qx
