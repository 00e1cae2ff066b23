// The export module's shared state: the options record its writers take, the
// text buffer of the line writers, the work arrays of the binary export, the
// record of the direct-access writers, the day-head texts of SET and the
// missing-value text of the PI XML events; and the EXPORT job type's
// container of job objects, the units and work arrays of the job that runs,
// and the records of the format heads it fills.
//
// The writers are not reentrant: their buffers and counters are this one
// module-level record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/text_out.h"
#include "core/work_vector.h"
#include "formats/export/export_job.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "timeseries/date_value.h"
#include "timeseries/result_convert.h"

namespace qx {

// The second gap marker beside the missing value.
inline constexpr float EXPORT_GAP_MARKER = -777.0f;

// The options record of the export writers, as the export job fills it from
// its attributes; the conversion step of post-processing passes one that it
// never fills.
struct ZRE_EXPORT_OPTS {
  DATE_VALUE last_day = 0.0;     // last day the M_D writer wrote; 0: none
  bool finalize = false;         // the series is the last one of its document
  bool multi_variant = false;    // section XML value lines carry running numbers
  FixedText<513> file_name;      // the binary format writes by name
  FixedText<26> station;         // REG and M_D take its first five characters
};

// A series of c values per date for the direct-access writers: row i
// (1-based) holds the values of R8DATUM(i), columns 1..c side by side.
struct SeriesRows {
  const float* values = nullptr;
  int32_t rows = 0;
  int32_t columns = 0;
  float at(int32_t i, int32_t j) const { return values[static_cast<size_t>(i - 1) * columns + (j - 1)]; }
};

// The head of a PI XML series (format word "FEWS").
struct FEWSPI_HEADER {
  double missing = 0.0;
  int32_t time_step = 0;  // [s]
  FixedText<256> exchange_id;
  FixedText<256> type;
  FixedText<256> location_id;
  FixedText<256> parameter_id;
  FixedText<256> station_name;
  FixedText<256> units;
  FixedText<20> start_date;  // YYYY-MM-DDTHH:MM:SS
  FixedText<20> end_date;
  FixedText<16> time_zone;   // hours east of UTC; empty: none known
};

// The head of a section of the section XML (format word "QUELIXVAR").
struct SECTION_HEADER {
  int32_t count = 0;  // number of values
  FixedText<256> name;
};

// The EXPORT job type's texts.
inline constexpr JobContainerTexts EXPORT_JOB_TEXTS = {
    "TASK-CONVERT", "TASK-CONVERT {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-CONVERT Types bereits besetzt {Create}!", "TASK-CONVERT {objptr} nicht gefunden!"};

// The unit on which the header-info file of a job is read: below every
// job's own units (index + 210 with an index of 1 or more).
inline constexpr int32_t EXPORT_INFO_UNIT = 210;

// The units of the job that runs, from its index.
struct ExportJobUnits {
  int32_t source = 0;    // index + 210: the input series of the resampling
  int32_t reserved = 0;  // index + 211: opened by nothing
  int32_t target = 0;    // index + 212: the resampled copy
  int32_t read = 0;      // index + 213: the series read into the work arrays
  int32_t output = 0;    // index + 214: the output file
};

// Lines are gathered here and handed to the unit in pieces of this size, so
// that a long series costs one write per piece and no allocation per value.
inline constexpr size_t EXPORT_BUFFER_BYTES = 64 * 1024;

struct ExportState {
  std::string line_buffer;                // the line writers' output of the current call
  std::vector<double> ZRE_DBLE_ALLOC;     // binary export: dates of the stretch
  std::vector<float> ZRE_SNGL_ALLOC;      // binary export: values of the stretch
  BinDirect direct;                       // direct-access file record of ZRE_WRITE_DIRECT
  int32_t direct_counter = 0;             // data records written by the current call
  // SET day-head texts: columns 27 to 61 of the leading text handed to
  // ZRE_SETHEAD_SET; blank until it runs.
  FixedText<35> set_head;
  bool set_head_set = false;
  // The missing-value text of the PI XML series header written last, which
  // its events carry for a missing value.
  FixedText<20> fews_missing_text{"-9999.9990"};
  // What the PI XML series header written last missed (its element and why),
  // empty when it was complete.
  std::string fews_missing_item;

  // --- The EXPORT job type -------------------------------------------------
  JobContainer<ExportJob> TEXPORT{EXPORT_JOB_TEXTS};
  ExportJobUnits units;          // of the job that ran last
  WorkVector<double> M_R8ARR;   // the dates read (DATE_VALUE)
  WorkVector<float> M_R4ARR;    // the values read
  int32_t N = 0;                 // their count
  ZRE_EXPORT_OPTS options;       // handed to the dispatcher; the last day carries on
  FEWSPI_HEADER fews_header;
  SECTION_HEADER section_header;
};
ExportState& export_state();
void export_reset();

// --- The EXPORT job type's module -------------------------------------------

// Room for n jobs (none for n below 1); the container of the last task is
// released first. False after an ERROR entry.
bool TEXPORT_INI(int32_t n);
// A job object with its start values in the first free slot: its number,
// or -301 after an ERROR entry.
int32_t TEXPORT_CREATE();
// Closes the module's six units and releases the work arrays; the job
// objects stay until the next INI.
void TEXPORT_TERMINATE();
// The work arrays released, their count 0.
void TEXPORT_FREEWORK();
// The container released, the room 0.
void TEXPORT_FREE();
// "1.0" into the text, and 1.0.
float TEXPORT_VERSION(TextOut text);
// The first created job whose ID is the identifier; false (and `job`
// untouched) when none.
bool TEXPORT_FIND(int32_t id, ExportJob*& job);
// The job of slot index, nullptr outside 1..the object count.
ExportJob* TEXPORT_GET(int32_t index);
// The section name of the job with the identifier; nothing when none.
void TEXPORT_SETSECTION(int32_t id, std::string_view name);
// Sets the module's units from the job's index.
void export_job_units(int32_t index);

// Fills the row "EXPORT" of the job-type table.
void register_export_jobs(JobTypeTable& table);

}  // namespace qx
