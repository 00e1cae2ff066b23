// The IMPORT job module's state: the container of its jobs, the import
// driver's file names, import object and date-order switch, the control
// values of one import, the header records of the formats, the readers'
// running values and the work arrays of the post-treatment. One import runs
// at a time; import_reset() releases all of it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fixed_text.h"
#include "formats/import/aqz_import.h"
#include "formats/import/bin_import.h"
#include "formats/import/dvw_import.h"
#include "formats/import/geo_import.h"
#include "formats/import/hmz_import.h"
#include "formats/import/ign_igq_import.h"
#include "formats/import/import_driver.h"
#include "formats/import/md_import.h"
#include "formats/import/mr_import.h"
#include "formats/import/nie_kli_import.h"
#include "formats/import/reg_import.h"
#include "formats/import/set_import.h"
#include "formats/import/tsp_import.h"
#include "formats/import/uvf_import.h"
#include "formats/import/zrx_import.h"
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

// The ZRE header record.
struct ZREHEADER {
  float missing = -9999.999f;
  float real1 = 0.0f, real2 = 0.0f, real3 = 0.0f;
  int32_t key_search = 0;
  int32_t start_day = 0, start_month = 0, start_year = 0, start_hour = 0, start_minute = 0;
  int32_t end_day = 0, end_month = 0, end_year = 0, end_hour = 0, end_minute = 0;
  FixedText<16> searched_key;
  FixedText<16> series_name;
  FixedText<16> key_read;
  FixedText<6> unit;
  FixedText<5> marker;
};

// The header record of a PI XML series: the wanted series going in (flag and
// "location|parameter"), the fields of the series' header coming out.
struct PIHEADER {
  ImportSelection selection;     // the wanted series (ExchangeId and Key)
  double missing = -999.0;       // "<missVal>"
  int32_t time_step_seconds = 0; // "<timeStep": multiplier times the unit's seconds
  FixedText<20> start_iso;       // YYYY-MM-DD hh:mm:ss
  FixedText<20> end_iso;
  FixedText<256> series_type;    // "accumulative", "instantaneous", ...
  FixedText<256> location_id;
  FixedText<256> parameter_id;
  FixedText<256> station_name;
  FixedText<256> units;
  FixedText<16> time_zone;       // "<timeZone>" in hours, "1.0"; empty without one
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
  ZREHEADER zre;
  BINHEADER bin;
  ImportSelection zrx;       // ZRX and ZRXP
  ZRXHEADER zrx_header;      // the header the ZRX or ZRXP header reader found
  ZRXP_COLUMNS zrxp;         // how the ZRXP value reader reads the series
  PIHEADER fews;
  ImportSelection fewspara;
  AQZHEADER aqz;
  UVFHEADER uvf;
  MDHEADER md;
  REGHEADER reg;
  IGNIGQHEADER ign_igq;
  HMZHEADER hmz;  // handed from the HMZ header reader to its value reader
  MRHEADER mr;
  DVWHEADER dvw;
  NIEHEADER nie;
  SETHEADER set;
  // The parameter id that the PI parameter search looks for: set from the
  // selection when there is one, blank at the start of every import.
  Text512 pi_wanted_parameter;
  // The PI prefixes of the document being read, the last line read with
  // them dropped, and the missing value of the series chosen.
  std::vector<std::string> pi_prefixes;
  std::string pi_line;
  double pi_missing = -999.0;
  // The document's encoding, decided once per connection of the source: a
  // UTF-16 document's lines decoded to UTF-8, served by the unit's line
  // position; a declared 8-bit code page keeps its texts byte for byte.
  uint64_t pi_serial = 0;
  bool pi_wide = false;
  bool pi_bytes = false;
  std::vector<std::string> pi_wide_lines;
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
  // The running values of the format being read.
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
