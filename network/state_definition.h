// The state definition of a system: what a run saves of its states and
// when, and which saved state it starts from. It is read from
// <Path><System>.abz at the start of every run:
//
//   [SETTINGS]  Name, Option (0 none, 1 WRITE, 2 READ, 3 READWRITE),
//               FilenameRead, FilenameWrite (used as written, relative to
//               the working folder)
//   [READ]      the state kinds selected (options 2 and 3)
//   [WRITE]     NDate=n, directly followed by n dates DD.MM.YYYY HH:MM
//               (option 1)
//   [READWRITE] SimEndOffset (option 3; default 1)
//
// A system has one definition (slot 1) and its state dates: the NDate dates
// in file order for option 1, the simulation end for option 3. A missing
// definition file is no error: the run then neither writes nor reads states.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "timeseries/date_value.h"

namespace qx {

// The result of a state definition or state file that cannot be read.
inline constexpr int32_t STATE_RC_UNREADABLE = -125;

inline constexpr int32_t STATE_OPTION_NONE = 0;
inline constexpr int32_t STATE_OPTION_WRITE = 1;
inline constexpr int32_t STATE_OPTION_READ = 2;
inline constexpr int32_t STATE_OPTION_READWRITE = 3;

struct STATE_DEFINITION {
  int32_t ID = 0;
  int32_t NDATE = 0;         // number of state dates
  int32_t IUNITDEF = 0;      // unit of the definition file (of the state file while it is read)
  int32_t IUNIT2 = 0;        // a further unit, handed to the kinds' state writers
  int32_t IUNITSTATE = 0;    // unit of the state files written and read
  int32_t SimEndOffset = 0;  // option 3: steps before the last one at which the state is written
  int32_t Option = STATE_OPTION_NONE;
  bool OPENED = false;  // the definition file could be opened
  FixedText<8> CFLAGS;  // the state kinds of [READ], "0" or "1" each
  Text512 Name, FilenameRead, FilenameWrite, FILENAMEDEF;
};

struct STATE_DATE {
  DATE_VALUE DATE = 0.0;
  int32_t ID = 0;
  bool WRITTEN = false;
};

struct StateDefinitionState {
  ObjectContainer<STATE_DEFINITION> STATECONT;
  ObjectContainer<STATE_DATE> STATEDATECONT;
  // Resolved when the definition is read, so that the test of every step
  // compares one number: the first state date not yet written (option 1,
  // 0 when none is left) and the step at which the state is due (option 3).
  int32_t next_date = 0;
  int64_t due_step = 0;
};

StateDefinitionState& state_definition_state();
void state_definition_reset();

// Discards the previous definition and its dates and creates definition 1
// with the three units and the file name <path><system>.abz (both trimmed).
// False only when the definitions cannot be allocated.
bool STATE_INIT(int32_t iunitdef, int32_t iunit2, int32_t iunitstate, std::string_view path,
                std::string_view system);
// Reads the definition file into definition 1 and forms its state dates.
// sim_end: the simulation end as internal date text; n_steps: the run's
// number of time steps (both ends counted). 1 on success and when the file
// does not exist; -125, -136 or -301 on failure.
int32_t STATE_READDEF(std::string_view sim_end, int64_t n_steps);
// The steps of STATE_INIT and STATE_READDEF one by one, on definition 1 (the
// three readers: 1 without a definition). STATE_CREATE takes the first free
// definition slot and creates the record (0 when there is none). Each reader
// opens the definition file when it is not open already, and then closes it
// again (message 53 ".ABZ" and -101 when it cannot be opened); their results
// and messages are those of the same steps of STATE_READDEF.
int32_t STATE_CREATE(int32_t iunitdef, int32_t iunit2, int32_t iunitstate, std::string_view path,
                     std::string_view system);
int32_t STATE_READSETTINGS();
int32_t STATE_READDATES();
int32_t STATE_READOFFSET(std::string_view sim_end, int64_t n_steps);
STATE_DEFINITION* STATE_GET(int32_t i);
// The read flags of [READ] of the definition file: position k of CFLAGS is
// "1" when the value of the k-th key begins with "1". 1, or -125 (message 56)
// when the settings reader fails.
int32_t STATE_READFLAGS(STATE_DEFINITION& d);
STATE_DATE* STATEDATE_GET(int32_t i);
// The identifier table of the state dates: i for a taken slot i, 0 for a
// free one or outside the table.
int32_t STATEDATE_ID(int32_t i);
void STATE_FREE();
bool STATEDATE_ALLOCATE(int32_t n);
int32_t STATEDATE_CREATE();
// `cflags` (or "00000000" when absent) with position n (1..8) set to "1";
// 8 blanks for a given text that is not 8 characters long.
FixedText<8> STATE_FLAGS8(std::optional<std::string_view> cflags, int32_t n);
// Whether position n (1..8) of the flag text is "1"; false for any other n
// and for a text that is not 8 characters long.
bool STATE_FLAG_SELECTED(std::string_view cselected, int32_t n);
// Whether some position holds "1" in both flag texts; false when either is
// not 8 characters long.
bool STATE_FLAGS_MATCH(std::string_view cselected, std::string_view cpara);
// Marks state date i written and moves the next date to write on.
void state_date_mark_written(int32_t i);

}  // namespace qx
