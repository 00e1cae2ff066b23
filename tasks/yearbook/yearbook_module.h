// The yearbook module: the job types HYOJAHRBUCH (duration curves of the
// complete hydrological years of a daily series), HYO_HYPOLIMGRZ (the
// hypolimnion boundary of water-temperature profiles) and HYO_ETPCALC
// (potential evapotranspiration from climate series). It owns one container
// of job objects per type with its identifier table, the three units that a
// PROCESS sets from its job's slot, and the work arrays of the result series,
// which belong to the job that is running.
#pragma once
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/work_vector.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/job_types.h"

namespace qx {

// The work storage of the running job.
struct HyoWork {
  WorkVector<double> M_R8ARR;  // dates of the current result series
  WorkVector<float> M_R4ARR;   // its values
  int32_t value_count = 0;      // entries written of the two
  // The climate values of the evapotranspiration job: etp_rows rows of
  // etp_columns columns (temperature, humidity, sunshine, wind), column by
  // column.
  std::vector<float> M_R4ARRETP2D;
  int32_t etp_rows = 0;
  int32_t etp_columns = 0;
  int32_t etp_count = 0;  // values stored by the series read last
  std::vector<double> etp_dates;  // the dates of a later climate series
  std::vector<float> M_R4HYOARRMEAN;
  std::vector<float> M_R4HYOARRMIN;
  std::vector<float> M_R4HYOARRMAX;
};

// The module's state as at process start (yearbook_reset() also empties the
// job types' containers).
void yearbook_state_reset();

// The units of a run: base + the job's slot.
inline constexpr int32_t THYOBUCH_UNIT_BASE = 2310;  // input, output + 1, report + 2
inline constexpr int32_t THYPOGRZ_UNIT_BASE = 2010;  // input, output + 1
inline constexpr int32_t TETPCALC_UNIT_BASE = 2110;  // output; the four series + 1 .. + 4

HyoWork& hyo_work();
int32_t& hyo_input_unit();
int32_t& hyo_output_unit();
int32_t& hyo_report_unit();

std::string_view THYO_VERSION();
void THYO_FREE_ARRAYS();
// Closes the module's units and frees its work arrays.
void THYO_RELEASE();
// THYO_RELEASE and the three containers released (defined beside the
// registration, which knows the containers).
void THYO_TERMINATE();
// The current result series as a new binary series file.
bool THYO_PROCESS_WRITEBIN(std::string_view file);

// --- Shared by the job types ------------------------------------------------

void hyo_error(std::string_view text);
void hyo_warning(std::string_view text);
// A literal of the source (UTF-8) as Windows-1252.
std::string hyo_text(std::string_view utf8);
// n written without blanks.
std::string hyo_int_text(int64_t n);

// The pieces "<section>:Attribut \"<key>\"" and the tail.
std::string hyo_attr_msg(std::string_view section, std::string_view key, std::string_view tail);
// The same without a tail: the head of the attribute rows' messages.
std::string hyo_attr_head(std::string_view section, std::string_view key, std::string_view);

// READ's preamble: the progress entry of the mark and the ERROR of a template
// file that does not open.
void hyo_progress(std::string_view mark);
std::string hyo_not_opened(std::string_view file);
inline constexpr ReadPreamble kHyoReadPreamble{hyo_progress, hyo_not_opened, hyo_error};

// What the page of the job types says of a shared row: what it does, and the
// type it shows where the row's own would mislead (a file name, a date).
struct HyoRowDoc {
  std::string_view doc = {};
  std::string_view type = {};
};

// The attribute rows the three types share, all looked up plainly.
// Input and Output: a task variable, else "... nicht als Variable gesetzt!"
// (an empty key too); on the page a file name that must be given. At PROCESS
// an Input variable without text is the ERROR "Input für Variable "%<n>"
// nicht gesetzt! {<step>}" (the tail names the step), an Output one names the
// temporary file "%<n>taskhyoOut.tmp$".
template <class Job>
constexpr JobAttribute<Job> hyo_variable_row(std::string_view key, TextOut (*text)(Job&), int32_t Job::*variable,
                                             bool output = false, std::string_view doc = {},
                                             std::string_view unset_tail = {}) {
  return {.key = key,
          .kind = AttrKind::VARIABLE,
          .target = {.text = text, .variable = variable},
          .not_read = {hyo_attr_head, " kann nicht gelesen werden!"},
          .lookup = AttrLookup::plain,
          .not_variable = {hyo_attr_head, " nicht als Variable gesetzt!"},
          .output = output,
          .temporary = output ? std::string_view("taskhyoOut") : std::string_view(),
          .unset = output ? AttrText() : AttrText(attr_head_input_unset, unset_tail),
          .doc = doc,
          .doc_type = "FILE",
          .doc_default = "required"};
}
// A text or a variable; an empty one is blank, with the WARNING
// "... ist nicht angegeben." and the tail.
template <class Job>
constexpr JobAttribute<Job> hyo_text_row(std::string_view key, TextOut (*text)(Job&), int32_t Job::*variable,
                                         std::string_view absent_tail = {}, HyoRowDoc doc = {}) {
  return {.key = key,
          .target = {.text = text, .variable = variable},
          .not_read = {hyo_attr_head, " kann nicht gelesen werden!"},
          .not_found = {hyo_attr_head, absent_tail.empty() ? std::string_view(" ist nicht angegeben.") : absent_tail},
          .lookup = AttrLookup::plain,
          .doc = doc.doc,
          .doc_type = doc.type};
}
inline constexpr std::string_view kHyoStartAbsent = " ist nicht angegeben. Einlesen erfolgt ab Beginn der Zeitreihe";
inline constexpr std::string_view kHyoEndAbsent = " ist nicht angegeben. Einlesen erfolgt bis Ende der Zeitreihe";

// A German date text tested: blank when it is not a valid date (a blank one
// included). True when it stays.
bool hyo_check_date(FixedText<16>& date);

}  // namespace qx
