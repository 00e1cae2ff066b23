/*
 * Collects output values step by step in R4VARIA through LOOP_STORE_OUTPUT, which LOOP_WRITE_RUN
 * then puts out as one line per run. LOOP_DURATIONCURVE closes the job once the run counter
 * reaches NLoop. All of them work on the elements in loop_state(), so LOOP_OPENFILES has to come
 * first to set Usage and the units, and LOOP_PREPARE_RUN has to clear the recorded values before
 * each run.
 */
#include <algorithm>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "runs/montecarlo/monte_carlo.h"
#include "stats/stat_month_table.h"

namespace qx {

namespace {

constexpr int32_t kMsgLoopOutput = 5005;

// Takes a 1-based index and gives null for one out of range, an empty slot or an element with
// another role, so callers need only the null test.
LoopElement* output_element(int32_t i) {
  LoopState& s = loop_state();
  if (i < 1 || i > s.allocated) return nullptr;
  LoopElement* e = s.LOOPELEMCONT[static_cast<size_t>(i - 1)].get();
  return e != nullptr && e->Usage == "IsOUTPUTMCS" ? e : nullptr;
}

// The position (1..) of the code among the three-character codes, -1 when
// it is not among them.
int32_t code_position(std::string_view codes, std::string_view code, int32_t n) {
  const size_t length = trim_right_blanks(codes).size();
  for (int32_t k = 1; 3 * static_cast<size_t>(k) <= length; ++k) {
    // A code found beyond the n usable values counts as missing, which keeps the caller's index
    // inside the values: "VOL" in "QZUVOL" gives 2, but -1 when n is 1.
    if (trim_right_blanks(codes.substr(3 * static_cast<size_t>(k - 1), 3)) == code) return k <= n ? k : -1;
  }
  return -1;
}

// Uses the same limits as loop_run_line, so the stored format matches the written line: 12 values
// with width 15 and 3 decimals end in 12(1X,F15.3)).
std::string run_format(const LoopElement& e) {
  std::string f = "(1X,I5,";
  put_I(f, e.ValueCount, 10);
  f += "(1X,F";
  put_I(f, std::clamp(e.LenOut, 1, 99), 2);
  f += ".";
  put_I(f, std::clamp(e.DecimalOut, 0, 9), 1);
  return f + "))";
}

void log_statistics_failure(int32_t rc, int32_t i, const LoopElement& e) {
  const std::string out(trim_right_blanks(e.OutputDatei));
  std::string at = " beim Element ";
  put_I(at, i, 4);
  switch (rc) {
    case -101:
      loop_log_line(out + " oder " + std::string(trim_right_blanks(e.OutputDateiStat)) +
                    " kann nicht geöffnet werden!");
      break;
    case -107: loop_log_line(" Fehler beim Lesen der Werte aus der Datei " + out); break;
    case -301:
      loop_log_line(" Es gibt mehr Zeilen in der Datei " + out + " als erwartet und dimensioniert wurde!");
      break;
    case -145: loop_log_line(" Fehler bei der Sortierung der Werte!" + at); break;
    // Also reached by -305, the preset for an element whose value count does not fit the table.
    default: loop_log_line(" Fehler bei der Berechnung Dauerlinie!" + at); break;
  }
}

}  // namespace

std::string loop_run_line(int32_t run, std::span<const float> values, int32_t width, int32_t decimals) {
  const int w = std::clamp(width, 1, 99);
  const int d = std::clamp(decimals, 0, 9);
  std::string line = " ";
  put_I(line, run, 5);
  for (const float v : values) {
    line += ' ';
    put_F(line, v, w, d);
  }
  return line;
}

bool LOOP_GET_FLAG(int32_t i, int32_t& object, int32_t& element) {
  object = 0;
  element = 0;
  const LoopElement* e = output_element(i);
  if (e == nullptr) return false;
  // Stays 0 for an element whose key was not found in the network, although the result is still
  // true.
  element = e->ElementIndex;
  return true;
}

int32_t LOOP_STORE_OUTPUT(int32_t i, int32_t n, std::span<const float> values, std::string_view codes) {
  const LoopState& s = loop_state();
  LoopElement* e = output_element(i);
  if (!s.active || e == nullptr || n <= 0) return 1;
  n = std::min(n, static_cast<int32_t>(values.size()));
  e->ValueCount += 1;
  // The codes are the same at every step of a run: the position is found
  // at the run's first value.
  if (e->kng_position == 0) e->kng_position = code_position(codes, e->Kng.view(), n);
  float v = 0.0f;
  if (e->kng_position > 0) {
    v = values[static_cast<size_t>(e->kng_position - 1)];
    if (e->Zuordnung.view() == "VOL") v /= 1000.0f;
  } else if (!e->kng_missing_logged) {
    // Not reset between runs, so the warning comes once per element.
    e->kng_missing_logged = true;
    LOG_WRITE("Monte-Carlo loop element " + std::to_string(i) + ": the element " + e->Element.str() +
                  " has no state value " + e->Kng.str() + "; 0 is recorded",
              "WARNING");
  }
  // A missing code still takes up a slot with 0, so the columns stay aligned with the time steps.
  e->R4VARIA.resize(static_cast<size_t>(e->ValueCount), 0.0f);
  e->R4VARIA[static_cast<size_t>(e->ValueCount - 1)] = v;
  return 1;
}

void LOOP_WRITE_RUN() {
  LoopState& s = loop_state();
  if (!s.active) return;
  for (int32_t i = 1; i <= s.allocated; ++i) {
    LoopElement* e = output_element(i);
    if (e == nullptr) continue;
    e->RunFormat = run_format(*e);
    e->R4VARIA.resize(static_cast<size_t>(std::max(e->ValueCount, 0)), 0.0f);
    const std::string line = loop_run_line(s.run, e->R4VARIA, e->LenOut, e->DecimalOut);
    const bool written = unit_is_connected(e->UnitOut) && unit_write_line(e->UnitOut, line) == UnitError::None;
    if (!written) MSG_ERROR(kMsgLoopOutput, e->Name, e->OutputDatei, s.run);
  }
}

bool LOOP_DURATIONCURVE() {
  LoopState& s = loop_state();
  if (!s.active) return true;
  // With NLoop = 3, runs 1 and 2 return here and run 3 goes on to the statistics.
  if (s.run < s.NLoop) return false;
  for (int32_t i = 1; i <= s.allocated; ++i) {
    LoopElement* e = output_element(i);
    if (e == nullptr) continue;
    // The output file must be closed before STAT_MONTH_TABLE is given the same unit and name.
    FILE_CLOSE(e->UnitOut);
    if (trim_right_blanks(e->OutputDatei).empty() || trim_right_blanks(e->OutputDateiStat).empty()) continue;
    // The table holds one column per value of a run, at most twelve.
    int32_t rc = -305;
    if (e->ValueCount >= 1 && e->ValueCount <= STAT_MONTH_TABLE_MAXCOL)
      rc = STAT_MONTH_TABLE(e->UnitOut, e->OutputDatei, e->UnitStat, e->OutputDateiStat, e->ValueCount,
                            std::max(s.NLoop, s.run), 11, true);
    // A failure is only logged; the remaining elements still get their statistics.
    if (rc < 0) log_statistics_failure(rc, i, *e);
  }
  LOOP_FREE();
  return true;
}

}  // namespace qx
