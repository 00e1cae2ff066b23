/*
 * Writes the file header of a due system state during a run and reads a whole state file back.
 * STATE_WRITE tests the definition's option against the date or step, sets the write direction and
 * leaves the file open, so that the owners can append their blocks until STATE_CLOSE. STATE_READ
 * checks the header, then passes control to the element readers and the module-wide readers, each
 * starting where the previous one stopped. Both paths share the direction, counters and error
 * status of the state file module.
 */
#include "network/system_states_run.h"

#include <string>

#include "core/console.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/module_objects.h"
#include "network/state_definition.h"
#include "network/system_state_file.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

constexpr int32_t RC_NOT_OPENED = -101;

// The block layouts of the element kinds, as the header lists them.
constexpr std::pair<std::string_view, std::string_view> BLOCK_LAYOUTS[] = {
    {"BEK", "1.0"}, {"EIN", "1.1"}, {"EZG", "1.7"}, {"TAL", "1.6"}, {"TRS", "2.0"}, {"URB", "2.1"}, {"VER", "1.0"}};

// DD.MM.YYYY HH:MM of an internal date text.
std::string german16(std::string_view intern17) {
  FixedText<19> ger;
  DATE_INTERN2GER(intern17, ger);
  return std::string(ger.full().substr(0, 16));
}

// Opens the due state file and writes its header.
bool open_and_write_header(const STATE_DEFINITION& d, std::string_view stamp, std::string_view intern17,
                           std::string_view suffix) {
  const std::string name = d.FilenameWrite.str() + std::string(trim_right_blanks(suffix));
  LOG_WRITE("Writing Systemstate: " + name, LOG_KIND_PROGRESS());
  const int32_t opened = STATE_OPEN(d.IUNITSTATE, name, 3);
  STATE_CLEAR_COUNTERS();
  if (opened != 1) {
    // Without its file the state of this date would be lost unnoticed.
    MSG_ERROR(MSG_STATE_HEADER_WRITE, name, "", 0);
    // A false result also means that no state was due, so the error status is what tells a failed
    // opening apart.
    state_file_state().error = true;
    return false;
  }
  STATE_WRITE_HEADER(stamp.substr(0, std::min<size_t>(16, stamp.size())), d.FilenameWrite.view(),
                     german16(intern17));
  // The reader keeps Count lines after this one as its module list, so the number comes from the
  // table: 7 rows give 7. The reader refuses more than 99.
  STATE_KEY_INT("Count", static_cast<int32_t>(std::size(BLOCK_LAYOUTS)));
  for (const auto& [kind, version] : BLOCK_LAYOUTS) STATE_KEY_TEXT(kind, version);
  STATE_TEXT("SYS", "[SYSTEM]");
  STATE_KEY_INT("Start", 1);
  return true;
}

// The elements' blocks, in network order.
int32_t read_element_blocks() {
  const int32_t n = ELEM_COUNT();
  for (int32_t i = 1; i <= n; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr) continue;
    const std::string key(e->KENSYS.view());
    const std::string text = std::string(LOG_SEPARATOR()) + "Reading element: " + key;
    console_write_record(" " + text);
    LOG_WRITE(text, LOG_KIND_PROGRESS());
    // Kinds without operations (the system outlet among them) have no block.
    ElementKindOps* ops = kind_states_by_element(e->KSYS) ? element_kind_ops(e->KSYS) : nullptr;
    // An element passed over here consumes no lines, so its writer must not have put a block into
    // the file; otherwise the next element's reader would start on the wrong line.
    if (ops == nullptr || !ops->STATE_READ) continue;
    // The first failure ends the pass, because the file position can then no longer be relied on
    // as the start of a block.
    if (!ops->STATE_READ(e->IDOBJ)) {
      LOG_WRITE("Error while reading state for element " + key, LOG_KIND_ERROR());
      MSG_ERROR(MSG_STATE_LINE_READ, " ", key, 0);
      return STATE_RC_UNREADABLE;
    }
  }
  return 1;
}

// The module-wide owners' blocks, in the order they were written.
int32_t read_owner_blocks(bool temperature_on, bool quality_on) {
  // The rows must stay in the order of the blocks in the file; the names serve the error message
  // only.
  const struct {
    ModuleObject owner;
    std::string_view name;
    bool on;
  } owners[] = {{ModuleObject::KTR, "KTR", true},
                {ModuleObject::SNOW, "HYO", true},
                {ModuleObject::GRW, "GRW", true},
                {ModuleObject::TEMP, "TEMP", temperature_on},
                {ModuleObject::QUAL, "QUAL", quality_on}};
  for (const auto& o : owners) {
    if (!o.on) continue;
    const ModuleObjectOps& ops = module_object_ops(o.owner);
    if (!ops.STATE_READ) continue;
    if (!ops.STATE_READ()) {
      MSG_ERROR(MSG_STATE_OWNER, o.name, "", 0);
      return STATE_RC_UNREADABLE;
    }
  }
  return 1;
}

// The [SYSTEM] Start line, then every block.
int32_t read_blocks(STATE_DEFINITION& d, bool temperature_on, bool quality_on, int32_t* calls) {
  int32_t status = 0;
  const int32_t start = INI_GET_INT(d.IUNITSTATE, "", "SYSTEM", "Start", 0, status);
  if (status < 0 || start < 1) {
    MSG_ERROR(MSG_STATE_OWNER, "SYSTEM", "", 0);
    return STATE_RC_UNREADABLE;
  }
  // Counted before the blocks are read, so a later block failure does not take it back: a counter
  // of 0 ends at 2, 1 for the opening and 1 for this line.
  if (calls != nullptr) ++*calls;
  const int32_t elements = read_element_blocks();
  if (elements < 1) return elements;
  return read_owner_blocks(temperature_on, quality_on);
}

// Opens the file named by the definition and reads its header.
int32_t open_and_read_header(STATE_DEFINITION& d) {
  const int32_t opened = STATE_OPEN(d.IUNITSTATE, d.FilenameRead.view(), 1);
  STATE_CLEAR_COUNTERS();
  if (opened != 1) {
    MSG_ERROR(MSG_STATE_FILE_NOT_OPENED, ".abz", d.FilenameRead.view(), 0);
    return RC_NOT_OPENED;
  }
  d.IUNITDEF = d.IUNITSTATE;
  if (!STATE_READ_HEADER(d.FilenameRead.view())) return STATE_RC_UNREADABLE;
  return 1;
}

// calls: absent, the file is opened and its header read; present, only
// while it is 0 (it becomes 1), and it counts the [SYSTEM] lines found.
int32_t read_state_file(STATE_DEFINITION& d, bool temperature_on, bool quality_on, int32_t* calls) {
  if (calls == nullptr) LOG_WRITE("Reading Systemstate:", LOG_KIND_PROGRESS());
  STATE_MODE_READ();
  LOG_WRITE("Systemstate file: " + d.FilenameRead.str(), LOG_KIND_PROGRESS());
  if (calls == nullptr || *calls == 0) {
    // Set before the opening, so a failed opening also uses up the 0 and a further call does not
    // open again.
    if (calls != nullptr) *calls = 1;
    const int32_t opened = open_and_read_header(d);
    if (opened != 1) return opened;
  }
  return read_blocks(d, temperature_on, quality_on, calls);
}

int32_t read_and_close(bool temperature_on, bool quality_on, int32_t* calls) {
  STATE_DEFINITION* d = STATE_GET(1);
  if (d == nullptr) return 1;
  if (d->Option == STATE_OPTION_NONE || d->Option == STATE_OPTION_WRITE) return 1;
  const int32_t result = read_state_file(*d, temperature_on, quality_on, calls);
  // Reached after a failed read as well as a good one, so no early return in the read path has to
  // close a unit itself.
  FILE_CLOSE(d->IUNITDEF);
  FILE_CLOSE(d->IUNITSTATE);
  FILE_CLOSE(STATE_UNIT_INDEX);
  return result;
}

}  // namespace

bool STATE_WRITE(std::string_view stamp, DATE_VALUE now, int64_t step) {
  STATE_DEFINITION* d = STATE_GET(1);
  if (d == nullptr) return false;
  StateDefinitionState& s = state_definition_state();
  int32_t due = 0;
  bool with_suffix = false;
  if (d->Option == STATE_OPTION_WRITE) {
    if (s.STATEDATECONT.count() < 1) return false;
    STATE_MODE_WRITE();
    const STATE_DATE* next = s.next_date > 0 ? STATEDATE_GET(s.next_date) : nullptr;
    // A date between two steps is met at the first step not before it: with steps at 11:55 and
    // 12:05, a date of 12:00 is written at 12:05, and the file carries 12:05 because its texts
    // come from now.
    if (next == nullptr || next->DATE > now) return false;
    due = s.next_date;
    with_suffix = true;
  } else if (d->Option == STATE_OPTION_READWRITE) {
    if (step != s.due_step) return false;
    due = 1;
  } else {
    return false;
  }
  // The texts of the date are formed only for a state that is written.
  DateText17 intern;
  DATE_R82TEXT17(now, intern);
  const std::string suffix = with_suffix ? "." + std::string(intern.full().substr(0, 8)) : std::string();
  STATE_MODE_WRITE();
  // Marked before the file is opened, so the mark stands even when the opening fails.
  state_date_mark_written(due);
  return open_and_write_header(*d, stamp, intern.full(), suffix);
}

void STATE_CLOSE() {
  const STATE_DEFINITION* d = STATE_GET(1);
  if (d != nullptr) FILE_CLOSE(d->IUNITSTATE);
}

int32_t STATE_READ(bool temperature_on, bool quality_on) { return read_and_close(temperature_on, quality_on, nullptr); }

int32_t STATE_READ(int32_t& calls, bool temperature_on, bool quality_on) {
  return read_and_close(temperature_on, quality_on, &calls);
}

}  // namespace qx
