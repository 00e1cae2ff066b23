// The system's input time series: one record per definition of the
// definitions file <System>.EXT, the values of every series file loaded once
// for the series period into a value table, and the value of every series in
// every step with the accessors that the element kinds call.
//
// The value table is step-major: row k (NCOLS contiguous values, STRIDE
// apart from row to row) holds the k-th step of the series period for every
// distinct file.
// Each series' column and factor are resolved once when the table is
// prepared, so a step reads one row and multiplies.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "timeseries/date_value.h"

namespace qx {

// One input time series.
struct ZRE_RECORD {
  float VALUE = 0.0f;        // value of the current step, FACTOR applied; missing -9999.999
  float VALUE_OLD = 0.0f;    // value of the previous step
  float FACTOR = 1.0f;       // unit factor of the series into the simulation's unit
  float ELEVATION = -9999.999f;  // [m] station elevation; -9999.999 when missing
  int32_t NUMBER = 0;        // number by which elements refer to the series
  int32_t FILEUNIT = 0;      // 1000 + slot
  int32_t INTERPRETATION = 2;
  int32_t STARTREC = 0;      // 0 until loaded
  int32_t NREC = 0;          // steps loaded
  int32_t NREAD = 0;         // values the reader delivered
  int32_t AKTREC = 0;
  int32_t OLDREC = 0;
  int32_t SAMEFILE = 0;      // slot of the first earlier series of the same file
  int32_t COLUMN = 0;        // column in the value table
  int16_t GAPMODE = 4;
  bool ACTIVE = false;
  bool READVALUES = false;
  Text512 FILENAME;
  Text512 NAME;
  FixedText<5> UNITKEY;
  int32_t UNITPOS = 0;       // the unit's position in the catalogue, 0 when none
};

// What a definition of the definitions file hands to ZRE_CREATE.
struct ZRE_DEFINITION {
  int32_t number = 0;
  float factor = 1.0f;
  float elevation = -9999.999f;
  int32_t unit = 0;
  int32_t interpretation = 2;
  int16_t gap_mode = 4;
  bool active = false;
  bool read_values = true;
  std::string_view file_name;
  std::string_view name;
  std::string_view unit_text;
  int32_t unit_position = 0;  // the unit's position in the catalogue
};

// One entry of the per-step plan: the series, the offset of its column in a
// row of the table and its own factor.
struct ZRE_RECORD;

// The value table's allocator: a new cell is left as the memory holds it, so
// that a table of some hundred megabytes is touched once, when its rows are
// written, rather than filled first. The cells start on a cache line, and a
// table of a large page or more on a large page, so that the large pages
// that the preparation asks for cover it from its start.
template <typename T>
struct TableAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = TableAllocator<U>;
  };
  static constexpr size_t kLargePage = size_t{2} << 20;
  static std::align_val_t alignment(size_t n) {
    return std::align_val_t{n * sizeof(T) >= kLargePage ? kLargePage : 64};
  }
  TableAllocator() = default;
  template <typename U>
  TableAllocator(const TableAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), alignment(n))); }
  void deallocate(T* p, size_t n) noexcept { ::operator delete(p, alignment(n)); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

struct ZreStepEntry {
  ZRE_RECORD* record = nullptr;
  int32_t column = 0;  // 1-based column of the table
  float factor = 1.0f;
};

struct SystemSeriesState {
  ObjectContainer<ZRE_RECORD> ZRECONT;
  int32_t ZRE_MAX = 0;
  int32_t ZRE_COUNT = 0;
  // The value table: NROWS x NCOLS, row-major; row k at (k-1)*STRIDE. A
  // wide table's rows are whole cache lines (STRIDE a multiple of 16 cells,
  // at most an eighth more than NCOLS), so that a batch of 16 columns
  // writes whole lines; the cells past NCOLS are never read.
  std::vector<float, TableAllocator<float>> ZRE_VALALLOC;
  int64_t NROWS = 0;
  int64_t NCOLS = 0;
  int64_t STRIDE = 0;
  bool table_exists = false;
  // A new table's cells hold no value yet: they are the missing value, which
  // the preparation writes into the columns it has not written whole when it
  // is done, and any other first reader or writer of the table writes before
  // it (zre_table_cells).
  bool table_unwritten = false;
  // While the table is new: 1 for every column written whole, 0 otherwise.
  std::vector<uint8_t> column_written;
  std::vector<ZreStepEntry> plan;  // the series that read the table, in slot order
  bool ExtentZre = false;
  // Folders of the series files.
  Text512 PATHLocal, PATHNet;
  Text512 zre_path;  // the run-control file's ZrePath, blank when not given
  // The system status that a failed preparation leaves (-5), 0 otherwise.
  int32_t system_status = 0;
  // The slots that no plan entry covers: their value is 0 in every step.
  std::vector<int32_t> zero_slots;
  // The unit of the run's debug file while its switch is on, 0 otherwise.
  int32_t debug_unit = 0;
  // The series date of the step in hand (ZRE_STEP), and the first series
  // whose missing value a step's computation asked for (ZRE_STEPVALUE) with
  // the date of that step; 0 while none did.
  // The step length [s] that the factors of the series hold for: a unit
  // that depends on the step (mm per step, ...) is converted with the length
  // of the step being computed, which in monthly steps is its month's.
  int32_t factor_dtsec = 0;
  DateText17 step_date, period_start;
  int32_t missing_slot = 0;
  DateText17 missing_date;
};

SystemSeriesState& system_series_state();
// The place in ZRE_VALALLOC of row `row` (1..NROWS) of column `column`
// (1..NCOLS).
inline int64_t zre_cell_index(const SystemSeriesState& st, int64_t row, int64_t column) {
  return (row - 1) * st.STRIDE + (column - 1);
}
// The value table's cells, every cell not yet written the missing value.
float* zre_table_cells();
void system_series_reset();

inline constexpr int32_t ZRE_UNIT_BASE = 1000;

// --- Container -------------------------------------------------------------
bool ZRE_ALLOCATE(int32_t n);
int32_t ZRE_NEWSLOT();
bool ZRE_CREATE(int32_t slot, const ZRE_DEFINITION& definition);
ZRE_RECORD* ZRE_GETRECORD(int32_t slot);

// --- Definitions reader ------------------------------------------------------
// Reads <System>.EXT open on `unit`; the series start and the count of
// further slots are accepted for the callers' sake and not used.
bool ZRE_READ(int32_t unit, int32_t step_seconds, std::string_view sim_start_zre, int32_t extra_slots,
              bool& error, bool& warning);
// The run-control file's ZrePath (blank: none).
void ZRE_SETZREPATH(std::string_view path);

// --- Loading -------------------------------------------------------------------
int32_t ZRE_GROUPFILES(int32_t nsteps, int32_t nmin, bool dogroup);
bool ZRE_PREPARE(int32_t which, int32_t timestep_min, bool monthly, int32_t nsteps, std::string_view csimstart,
                 std::string_view csimend);
// The series' values at the simulation start. Without a value table every
// active series with a file of its own is positioned in its file at
// csimstartzre instead (the file stays open for the steps); false when one
// cannot be (system status -5 when a file does not open or holds no record
// at that date).
bool ZRE_SIMSTART(std::string_view csimstart, std::string_view csimstartzre);
// Lines to the run's debug file: unit 0 switches them off.
void zre_set_debug_unit(int32_t unit);

// --- Text-format series files ---------------------------------------------------
// Positions the text series file `file` on `unit` at the simulation start
// SIMBEGINN. Its first line is the header: beginning "*ZRE" (upper-cased)
// the lines carry an internal date text in their first 17 characters, any
// other header beginning "*Z" a date YYMMDDhhmm in their first 10, whose
// century is the one that puts it nearest the simulation start (a tie takes
// the earlier). Further lines beginning "*Z" are passed over. The file is
// left open and positioned so that its next read gives the first line dated
// at or after SIMBEGINN; DATUM receives that line's date as an internal text
// and `line` its number. A file that does not open, or whose header is
// missing or does not begin "*Z", writes error 2812; a date that does not
// read, or no line at or after the start, error 2813 (name: the series'
// name); the unit is then closed and the result false.
bool ZRE_POSITIONTEXT1(int32_t unit, std::string_view file, std::string_view SIMBEGINN, DateText17& DATUM,
                       std::string_view name, int32_t* line = nullptr);
// The same for every active series with a file of its own, each on its
// FILEUNIT: STARTREC, AKTREC and OLDREC become the line found. DATUM holds
// the date of the last series positioned. False at the first failure.
bool ZRE_POSITIONTEXT(std::string_view SIMBEGINN, DateText17& DATUM);

// --- Per step and accessors -------------------------------------------------------
// The value of every series for step `nstep`, from the value table; without
// a table, read from each series' file over the step from `aktdatum` (an
// internal date text) to `dtsec` seconds later, starting at its AKTREC.
// False after a failure (without a table: a read error, system status -6).
bool ZRE_STEP(int32_t nstep, std::string_view aktdatum, int32_t dtsec);
bool ZRE_SAVEPREV(bool state_file = false);
void ZRE_RESET();
void ZRE_DEALLOCATE();
float ZRE_GETVALUE(int32_t slot);
// The step's value of a series that enters a computation as a number (a
// catchment's precipitation, temperature or evapotranspiration, an inflow, a
// release series). A missing value gives 0 and is noted, the first one of
// the run with its step's date, so that ZRE_CHECKSTEP ends the run after the
// step's computation instead of letting it compute with the missing value.
float ZRE_STEPVALUE(int32_t slot);
// False once ZRE_STEPVALUE has met a missing value: error 2830 with the
// series' number and name, and a log ERROR with its file and the date.
bool ZRE_CHECKSTEP();
float ZRE_GETPARAM(int32_t slot);
// ZRE_STEPVALUE(slot) with ZRE_GETPARAM(slot) in `param`, the series looked
// up once.
float ZRE_STEPVALUE_PARAM(int32_t slot, float& param);
void ZRE_GETNAME(int32_t slot, Text512& CRESULT);
bool ZRE_CHECKACTIVE(int32_t number);
int32_t ZRE_FINDBYNUMBER(int32_t number);
void ZRE_SETEXTENT(bool extent);
// Stores n values into rows 1..n of a column of the value table; 0 (and the
// system status -5) when there is no table, the column lies outside it or
// the rows do not hold n values; 1 otherwise.
int32_t ZRE_STOREVALUES(int32_t column, int32_t n, std::span<const float> R4VALUE);
// ACTIVE, VALUE and the loaded position (STARTREC back to 0) of the first
// series with the number (a number above 0).
void ZRE_SETACTIVE(int32_t number, bool active);
void ZRE_SETVALUE(int32_t number, float value);
void ZRE_UNPOSITION(int32_t number);
// FACTOR of a slot, -777.0 outside; FILENAME of a slot, blank outside.
float ZRE_GETFACTOR(int32_t slot);
void ZRE_GETPATH(int32_t slot, Text512& CRESP);
// The largest NUMBER of all series (0 when there are none); whether a series
// has the number; VALUE of the series in slot 1.
int32_t ZRE_MAXNUMBER();
bool ZRE_EXISTS(int32_t number);
float ZRE_FIRSTVALUE();
float ZRE_CONST1000();
float ZRE_CONST1_5();

}  // namespace qx
