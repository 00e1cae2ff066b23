// The generation of one report: the report file page by page (header rows,
// the items in list order, empty filler rows, footer rows, a form feed
// between pages), the result file, and the PDF when the report asks for it.
#pragma once
#include <cstdint>

#include "postproc/report_server/report_objects.h"

namespace qx {

// 1 when the report was written (and its PDF made, when asked for), 0 on failure.
int32_t RPT_GENERATE(int32_t id);
// The header rows of the current page and one empty line.
void RPT_PAGE_HEADER(const RPT_REPORT& rpt);
// The empty rows up to the page's end, the footer rows and one empty line.
void RPT_PAGE_FOOTER(const RPT_REPORT& rpt);

}  // namespace qx
