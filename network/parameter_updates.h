// Parameter updates: the variations of a system.
//
// The system's update file <Path><System>.upd lists parameters whose values
// differ between variations of the system; each parameter's values for all
// variations stand in a block of an input file, one line (or one group of
// lines) per variation number. This module keeps the update definitions,
// reads the values of the run's variation and hands them by key to their
// targets: elements (through the element-kind table), controls, annual
// cycles, soil, snow, temperature and functions (through the table of
// module-wide objects). Updates of the simulation settings (parameter key
// "SIM") are read when the file is read; the system set-up takes them
// through UPD_GETVALUE.
//
// Phases: "PRE" once while the file is read (only "SIM" updates), "PRES"
// and "POST" at the start conditions of every run, before and after the
// start calculation of the elements. An update is applied only in the phase
// its PrePostCalc names.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"

namespace qx {

// Status codes of the reading and the applying.
inline constexpr int32_t UPD_STATUS_FILE = -101;     // input file missing or not opened
inline constexpr int32_t UPD_STATUS_CONTENT = -125;  // wrong or missing content or values
inline constexpr int32_t UPD_STATUS_MEMORY = -136;
inline constexpr int32_t UPD_STATUS_UNUSABLE = -145;  // a definition that cannot be used

// Handle of the update file and the base of the input files' handles
// (base + slot).
inline constexpr int32_t UPD_FILE_UNIT = 41;
inline constexpr int32_t UPD_INPUT_UNIT_BASE = 5000;

using UpdText16 = FixedText<16>;

// One update definition.
struct UPD_DEF {
  std::vector<double> R8VARIA;      // "DBLE"
  std::vector<float> R4VARIA;       // "SNGL"
  std::vector<int32_t> I4VARIA;     // "INT"
  std::vector<char> BVARIA;         // "BOOL", 1 true
  std::vector<char> CVARIA;         // "BOOL" as read (first character)
  std::vector<UpdText16> STRVARIA;  // "STRING"; "DATE" as YYYYMMDD HH:MM
  int32_t ID = 0;
  int32_t IDObj = 0;
  int32_t IDDatabase = 0;
  int32_t input_unit = 0;
  int32_t value_count = 0;
  bool IsActive = false;
  bool type_valid = true;
  bool MultiLine = false;
  // The values of the run's variation have been read into the lists.
  bool values_read = false;
  std::string Identifier;
  FixedText<3> Type;
  FixedText<4> Kensys;
  std::string ParKey;
  std::string ParName;
  std::string ParType;
  std::string InputFile;
  FixedText<4> PrePostCalc;
  std::string Description;
};

// --- Variation ---------------------------------------------------------------
// Stores the variation number; updates are active for a number above 0.
void UPD_SETVARIATION(int32_t variation);
int32_t UPD_VARIATION();
bool UPD_ISACTIVE();
// 1.1.
double UPD_VERSION();

// --- Reading -----------------------------------------------------------------
// Reads the update file on the unit (the path, ending with the folder
// separator, goes before every input-file name; input files get the
// handles base + slot), then applies the "SIM" updates of phase "PRE".
// 1 success (also when not active), 0 when the file cannot be opened, a
// negative status on error. A definition whose target is not part of this
// program fails the reading with a log ERROR and -145.
int32_t UPD_READ(int32_t unit, int32_t base, std::string_view path, std::string_view file_name);

// Value `index` (1..count) of the first active definition with the key and
// name whose values have been read, copied into the out-argument of its
// type; index 0 gives the count. False when there is none, for another
// index and for a definition of another type.
bool UPD_GETVALUE(std::string_view par_key, std::string_view par_name, int32_t& index, double& r8, float& r4,
                  int32_t& i4, bool& b, UpdText16& text, UpdText16& date);

// The steps of the reading one by one.
// The settings VERSION, IsActive and, when active, CountAttributes from the
// file on the unit; a unit that is not open gets the named file opened (and
// closed again after the step): message 6000 and -101 when it cannot be.
int32_t UPD_READ_SETTINGS(int32_t unit, std::string_view file_name, int32_t& count);
// The container for n definitions (n below 0 counts as 0), none in use;
// false after message 50.
bool UPD_ALLOCATE(int32_t n);
// A new definition in the first free slot; 0 (message 50) when there is none.
int32_t UPD_NEW();
// The identifier table: the slot's own number when taken, else 0.
int32_t UPD_ID(int32_t slot);
// Attribute line i of the update file being read into definition i, with
// the first look into its input file.
int32_t UPD_READ_ATTRIBUTE(int32_t i);
// Replaces the value list of the type by one of max(count, 0) empty values;
// false for a type that is none of the six.
bool UPD_ALLOC_VALUES(UPD_DEF& def, std::string_view par_type, int32_t count);
// Every value list with one empty value, then the definition's own type
// with `count`, which becomes its value count.
void upd_size_value_lists(UPD_DEF& def, int32_t count);
// UPD_READ without the "SIM" updates at its end, and with the path and the
// handle base kept from before.
int32_t upd_read_definitions(int32_t unit, std::string_view file_name);

// The value type (ParType) of the definition that UPD_GETVALUE answers for
// with the key and name; blank when there is none.
std::string_view UPD_VALUETYPE(std::string_view par_key, std::string_view par_name);

// The definition of a slot (1..definitions in use), nullptr otherwise.
UPD_DEF* UPD_GET(int32_t slot);
int32_t UPD_COUNT();
// Closes the input files, releases every definition.
void UPD_FREE();

// --- Applying ------------------------------------------------------------------
// Applies the active definitions of the phase (with a filter only those
// whose ParKey equals it); 1, or the last negative result.
int32_t UPD_RUN(std::string_view phase, std::string_view filter = {});
// Applies one definition: 1 success or skip, negative on failure.
int32_t UPD_APPLY(std::string_view phase, int32_t slot);
// The next value line of the definition's block; false (message 6008) at
// the block's end or the end of the file.
bool UPD_NEXT_VALUE_LINE(UPD_DEF& def, std::string& line);
// Copies the definition's values as doubles into the hand-over list; false
// for a count below 1 and for "STRING" and "DATE" (the list is then zeros).
bool UPD_TO_R8ARR(const UPD_DEF& def);
// The hand-over list.
std::span<const double> UPD_R8ARR();
// The readers of "BOOL" and "DATE" values of the run's variation: the
// variation of the last line read, -1 when the values ended; the reject
// flag is cleared.
int32_t UPD_READ_BOOLS(UPD_DEF& def, bool& reject);
int32_t UPD_READ_DATES(UPD_DEF& def, bool& reject);
// The same for the other types (-1 as well for a definition of another
// numeric type).
int32_t UPD_READ_INTS(UPD_DEF& def, bool& reject);
int32_t UPD_READ_SNGLS(UPD_DEF& def, bool& reject);
int32_t UPD_READ_DBLES(UPD_DEF& def, bool& reject);
int32_t UPD_READ_STRINGS(UPD_DEF& def, bool& reject);

void parameter_updates_reset();

}  // namespace qx
