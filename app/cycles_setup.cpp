/*
 * Reads the cycle files in a fixed order and stops at the first error. Presence flags of the
 * system record decide which readers run, so they must be set before SYS_READPAT is called. Each
 * reader's failure is turned into the shared error flag and a framed console message naming the
 * kind of pattern.
 */
#include "app/cycles_setup.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "app/system_record.h"
#include "core/console.h"
#include "model/cycles.h"

namespace qx {

namespace {

// Three empty lines, then the framed lines after 17 blanks.
void error_box(std::initializer_list<std::string_view> lines) {
  for (int i = 0; i < 3; ++i) CONSOLE_WRITE("", 0, 0, false, false);
  for (std::string_view t : lines) CONSOLE_WRITE(t, 17, 0, false, false);
}

void daily_box() {
  error_box({"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", "!!!!!                           !!!!!",
             "!!!!! Error in daily patterns   !!!!!", "!!!!!                           !!!!!",
             "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"});
}

void weekly_box() {
  error_box({"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", "!!!!!                            !!!!!",
             "!!!!! Error in weekly patterns   !!!!!", "!!!!!                            !!!!!",
             "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"});
}

// Failures of the .JGG reader are shown to the user as monthly patterns, although the function
// speaks of annual ones.
void annual_box() {
  error_box({"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", "!!!!!                            !!!!!",
             "!!!!! Error in monthly patterns  !!!!!", "!!!!!                            !!!!!",
             "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"});
}

}  // namespace

void SYS_READPAT(int32_t sysidx, bool& error, bool& warning) {
  const SYSCONT* sys = SYS_GETPTR(sysidx);
  // An unknown system index returns silently with both flags unchanged.
  if (sys == nullptr) return;
  console_write_indented(15, "   -------------------------------");
  console_write_indented(15, "    Reading patterns (JGG/WGG/TGG)");
  if (sys->HAS_TGG) {
    // A reader can report failure by its return value or through the flag; folding both into the
    // flag lets one test cover them.
    if (!TGG_READ(UNIT_TGG, error, warning)) error = true;
    if (error) return daily_box();
  }
  if (sys->HAS_WGG) {
    if (!WGG_READ(UNIT_WGG, error, warning)) error = true;
    if (error) return weekly_box();
  }
  if (sys->HAS_JGG) {
    if (!JGG_READ(UNIT_JGG, error)) error = true;
    if (error) return annual_box();
  }
}

}  // namespace qx
