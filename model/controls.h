// The controls of a run: control objects that turn an observed value of the
// flow network (an element state, a balance-linked actual value, an
// objective's penalty, a gauge) into factors by which diversions,
// structures, basins, reservoirs and temperature systems scale their flows.
//
// Five containers: the control records (KTR), their companions for types A,
// S, F and Z (KAKT: two remembered values), for types B and C (KBIL: the
// register of actual values and the target), for type P (KPEG: the gauge
// data) and the group records (KGRP: up to five members and how they are
// combined). Slots are taken in ascending order and never given back before
// the release, so records 1..count are exactly the created ones.
//
// The control file <System>.KTR (control_file.cpp) and its groups
// (control_groups.cpp) create the records; the gauge reader fills the KPEG
// records; KTR_START (control_start.cpp) gives every run its start values.
// Elements read their factor by the control's ID through a hash table of
// IDs, so the look-up in every element step searches nothing.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "timeseries/date_value.h"

namespace qx {

// Length of the register of actual values.
inline constexpr int32_t KBIL_REGISTER = 1201;
// Largest number of steps of an actual value.
inline constexpr int32_t KBIL_STEPS_MAX = 1200;
inline constexpr int32_t KGRP_MEMBERS_MAX = 5;
inline constexpr int32_t KPEG_ENTRIES_MAX = 5;
// Columns of a control line and of a group line of the table layout.
inline constexpr int32_t KTR_COLUMNS = 29;
inline constexpr int32_t KGRP_COLUMNS = 32;

// One parsed line of the control file: a control, or a group's first line
// or member line, with the values the readers derive before KTR_CREATE.
struct KTR_LINE {
  int32_t FILE_LINE = 0;  // the line's number in the controls file, for the log
  FixedText<4> KEY;
  bool AKTIV = true;
  int32_t ID = 0;
  FixedText<3> CID;
  bool FKTSTZ = true;
  bool FKTZEIT = false;
  int32_t FKTART = 1;
  FixedText<1> TYP;
  FixedText<3> SYSZUST;
  bool WEL = false;
  FixedText<4> STOFFKEY;
  float SOLL = 0.0f;
  int32_t SOLLJGG = 0;
  int32_t ISTCALCMODE = 1;
  int32_t ISTNZSCHR = 1;
  int32_t ISTFIXSTART_DAY = 0, ISTFIXSTART_MONTH = 0;
  int32_t ISTFIXEND_DAY = 0, ISTFIXEND_MONTH = 0;
  int32_t ISTZSCHR = 1;
  FixedText<15> BEZYACHSE;
  int16_t CALCINTMODE = 1;
  int16_t CALCINTTYP = 0;
  int32_t CALCINTFAKTOR = 1;
  FixedText<16> CALCINTDATUM;  // German form DD.MM.YYYY HH:MM
  int32_t CALCINTJGG = 0, CALCINTWGG = 0, CALCINTTGG = 0;
  FixedText<512> BESCHREIBUNG;
  // Fixed layout only (false and 0 after the table layout).
  bool GLAETTUNG = false, ZIELBEZUG = false, SUMZEIT = false, GRENZEN = false;
  float R4MIN = 0.0f, R4MAX = 0.0f;
  // Group members: member n of a group goes to position n.
  std::array<FixedText<2>, KGRP_MEMBERS_MAX> VORZEICHEN{};
  std::array<int32_t, KGRP_MEMBERS_MAX> KTRKNG{};
  std::array<float, KGRP_MEMBERS_MAX> FAKTOR{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  // Derived by the readers.
  int32_t IELEM = 0;
  int32_t ABLAUF = 0;
  FixedText<3> SYSZUST2;
  int32_t FKTID = 0;
  int32_t IPEG = 0;
};

struct KTR_RECORD {
  std::array<DATE_VALUE, 3> R8WERTAENDERN_LASTUPDATE{};
  DATE_VALUE R8CALCINTDATUM = 0.0;
  std::array<double, 3> R8SUM{};
  std::array<float, 3> FAKTOR{};
  std::array<float, 3> R4TARGET{};
  float FaktorOld = 0.0f;
  float FAKTOR_ITER1 = 0.0f;
  int32_t IMARK = 0;
  float R4MIN = 0.0f;
  float R4MAX = 0.0f;
  int32_t ID = 0;
  int32_t IELEM = 0;
  int32_t IPEG = 0;
  int32_t ABLAUF = 0;
  int32_t KOBJID = 0;
  int32_t KGRPID = 0;
  int32_t FKTID = 0;
  std::array<int32_t, 3> ZUSTINDEX{};  // state slot, function index, substance
  int32_t SYSZUSTID = 0;
  int32_t CALCINTFAKTOR = 0;
  int32_t CALCINTTGG = 0;
  int32_t CALCINTWGG = 0;
  int32_t CALCINTJGG = 0;
  int16_t CALCINTMODE = 0;
  int16_t CALCINTTYP = 0;
  bool AKTIV = false;
  bool WEL = false;
  bool NEXTSAMEELEM = false;
  bool ZIELBEZUG = false;
  bool GLAETTUNG = false;
  bool SUMZEIT = false;
  bool GRENZEN = false;
  bool ZIELGEFUNDEN = false;
  FixedText<1> TYP;
  FixedText<1> CALCINTEINHEIT;
  FixedText<16> CALCINTDATUM;  // internal date text
  FixedText<3> CID;
  FixedText<3> SYSZUST;
  FixedText<3> SYSZUST2;
  FixedText<4> KEY;
  FixedText<4> STOFFKEY;
  FixedText<15> BEZYACHSE;
  FixedText<512> BESCHREIBUNG;
};

struct KAKT_RECORD {
  std::array<float, 2> Ist{};  // [0] current, [1] previous
};

struct KBIL_RECORD {
  std::array<float, KBIL_REGISTER> ISTWERT{};  // [k-1] is entry k
  float ISTSUMME = 0.0f;
  float SOLL = 0.0f;
  int32_t ISTMODUS = 0;
  int32_t ISTCALCMODE = 0;
  int32_t ISTNZ = 0;
  int32_t ISTZSCHR = 0;
  int32_t SOLLJGG = 0;
  int32_t PERIODMIN = 0;  // [min]
  std::array<bool, 2> LSTART{};
  FixedText<17> PERIODSTART;
  // PERIODSTART as a date value.
  DATE_VALUE PERIODSTART_R8 = 0.0;
  FixedText<5> ISTFIXSTART;  // DD.MM, each part right-aligned in two columns
  FixedText<5> ISTFIXEND;
};

// One reservoir of a gauge rule.
struct KPEG_ENTRY {
  int32_t TALID = 0;    // reservoir object index
  int32_t ISYS = 0;     // the control's element number
  int32_t PROZENT = 0;  // share [%]
  std::array<FixedText<3>, 5> KENFUNHW{};
  int32_t PEGMINFKT = 0;  // position of the MIN function (from 1; 0 none)
  int32_t PEGMAXFKT = 0;  // position of the first MAX function
};

struct KPEG_RECORD {
  float PEGWERT = 0.0f;
  int32_t unused1 = 0, unused2 = 0;
  std::array<float, 2> Altwert{};
  std::array<int32_t, 4> PEGPAR{};
  int32_t PEGJGG = 0, PEGWGG = 0, PEGTGG = 0;
  int32_t NTAL = 0;
  std::array<KPEG_ENTRY, KPEG_ENTRIES_MAX> entries{};
  bool PEGAKTIV = false;
};

struct KGRP_RECORD {
  std::array<float, KGRP_MEMBERS_MAX> MULTI{};
  int32_t NMEMBER = 0;
  int32_t KTRINDEX = 0;
  std::array<int32_t, KGRP_MEMBERS_MAX> VORZID{};
  std::array<int32_t, KGRP_MEMBERS_MAX> KTRID{};
};

// A table-layout line as the element reading sees it: parsed once, served
// to every element from the index by key.
struct KtrParsedLine {
  KTR_LINE line;
};

struct ControlsState {
  ObjectContainer<KTR_RECORD> KTRCONT;    // slot table KTR_KNG
  ObjectContainer<KAKT_RECORD> KAKTCONT;  // KAKT_ID
  ObjectContainer<KBIL_RECORD> KBILCONT;  // KBIL_ID
  ObjectContainer<KPEG_RECORD> KPEGCONT;  // KPEG_ID
  ObjectContainer<KGRP_RECORD> KGRPCONT;  // KGRP_ID
  // The lowest index of every ID (IDs are unique once the reading passed).
  std::unordered_map<int32_t, int32_t> id_index;
  // The layout version of the control file, blank while none is known.
  FixedText<3> version;
  std::string file_name;  // the controls file, for the log
  bool version_reported = false;  // an unknown version was logged
  // Set by a numeric item that does not read and by the end of the file.
  bool end_of_file = false;
  // The last line read had too few items.
  bool last_short = false;
  // The column names of the section being read, upper-cased and trimmed.
  std::array<FixedText<16>, KGRP_COLUMNS> KTR_FIELDS{};
  // The run is cut to a sub-system (a start element is set).
  bool sub_system = false;
  // The [KTR] lines of the table layout, parsed once for all elements, up
  // to the first line that does not read; the first line of every key.
  bool section_parsed = false;
  bool section_ok = true;
  std::vector<KtrParsedLine> section_lines;
  std::unordered_map<std::string, int32_t> first_line_of_key;
  // Resolved by KTR_START: the first control of every element number and,
  // per control, the objective that its key and state code name (0 none).
  std::unordered_map<int32_t, int32_t> first_control_of_element;
  std::vector<int32_t> objective_of_control;
  // The control checks: the threshold of the threshold rule [%] and the
  // test output to TSTKTR.TMP (on when the unit is above 0).
  float threshold = 0.1f;
  int32_t test_unit = 0;
  // The control result series: the number of output controls (0 until
  // KTR_OUTPUT counts them) and the result object of the series file.
  int32_t n_output = 0;
  int32_t result_object = 0;
};
ControlsState& controls_state();
// Releases every container and forgets the layout (the state of a new job).
void controls_reset();

// --- Containers ------------------------------------------------------------------

bool KTR_ALLOCATE(int32_t n);
bool KAKT_ALLOCATE(int32_t n);
bool KBIL_ALLOCATE(int32_t n);
bool KPEG_ALLOCATE(int32_t n);
bool KGRP_ALLOCATE(int32_t n);
int32_t KTR_NEWSLOT();
int32_t KAKT_NEWSLOT();
int32_t KBIL_NEWSLOT();
int32_t KPEG_NEWSLOT();
int32_t KGRP_NEWSLOT();
// The slot markers: the slot's own number when taken, 0 when free.
int32_t KTR_KNG(int32_t slot);
int32_t KAKT_ID(int32_t slot);
int32_t KBIL_ID(int32_t slot);
int32_t KPEG_ID(int32_t slot);
int32_t KGRP_ID(int32_t slot);

bool KTR_CREATE(int32_t slot, const KTR_LINE& line);
bool KAKT_CREATE(int32_t slot);
// A mode outside 1..4 (type C) gives ISTMODUS 0 and ISTNZ 1.
bool KBIL_CREATE(int32_t slot, float SOLL, int32_t SOLLJGG, int32_t ISTCALCMODE, int32_t ISTNZSCHR,
                 int32_t ISTZSCHR, int32_t start_day, int32_t start_month, int32_t end_day, int32_t end_month);
bool KPEG_CREATE(int32_t slot, bool active, int32_t ntal, float value, int32_t p1, int32_t p2, int32_t p3,
                 int32_t p4, float extra, int32_t jgg, int32_t wgg, int32_t tgg);
bool KGRP_SETMEMBER(int32_t slot, int32_t ktrindex, int32_t n, int32_t opcode, float multi, int32_t memberid);
bool KGRP_CREATE(int32_t slot, int32_t ktrindex, int32_t n, std::span<const int32_t> opcodes,
                 std::span<const float> multis, std::span<const int32_t> memberids);
void KTR_SETCOMPANION(int32_t slot, int32_t index);
void KTR_SETGROUP(int32_t slot, int32_t index);
// Releases the five containers.
void KTR_FREE();

// --- The control file (control_file.cpp) -------------------------------------------

int32_t KTR_READ(int32_t unit, int32_t& nkakt, int32_t& nkbil, int32_t& nkpeg, int32_t& ngroup);
bool KTR_READELEM(int32_t unit, std::string_view key, int32_t ielem, bool annual, bool weekly, bool daily,
                  bool gauges, bool& error, bool& warning);
bool KTR_READLINE(int32_t unit, std::string_view selector, int32_t n, bool mode, KTR_LINE& line,
                  bool group);
// Whether the run is cut to a sub-system; set by the set-up before the reading.
void KTR_SETSUBSYSTEM(bool cut);
// The CID of a number: three digits, the blanks of the first two replaced by "0".
FixedText<3> ktr_cid_of_number(int32_t id);

// --- Groups (control_groups.cpp) ---------------------------------------------------

bool KGRP_READ(int32_t unit, bool annual, bool& error, bool& warning);
int32_t KGRP_OPCODE(std::string_view text);

// --- Start (control_start.cpp) -----------------------------------------------------

bool KTR_START(std::string_view simbeginn);
int32_t KTR_GETSYSZUSTID(int32_t id);
// The date `months` calendar months from (year, month) on the reference
// day `day`, clamped to the last day of the month reached, at the given
// time of day.
DATE_VALUE ktr_month_date(int32_t year, int32_t month, int32_t months, int32_t day, int32_t hour,
                          int32_t minute, int32_t second);
// The k-th date of a control's evaluation grid from its reference date by
// `factor` units of `typ` (1 years ... 6 minutes); months and years keep the
// reference day, clamped to each month's last day.
DATE_VALUE ktr_grid_date(DATE_VALUE reference, int32_t typ, int32_t factor, int32_t k);

// --- Factors and accessors -------------------------------------------------------

float KTR_GETFAKTOR(int32_t id, int32_t index);
bool KTR_SAVEFAKTOR();
int32_t KTR_COUNT();
void KTR_SETFAKTOR(int32_t index, float value);
bool KTR_GETFAKTORS(int32_t k, int32_t n, std::span<int32_t> ids, std::span<float> factors);
bool KTR_UPDATE(int32_t objid, int32_t id2, int32_t len, std::string_view cparkng, std::string_view key,
                double value);
int32_t KTR_FINDID(int32_t id);
int32_t KTR_FINDKEY(std::string_view key);
bool KTR_NEXTSAMEKEY(int32_t i);
int32_t KTR_GETKOBJID(int32_t i);
int32_t KTR_GETFKTID(int32_t i);
bool KTR_GETAKTIV(int32_t i);
FixedText<4> KTR_GETKEY(int32_t i);
int32_t KTR_GETIPEG(int32_t i);
int32_t KTR_GETISYS(int32_t i);
bool KTR_ISPEG(int32_t i);
float KTR_GETR4MIN(int32_t i);
float KTR_GETR4MAX(int32_t i);
bool KTR_GETZIELBEZUG(int32_t i, int32_t id = 0);
void KTR_SETZIELBEZUG(int32_t i, bool value, int32_t id = 0);
void KTR_SETMARK(std::string_view key, std::string_view code, int32_t value);
// The ID of the control named "<element key>_<state code>" (0 when none).
int32_t KTR_IDBYNAME(std::string_view name);
KTR_RECORD* KTR_GETPTR(int32_t i);
KBIL_RECORD* KBIL_GETPTR(int32_t i);
KPEG_RECORD* KPEG_GETPTR(int32_t i);
KGRP_RECORD* KGRP_GETPTR(int32_t i);
KAKT_RECORD* KAKT_GETPTR(int32_t i);
std::string_view KTR_TYP_A();
std::string_view KTR_TYP_B();
std::string_view KTR_TYP_C();
std::string_view KTR_TYP_F();
std::string_view KTR_TYP_P();
bool KGRP_CHECKORDER();
int32_t KGRP_MEMBERS(int32_t n, std::span<const int32_t> ktrid, int32_t m, std::span<const int32_t> kgrpid,
                     std::span<const int32_t> ktringrpid, int32_t g, int32_t c, std::span<int32_t> neuid);
bool KGRP_REACHES(int32_t n, std::span<const int32_t> ktrid, int32_t m, std::span<const int32_t> kgrpid,
                  std::span<const int32_t> ktringrpid, int32_t start, int32_t& target);

// --- Control checks (control_step.cpp) ---------------------------------------------

// The step as the control checks see it.
struct KTR_STEPINFO {
  bool first = false;    // the first time step, or start mode
  bool passreq = false;  // another pass has been requested
  DATE_VALUE date = 0.0;
  std::string_view date_text;  // internal date text 17, for the test output only
  int32_t month = 0, day = 0, weekday = 0, hour = 0;
  int32_t dt = 0;    // step length [s]
  int32_t pass = 1;  // pass of the step, from 1
};

void KTR_SETTHRESHOLD(float percent);
// The unit of TSTKTR.TMP while the test output is on, else 0.
void KTR_SETTESTUNIT(int32_t unit);
bool KTR_ISDUE(int32_t i, int32_t dt, DATE_VALUE date, int32_t month, int32_t day, int32_t hour,
               int32_t weekday);
// The checks of the controls of element number `element`, before and after
// its step routine.
bool KTR_PRESTEP(const KTR_STEPINFO& s, int32_t element);
bool KTR_POSTSTEP(const KTR_STEPINFO& s, int32_t element);

// --- Group step (control_groups_step.cpp) ---------------------------------------

bool KGRP_STEP(bool final, const KTR_STEPINFO& s);
float KTR_GETFAKTOR1(int32_t id, int32_t index = 0);

// --- Balance-linked actual value (control_actual.cpp) ------------------------------

// The actual value of balance-linked record kbil for the observed value x;
// `rate` marks a value that is multiplied by time, cf its conversion factor.
float KBIL_ISTWERT(int32_t kbil, DATE_VALUE date, int32_t month, int32_t day, int32_t weekday, int32_t hour,
                   int32_t dt, bool rate, float x, float cf, float& target);

// --- States (control_states.cpp) -------------------------------------------------

bool KTR_STATEWRITE(bool write);
bool KTR_STATEREAD();

}  // namespace qx
