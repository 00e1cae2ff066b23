#include "app/end_marker.h"

#include <string>

#include "app/run_state.h"
#include "core/console.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"

namespace qx {

int32_t SIM_ENDMARKER(int32_t run_result, int32_t run_state) {
  SimJobState& job = sim_job_state();
  FILE_CLOSE(7);
  FILE_CLOSE(8);
  msg_log_left_out();
  // A message file that could not be written in full is a failed job; the
  // log, still open, names it.
  const std::string fault = unit_write_fault();
  if (!fault.empty() && !job.write_fault_reported) {
    job.write_fault_reported = true;
    const std::string text = "Writing the file " + fault + " failed: the file is incomplete";
    LOG_WRITE(text, LOG_KIND_ERROR());
    console_write_record("  " + text);
  }
  LOG_CLOSE();
  if (!unit_write_fault().empty()) run_result = 0;
  // The marker belongs to the job that holds the run marker.
  if (!job.end_marker.empty() && !job.run_marker_held) return ENDMARKER_FAILED;

  const std::string name = job.end_marker.empty() ? std::string("quelix.simend") : job.end_marker.str();
  if (FILE_OPEN_UNIT(UNIT_END_MARKER, name, 3, 1, 2) < 0) return ENDMARKER_FAILED;
  std::string_view line;
  int32_t result;
  if (run_state == RUNSTATE_CANCELLED) {
    line = "Simulation-End with Cancel";
    result = ENDMARKER_CANCELLED;
  } else if (run_result <= 0 || run_state < 0) {
    line = "Simulation-End with Error";
    result = ENDMARKER_FAILED;
  } else {
    line = "Simulation-End";
    result = ENDMARKER_OK;
  }
  const bool written = unit_write_line(UNIT_END_MARKER, line) == UnitError::None &&
                       unit_flush(UNIT_END_MARKER) == UnitError::None;
  FILE_CLOSE(55);
  if (job.run_marker_held) {
    file_lock_release(job.run_marker_lock, true);
    job.run_marker_held = false;
  }
  FILE_CLOSE(UNIT_END_MARKER);
  // An end marker that could not be written says nothing: the job failed.
  return written ? result : ENDMARKER_FAILED;
}

}  // namespace qx
