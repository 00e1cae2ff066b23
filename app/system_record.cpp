/*
 * Holds the system module's one state object with its two slot containers, for system records and
 * for run information. SYS_INI makes the slots, SYS_CREATE reserves a number, SYS_NEU builds the
 * record under it, and only then does SYS_GETPTR hand it out. Numbers start at 1, and a create
 * call that returns 0 has failed and has passed the message writer's result to sys_error.
 */
#include "app/system_record.h"

#include <new>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "network/element_kinds.h"

namespace qx {

namespace {
SystemState g_sys;
constexpr int32_t kKalUnit = 3001;
}  // namespace

SystemState& system_state() { return g_sys; }
// Destroys the records and empties the hooks too, so pointers from SYS_GETPTR become invalid and
// the hooks must be filled again.
void system_reset() { g_sys = SystemState{}; }

void sys_error(bool flag) { g_sys.error = g_sys.error || flag; }
void sys_warning(bool flag) { g_sys.warning = g_sys.warning || flag; }

void sys_log(std::string_view text) {
  if (g_sys.hooks.log) {
    g_sys.hooks.log(text);
  } else {
    LOG_WRITE(text);
  }
}

void sys_heading(std::string_view text) {
  CONSOLE_WRITE(text, 15, 0, false, false);
  CONSOLE_WRITE("   -------------------------------", 15, 0, false, false);
}

bool SYSINFO_INI(int32_t n) {
  SystemState& s = g_sys;
  try {
    const size_t slots = n > 0 ? static_cast<size_t>(n) : 0;
    // Clearing first destroys the old records; resize alone would keep those that still fit.
    s.SYSINFOCONT.clear();
    s.SYSINFOCONT.resize(slots);
    s.SYSINFO_ID.assign(slots, 0);
  } catch (const std::bad_alloc&) {
    sys_error(MSG_ERROR(MSG_NO_MEMORY, "INFO", "    ", 0));
    return false;
  }
  s.n_info = 0;
  return true;
}

int32_t SYSINFO_CREATE() {
  SystemState& s = g_sys;
  for (size_t i = 0; i < s.SYSINFO_ID.size(); ++i) {
    if (s.SYSINFO_ID[i] != 0) continue;
    const int32_t slot = static_cast<int32_t>(i + 1);
    try {
      // The slot is marked as taken only after the record exists, so a failed allocation leaves it
      // free.
      s.SYSINFOCONT[i] = std::make_unique<SYSINFO>();
    } catch (const std::bad_alloc&) {
      sys_error(MSG_ERROR(MSG_NO_MEMORY, "INFO", "    ", 0));
      return 0;
    }
    s.SYSINFO_ID[i] = slot;
    s.SYSINFOCONT[i]->id = slot;
    ++s.n_info;
    return slot;
  }
  sys_error(MSG_ERROR(MSG_TOO_MANY_OF_KIND, "INFO", "INFO", 1));
  return 0;
}

SYSINFO* sysinfo_record() {
  SystemState& s = g_sys;
  return s.SYSINFOCONT.empty() ? nullptr : s.SYSINFOCONT[0].get();
}

bool SYS_INI(int32_t n) {
  SystemState& s = g_sys;
  s.capacity = n;
  try {
    const size_t slots = n > 0 ? static_cast<size_t>(n) : 0;
    s.SYSCONT_.clear();
    s.SYSCONT_.resize(slots);
    s.SYS_KNG.assign(slots, 0);
  } catch (const std::bad_alloc&) {
    sys_error(MSG_ERROR(MSG_NO_MEMORY, "SYS ", "    ", 0));
    return false;
  }
  // With 0 here SYS_GETPTR gives null for every number until SYS_NEU has run.
  s.n_records = 0;
  if (!SYSINFO_INI(1)) return false;
  return SYSINFO_CREATE() > 0;
}

// Takes the first number whose entry is 0: with entries 1, 0, 0 the result is 2. This only
// reserves the number and builds no record.
int32_t SYS_CREATE() {
  SystemState& s = g_sys;
  for (size_t i = 0; i < s.SYS_KNG.size(); ++i) {
    if (s.SYS_KNG[i] == 0) {
      s.SYS_KNG[i] = static_cast<int32_t>(i + 1);
      return s.SYS_KNG[i];
    }
  }
  sys_error(MSG_ERROR(MSG_TOO_MANY_OF_KIND, "SYS ", "SYS ", 1));
  return 0;
}

bool SYS_NEU(int32_t sysidx) {
  SystemState& s = g_sys;
  if (sysidx < 1 || sysidx > static_cast<int32_t>(s.SYSCONT_.size())) {
    sys_error(MSG_ERROR(MSG_NO_MEMORY, "SYS ", "    ", 0));
    return false;
  }
  try {
    s.SYSCONT_[static_cast<size_t>(sysidx - 1)] = std::make_unique<SYSCONT>();
  } catch (const std::bad_alloc&) {
    sys_error(MSG_ERROR(MSG_NO_MEMORY, "SYS ", "    ", 0));
    return false;
  }
  // SYS_GETPTR takes this count as its upper limit, so records have to be built in the order 1, 2,
  // 3: with only number 2 built the count is 1 and SYS_GETPTR(2) gives null.
  ++s.n_records;
  // Every field starts cleared; SYSKEY blank.
  s.settings.soil_interconnected = false;
  return true;
}

SYSCONT* SYS_GETPTR(int32_t sysidx) {
  SystemState& s = g_sys;
  if (sysidx < 1 || sysidx > s.n_records || sysidx > static_cast<int32_t>(s.SYSCONT_.size())) return nullptr;
  return s.SYSCONT_[static_cast<size_t>(sysidx - 1)].get();
}

// Only turns switches on: without the file, or for a key that is missing, blank, 0 or negative, a
// switch keeps its value. The name in kal_file must be set before the call.
void SYS_TESTSWITCHES() {
  SystemState& s = g_sys;
  if (FILE_OPEN_TEXT(kKalUnit, s.kal_file.view(), 1) != 1) return;
  struct Key {
    std::string_view name;
    bool TestSwitches::*flag;
  };
  const Key keys[] = {{"TSTOUT", &TestSwitches::TSTOUT},       {"BFOUT", &TestSwitches::BFOUT},
                      {"EFLOUT", &TestSwitches::EFLOUT},       {"TRSKNLOUT", &TestSwitches::TRSKNLOUT},
                      {"HYAOUT", &TestSwitches::HYAOUT},       {"TALOUT", &TestSwitches::TALOUT},
                      {"BFFKTOUT", &TestSwitches::BFFKTOUT},   {"SPEIOUT", &TestSwitches::SPEIOUT},
                      {"SNOWOUT", &TestSwitches::SNOWOUT},     {"ELEMOUT", &TestSwitches::ELEMOUT},
                      {"SIMSTEPMSG", &TestSwitches::SIMSTEPMSG}, {"KTROUT", &TestSwitches::KTROUT}};
  for (const Key& k : keys) {
    Text512 value;
    const int32_t len = INI_FIND_KEY(kKalUnit, "", "RESULT", k.name, "", value);
    if (len <= 0 || value.empty()) continue;
    int32_t v = 0;
    // A value that is no integer leaves the switch off.
    if (read_I(value.view(), v) == EDIT_OK && v > 0) s.switches.*k.flag = true;
  }
  FILE_CLOSE(kKalUnit);
}

// Goes through the whole kind table and passes over kinds without a row of their own, a data set
// or a FREE operation.
void SYS_FREE_DATASETS() {
  for (int32_t code = 0; code < KSYS_TABLE_SIZE; ++code) {
    const ElementKindOps* ops = element_kind_own_ops(code);
    if (ops != nullptr && ops->data_set != nullptr && ops->data_set->FREE) ops->data_set->FREE();
  }
}

}  // namespace qx
