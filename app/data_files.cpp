/*
 * Opens the system's data files by joining path, system name and extension, and turns each result
 * into a presence flag or a switch that later steps consult. The order is .SYS, the parameter
 * files of the element kinds, the data sets read from those, then the remaining files. Files that
 * open are also registered as inputs of the run. SYS_OPENFILE builds names the same way for a
 * single file, but neither registers it nor sets a flag.
 */
#include "app/data_files.h"

#include <string>
#include <string_view>

#include "app/system_record.h"
#include "core/file_units.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/output_files.h"
#include "core/result_codes.h"
#include "network/element_kinds.h"
#include "network/kind_traits.h"
#include "network/module_objects.h"

namespace qx {

void SYS_OPEN_FILES(int32_t sysidx, KindFiles& kindfiles, bool& error, bool& warning) {
  SystemState& s = system_state();
  RunSettings& r = s.settings;
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (!sys) {
    error = true;
    return;
  }
  // Starting values, which stay in force if the function leaves early over a missing .SYS file;
  // past that point each open replaces its own flag.
  kindfiles.fill(true);
  sys->HAS_HYA = sys->HAS_PEG = sys->HAS_FKT = sys->HAS_TGG = sys->HAS_WGG = sys->HAS_JGG = true;
  sys->HAS_EXT = sys->HAS_SCE = sys->HAS_BOA = sys->HAS_BOD = sys->HAS_LNZ = sys->HAS_EFL = true;
  sys->HAS_QAB = true;
  r.has_qua = r.has_hyo = r.has_irr = r.has_opf = r.has_rfd = r.has_tmd = r.has_etd = false;
  r.has_res = r.has_grw = r.has_tem = false;

  const std::string base = std::string(r.path.view()) + std::string(r.system_name.view());
  // Every file of the system that opens is one the run reads.
  auto open = [&](std::string_view ext, int32_t unit) {
    const std::string file = base + std::string(ext);
    // A file that does not open is left out of the run's input list.
    if (FILE_OPEN_TEXT(unit, file, 1) != 1) return false;
    run_input_add(file);
    return true;
  };

  if (!open(".SYS", 10)) {
    error = MSG_ERROR(MSG_FILE_MISSING, ".SYS", "    ", 0);
    sys_error(error);
    // The flag is tested again after the message calls: if it is false, opening goes on without
    // the .SYS file.
    if (error) return;
  }
  // The parameter file of every kind that has one, on the kind's unit.
  for (const KindTraits& kind : KIND_TRAITS) {
    if (kind.data_unit <= 0 || kind.code < 1) continue;
    // Kind codes start at 1, so code 1 has slot 0 and code 10 slot 9; a higher code has no slot
    // and its file is not opened.
    const size_t at = static_cast<size_t>(kind.code - 1);
    if (at >= kindfiles.size()) continue;
    kindfiles[at] = open(kind.extension, kind.data_unit);
  }
  // The data set of a kind whose file carries one, from the opened file.
  for (const KindTraits& kind : KIND_TRAITS) {
    // A separate loop, so that the files of all kinds have been tried before the first data set is
    // read.
    if (kind.data_unit <= 0 || kind.code < 1 || static_cast<size_t>(kind.code - 1) >= kindfiles.size()) continue;
    const ElementKindOps* ops = element_kind_own_ops(kind.code);
    if (kindfiles[static_cast<size_t>(kind.code - 1)] && ops != nullptr && ops->data_set != nullptr &&
        ops->data_set->READ)
      ops->data_set->READ(kind.data_unit);
  }
  sys->HAS_HYA = open(".HYA", 19);
  // A missing file switches the controls off, but a present one does not switch them on: the
  // setting from before stands.
  if (!open(".KTR", 21)) sys->DO_CONTROL = false;
  sys->HAS_PEG = open(".PEG", 22);
  sys->HAS_FKT = open(".FKT", 23);
  if (!open(".ZIE", 24)) {
    // The warning is given only when objectives were asked for; without that request a missing
    // .ZIE file is normal.
    if (sys->DO_OBJECTIVE) {
      warning = MSG_WARNING(WRN_NO_OBJECTIVES, "ALL ", "    ", 0);
      sys_warning(warning);
    }
    sys->DO_OBJECTIVE = false;
  }
  sys->HAS_TGG = open(".TGG", 25);
  sys->HAS_JGG = open(".JGG", 26);
  sys->HAS_WGG = open(".WGG", 27);
  sys->HAS_EXT = open(".EXT", 28);
  sys->HAS_SCE = open(".SCE", 29);
  sys->HAS_BOA = open(".BOA", 31);
  sys->HAS_BOD = open(".BOD", 32);
  sys->HAS_LNZ = open(".LNZ", 33);
  sys->HAS_EFL = open(".EFL", 34);
  sys->HAS_QAB = open(".QAB", 35);
  r.has_qua = open(".QUA", 44);
  r.has_hyo = open(".HYO", 47);
  r.has_res = open(".RES", 51);
  r.postprocessing = open(".POP", 48);
  r.has_irr = open(".IRR", 56);
  r.has_grw = open(".GRW", 57);
  // Only the presence of the .POP file matters here, so its unit is released at once.
  FILE_CLOSE(48);
  r.has_tem = open(".TEM", 52);
  // The temperature computation is on while the file is there.
  if (const ModuleSetupOps& temp = module_setup_ops(ModuleObject::TEMP); temp.SWITCH) temp.SWITCH(r.has_tem);
  // These four extensions are in lower case, unlike the others, which matters on file systems that
  // distinguish case.
  r.has_opf = open(".opf", 58);
  r.has_rfd = open(".rfd", 59);
  r.has_tmd = open(".tmd", 60);
  r.has_etd = open(".etd", 61);
}

bool SYS_OPENFILE(bool binary, int32_t unit, int32_t mode, std::string_view ending) {
  const RunSettings& r = system_state().settings;
  // Trailing blanks of the ending are cut, so a blank-padded text gives the same file name.
  const std::string name =
      std::string(r.path.view()) + std::string(r.system_name.view()) + std::string(trim_right_blanks(ending));
  if (binary) return FILE_OPEN_BINARY(unit, name, 3) == FILE_RC_OK;
  return FILE_OPEN_SPEC(unit, name, false, "SEQUENTIAL", "READWRITE", "DENYWR", mode == 0 ? "UNKNOWN" : "OLD", "",
                        false, 0) == FILE_RC_OK;
}

}  // namespace qx
