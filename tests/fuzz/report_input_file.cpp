// The report-input file of a report: its settings, header and footer rows,
// item list and item sections read into the report's containers, and the
// older reader of one item section, on whatever bytes the file holds.
#include "core/log_file.h"
#include "fuzz_support.h"
#include "postproc/report_server/report_input.h"
#include "postproc/report_server/report_items.h"
#include "postproc/report_server/report_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  const std::string file = fuzz::write_file("r.ini", fuzz::as_text(data, size));
  int32_t log_unit = RPT_UNIT_LOG;
  LOG_OPEN(log_unit, fuzz::folder() + "r.log", "Report-Server 1.0");
  if (RPT_READ(RPT_UNIT_INPUT, file) == 1) {
    RPT_CHECK(1);
    RPT_START(1);
    const RPT_REPORT* r = RPT_GET(1);
    for (int32_t k = 1; r != nullptr && k <= r->CountItems; ++k) {
      RPT_ITEM_READ(k, RPT_UNIT_INPUT, file, false, RPT_ITEM_GET(k)->Name.view());
    }
  }
  RPT_END(1);
  fuzz::finish();
  return 0;
}
