// The report-input file of one report: its settings ([SETTINGS]), the header
// and footer rows ([HEADER]/[FOOTER], or [HTMLHEADER]/[HTMLFOOTER] for an
// HTML report) and, through report_items, its items.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// Reads the report-input file on `unit` into fresh containers: one report
// (identifier 1) and one item per heading of [ITEMLIST]. 1 when everything
// was created and read, 0 otherwise; the unit is closed on return.
int32_t RPT_READ(int32_t unit, std::string_view path);
// Counts the items (`item_count`) and, for a report identifier within the
// container, reads its settings and its header and footer rows. With
// `opened` false the file is opened and closed here. 1 success, 0 failure.
int32_t RPT_READ_SETTINGS(int32_t id, int32_t unit, std::string_view path, bool opened, int32_t& item_count);

}  // namespace qx
