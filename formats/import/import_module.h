// The IMPORT job module's state: the container of its jobs, the import
// driver's file names, import object and date-order switch, the control
// values of one import, the slot of the reader's running values (its header
// record among them; each reader defines its own in its file) and the work
// arrays of the post-treatment. One import runs at a time; import_reset()
// releases all of it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"
#include "core/object_container.h"
#include "timeseries/bin_info.h"

namespace qx {

// The job object of one IMPORT job, with its start values.
struct TIMPORT {
  float Factor = 1.0f;
  float AddValue = 0.0f;
  float Expo = 1.0f;
  float ErrorValue = -777.0f;
  int32_t JobId = 0;
  int32_t ObjectId = 0;
  int32_t TimeStepCount = 1;
  int32_t StartRow = 0;
  int32_t AutoDateCount = 1;
  int32_t ColYearStart = 0, ColYearEnd = 0, ColMonthStart = 0, ColMonthEnd = 0, ColDayStart = 0, ColDayEnd = 0;
  int32_t ColHourStart = 0, ColHourEnd = 0, ColMinStart = 0, ColMinEnd = 0, ColSecStart = 0, ColSecEnd = 0;
  int32_t ColValueStart = 0, ColValueEnd = 0;
  // The task variable that stands for each attribute, 0 for a literal.
  int32_t v_Input = 0, v_Output = 0, v_TimeStep = 0, v_TimeStepCount = 0, v_StartDate = 0, v_EndDate = 0;
  int32_t v_InputFormat = 0, v_Interpretation = 0, v_Factor = 0, v_AddValue = 0, v_Expo = 0, v_ErrorValue = 0;
  int32_t v_Key = 0, v_Exchange = 0, v_ErrorEqualDate = 0, v_StartRow = 0;
  int32_t v_ColYearStart = 0, v_ColYearEnd = 0, v_ColMonthStart = 0, v_ColMonthEnd = 0, v_ColDayStart = 0;
  int32_t v_ColDayEnd = 0, v_ColHourStart = 0, v_ColHourEnd = 0, v_ColMinStart = 0, v_ColMinEnd = 0;
  int32_t v_ColSecStart = 0, v_ColSecEnd = 0, v_ColValueStart = 0, v_ColValueEnd = 0;
  int32_t v_AutoDate = 0, v_AutoDateInc = 0, v_AutoDateCount = 0, v_AutoStartDate = 0, v_WriteHeaderInfo = 0;
  int32_t v_HeaderInfoFile = 0, v_ErrorWhenEmpty = 0, v_HasEndOfLineMarker = 0;
  int16_t Interpretation = 0;
  bool ErrorEqualDate = true;
  bool AutoDate = false;
  bool WriteHeaderInfo = false;
  bool ErrorWhenEmpty = true;
  bool EmptyResult = false;
  bool HasEndOfLineMarker = true;
  Text512 Section;
  Text512 Key;
  Text512 Exchange;
  Text512 Input;
  Text512 Output;
  FixedText<16> StartDate;
  FixedText<16> EndDate;
  FixedText<16> AutoStartDate;
  Text512 HeaderInfoFile;
  FixedText<10> InputFormat;
  FixedText<1> TimeStep;
  FixedText<1> AutoDateInc{"d"};
};

// The control values of one import.
struct IMPORT_CONTROL {
  int32_t format_code = 0;
  int32_t header_lines = 0;
  bool first_call = true;
  int32_t block_size = 10000;
  std::array<int32_t, 6> date_parts{};
  bool option = false;
  TIMPORT_STATE state;
};

struct ImportState {
  ObjectContainer<TIMPORT> jobs;
  int32_t last_job = 0;        // the job of the last run: its units are closed at the end
  bool direct = false;         // the run writes straight into Output
  bool keep_dates = false;     // the post-treatment keeps the imported dates
  IMPORT_CONTROL control;
  // The driver's module.
  Text512 source_path;
  Text512 target_path;
  Text512 import_object;
  bool object_flag = false;
  int32_t error_equal_date = 1;
  int32_t driver_header_count = 0;
  Text512 csv_message;
  // The running values of the format being read, its header record among
  // them: made anew for every import.
  ImportSlot running;
  // Why a reader stopped, as it knows it (the field and what is wrong with
  // it); empty when it said nothing. Set by import_stop_reason.
  std::string stop_reason;
  // The header-information writer's record.
  BININFO headerinfo;
  // The post-treatment's work arrays.
  std::vector<double> dates;
  std::vector<float> values;
  int32_t count = 0;
  // The work arrays of the readers that collect a whole series before they
  // write it (SCO, WEL and WMX); empty between imports.
  std::vector<double> M_R8DATUMARR;
  std::vector<float> M_R4WERTARR;

};
ImportState& import_state();
// A reader's reason for stopping (the first one given counts).
void import_stop_reason(std::string_view why);
void import_reset();

// The log's count of value fields that were empty or did not read and were
// written as the missing value; nothing when there were none.
void import_log_unread_values(int32_t count);

// The count, minimum and maximum of an imported series into its header
// information: every record counts; the minimum and the maximum are those of
// its values, a missing value entering neither (both the missing value when
// the series holds none). False when the series cannot be read.
bool import_headerinfo_counts(int32_t unit, std::string_view series, BININFO& info);

}  // namespace qx
