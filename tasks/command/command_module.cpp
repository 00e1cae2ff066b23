#include "tasks/command/command_module.h"

namespace qx {

const SeriesTypeTexts TCMD_TEXTS = {{"TASK-CMD", "Unable to allocate TASK-CMD {Container} {Ini}!",
                                     "all TASK-CMD Types already set {Create}!", ""},
                                    "Unable to allocate TASK-CMD {ID} {Ini}!",
                                    "Unable to allocate TASK-CMD {objptr} {Create}!"};

namespace {
CommandModuleState g_command;
}  // namespace

CommandModuleState& command_state() { return g_command; }
void command_reset() { g_command = CommandModuleState{}; }

bool TCMD_INI(int32_t n) { return g_command.TCMD.INI(n, g_command.fault); }
int32_t TCMD_CREATE() { return g_command.TCMD.CREATE(g_command.fault); }
CmdJob* TCMD_FIND(int32_t id) { return g_command.TCMD.FIND(id); }
void TCMD_FREE() { g_command.TCMD.FREE(); }
CmdJob* TCMD_GETPTR(int32_t slot) { return g_command.TCMD.GETPTR(slot); }
void TCMD_SETSECTION(int32_t id, std::string_view text) { g_command.TCMD.SETSECTION(id, text); }

void TCMD_TERMINATE() {}

float TCMD_VERSION(std::string& text) {
  text = "1.0";
  return 1.0f;
}

void register_command_jobs(JobTypeTable& table) { table.at("CMD") = TCMD_OPS(); }

}  // namespace qx
