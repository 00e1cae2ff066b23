/*
 * Takes the run's start values from the command line and the control file. RUNFILE_READ returns
 * path, system and numbers to its caller but puts language, debug logging and the ZrePath directly
 * into global state as it goes, so these stay in force even if a later entry fails. RUNFILE_READPP
 * reads a separate section and yields one joined file name.
 */
#include "app/run_control_file.h"

#include <string>

#include "app/run_state.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/settings_file.h"

namespace qx {

void CMDLINE_SCE(std::string_view text) {
  SimJobState& job = sim_job_state();
  const std::string_view trimmed = trim_right_blanks(text);
  // The first five characters are skipped unread: "abcde12" leaves "12" and gives 12. A text of
  // five characters or fewer leaves nothing to read.
  const std::string_view work = trimmed.size() > 5 ? trimmed.substr(5) : std::string_view();
  // The number is read as one integer field as wide as the text; a field
  // wider than two digits can describe is a read error.
  int32_t value = 0;
  if (work.size() > 99 || read_I(work, value) != 0) value = 0;
  job.SCE_CMDLINE = value;
}

void RUNFILE_SETLANGUAGE(std::string_view text) {
  MSG_SET_LANGUAGE(msg_language_is_english(trim_right_blanks(text)));
}

bool RUNFILE_READ(int32_t unit, std::string_view file_name, Text512& path, Text512& system,
                  int32_t& variation, int32_t& postprocessing, int32_t& status, Text512* why) {
  SimJobState& job = sim_job_state();
  path.clear();
  system.clear();
  Text512 zre_path;
  variation = 0;
  postprocessing = 0;
  status = 0;
  // Each failure after this point leaves through here, so the unit is closed and the reason is
  // stored if the caller asked for it.
  auto fail = [&](std::string_view reason) {
    if (why) *why = reason;
    FILE_CLOSE(unit);
    return false;
  };
  if (FILE_OPEN_UNIT(unit, file_name, 1, 1, 2) < 0) return fail("cannot be opened");
  const std::string name(trim_right_blanks(file_name));

  int32_t len = INI_GET_STRING(unit, name, "QUELIX", "Path", " ", path, status);
  if (len < 1 || status < 0) return fail("has no [QUELIX] Path");
  // Callers can append a file name directly: "C:\data" becomes "C:\data\", while a path already
  // ending in a backslash stays as it is.
  if (path.view().empty() || path.view().back() != '\\') path = path.str() + "\\";

  len = INI_GET_STRING(unit, name, "QUELIX", "System", " ", system, status);
  if (len < 1 || status < 0) return fail("has no [QUELIX] System");

  variation = INI_GET_INT(unit, name, "QUELIX", "VariationId", 0, status);
  if (status < 0) return fail("cannot be read");

  Text512 language;
  INI_GET_STRING(unit, name, "QUELIX", "Language", "de", language, status);
  if (status < 0) return fail("cannot be read");
  RUNFILE_SETLANGUAGE(language.view());

  const bool debug = INI_GET_BOOL(unit, name, "QUELIX", "Debug", false, status);
  if (status < 0) return fail("cannot be read");
  // The entry can only switch debug logging on; false leaves the present setting alone.
  if (debug) LOG_SET_DEBUG(true);

  postprocessing = INI_GET_INT(unit, name, "QUELIX", "PostProcessing", 0, status);
  if (status < 0) return fail("cannot be read");

  INI_GET_STRING(unit, name, "QUELIX", "ZrePath", " ", zre_path, status);
  if (status < 0) return fail("cannot be read");
  // Without an entry the job keeps whatever ZrePath it already had.
  if (!zre_path.empty()) {
    job.zre_path_on = true;
    job.zre_path = zre_path.view();
  }
  FILE_CLOSE(unit);
  return true;
}

int32_t RUNFILE_READPP(int32_t unit, std::string_view file_name, Text512& result) {
  result.clear();
  if (FILE_OPEN_UNIT(unit, file_name, 1, 1, 2) < 0) return 0;
  const std::string name(trim_right_blanks(file_name));
  Text512 path, file;
  int32_t status = 0;
  const int32_t lp = INI_GET_STRING(unit, name, "QUELIXPP", "Path", " ", path, status);
  if (status < 0 || lp < 1 || path.empty()) {
    FILE_CLOSE(unit);
    return 0;
  }
  const int32_t lf = INI_GET_STRING(unit, name, "QUELIXPP", "File", " ", file, status);
  // Closed before the result is checked, so success and failure share this one call.
  FILE_CLOSE(unit);
  if (status < 0 || lf < 1 || file.empty()) return 0;
  // Path and file are joined as they stand, with no separator added. The length returned is that
  // of the stored text, and 0 means no name was obtained.
  result = path.str() + file.str();
  return static_cast<int32_t>(result.len());
}

}  // namespace qx
