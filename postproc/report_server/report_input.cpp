/*
 * Builds the report and its items from one input file in two passes over the settings. The first
 * pass counts the headings of the item list, so that the item container can be allocated, the
 * items created in list order and their sections read. Then the single report is created, given
 * the items, and filled by the second pass with settings, header and footer rows. All passes share
 * one open unit, and look-ups go through a reader that stops at its first failure.
 */
#include "postproc/report_server/report_input.h"

#include <algorithm>
#include <string>

#include "core/console.h"
#include "core/cp1252.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/settings_file.h"
#include "postproc/report_server/report_items.h"
#include "postproc/report_server/report_objects.h"

namespace qx {

namespace {

constexpr std::string_view k_settings = "SETTINGS";

// The look-ups of one section; the first that fails writes the
// "Key-Word ..." entry and makes every later call fail at once.
class SectionReader {
 public:
  // Path and section are kept as views, so the texts passed in must outlive the reader.
  SectionReader(int32_t unit, std::string_view path, std::string_view section)
      : unit_(unit), path_(path), section_(section) {}
  bool ok() const { return ok_; }

  // A text copied only when its value is not blank.
  bool text(std::string_view key, Text512& field) {
    if (!ok_) return false;
    Text512 v;
    int32_t status = 0;
    INI_GET_STRING(unit_, path_, section_, key, "", v, status);
    if (!check(key, status)) return false;
    if (!v.empty()) field = v.view();
    return true;
  }
  // The present separator is passed as the default. Of a longer value the first character counts:
  // ";;" gives ";".
  bool separator(std::string_view key, FixedText<1>& field) {
    if (!ok_) return false;
    Text512 v;
    int32_t status = 0;
    INI_GET_STRING(unit_, path_, section_, key, field.full(), v, status);
    if (!check(key, status)) return false;
    if (!v.empty()) field = v.full().substr(0, 1);
    return true;
  }
  bool logical(std::string_view key, bool& field) {
    if (!ok_) return false;
    int32_t status = 0;
    const bool v = INI_GET_BOOL(unit_, path_, section_, key, false, status);
    if (!check(key, status)) return false;
    field = v;
    return true;
  }
  bool integer(std::string_view key, int32_t default_value, int32_t& field) {
    if (!ok_) return false;
    int32_t status = 0;
    const int32_t v = INI_GET_INT(unit_, path_, section_, key, default_value, status);
    if (!check(key, status)) return false;
    field = v;
    return true;
  }

 private:
  // Logs the failing key once and clears ok_, which blocks every later look-up of this reader.
  bool check(std::string_view key, int32_t status) {
    if (status == 0) return true;
    rpt_key_entry(key, section_, LOG_KIND_ERROR());
    ok_ = false;
    return false;
  }
  int32_t unit_;
  std::string_view path_;
  std::string_view section_;
  bool ok_ = true;
};

// One block of header or footer rows: CountRows (limited), the Start line,
// and the rows that follow it as they stand.
bool read_rows(int32_t unit, std::string_view path, std::string_view section, bool html, RPT_ROWS& rows) {
  // CountRows has to be looked up before Start: the rows are read from the line after the one the
  // Start look-up stopped at, and another look-up in between would move the unit.
  SectionReader r(unit, path, section);
  int32_t n = 0;
  if (!r.integer("CountRows", 0, n)) return false;
  n = std::clamp(n, 0, html ? RPT_MAX_ROWS : RPT_MAX_TEXT_ROWS);
  int32_t start = 0;
  if (!r.integer("Start", 0, start)) return false;
  rows.CountRows = 0;
  // A section without a usable Start line gives zero rows and still counts as success.
  if (!rpt_start_found(unit, section)) return true;
  std::string line;
  // The count is tested before the read, so no line beyond the block is consumed.
  while (rows.CountRows < n && rpt_next_line(unit, line)) {
    rows.CROW[static_cast<size_t>(rows.CountRows)] = line;
    ++rows.CountRows;
  }
  return true;
}

int32_t read_settings(RPT_REPORT& rpt, int32_t unit, std::string_view path, int32_t item_count) {
  rpt.CountItems = item_count;
  // The chain below stops at the first failing key; its value is dropped because ok() reports the
  // same outcome. Settings read before the failure stay in the report.
  SectionReader r(unit, path, k_settings);
  (void)(r.text("OutputFile", rpt.OutputFile) && r.text("ReportFile", rpt.ReportFile) &&
      r.separator("ReportSeperator", rpt.ReportSeperator) && r.logical("IsHeader", rpt.IsHeader) &&
      r.logical("IsFooter", rpt.IsFooter) && r.integer("StartCol", 0, rpt.StartCol) &&
      r.integer("PageRows", rpt.PageRows, rpt.PageRows) && r.logical("CreateHtml", rpt.CreateHtml) &&
      r.logical("CreatePdf", rpt.CreatePdf) && r.logical("CreateReportResult", rpt.CreateReportResult));
  if (!r.ok()) return 0;
  rpt.StartCol = rpt_limit(rpt.StartCol, 0, RPT_LIMIT_COLUMN, k_settings, "StartCol");
  rpt.PageRows = rpt_limit(rpt.PageRows, 0, RPT_LIMIT_ROWS, k_settings, "PageRows");
  if (rpt.CreatePdf) {
    (void)(r.text("OutputPdf", rpt.OutputPdf) && r.text("PdfOptions", rpt.PdfOptions) &&
        r.text("PdfSrvPath", rpt.PdfSrvPath));
    if (!r.ok()) return 0;
  }
  // CreateHtml must already be read here, since it selects both the section and the row limit.
  if (rpt.IsHeader && !read_rows(unit, path, rpt.CreateHtml ? "HTMLHEADER" : "HEADER", rpt.CreateHtml, rpt.Header)) {
    return 0;
  }
  if (rpt.IsFooter && !read_rows(unit, path, rpt.CreateHtml ? "HTMLFOOTER" : "FOOTER", rpt.CreateHtml, rpt.Footer)) {
    return 0;
  }
  return 1;
}

// An ERROR entry, the unit closed, result 0.
int32_t fail(int32_t unit, std::string_view text) {
  LOG_WRITE(text, LOG_KIND_ERROR());
  FILE_CLOSE(unit);
  return 0;
}

}  // namespace

// When no report belongs to the identifier, the items are counted and 1 is returned. If the file
// cannot be opened, item_count keeps the caller's value.
int32_t RPT_READ_SETTINGS(int32_t id, int32_t unit, std::string_view path, bool opened, int32_t& item_count) {
  RPT_REPORT* rpt = RPT_GET(id);
  if (!opened && !rpt_open_input(unit, path)) return 0;
  Text512 unused;
  item_count = RPT_ITEMLIST_COUNT(0, unit, path, true, unused);
  const int32_t rc = rpt == nullptr ? 1 : read_settings(*rpt, unit, path, item_count);
  if (!opened) FILE_CLOSE(unit);
  return rc;
}

int32_t RPT_READ(int32_t unit, std::string_view path) {
  const std::string p(trim_right_blanks(path));
  // Stored before anything is read, because the warnings about limited values quote this path.
  report_state().input_path = p;
  LOG_WRITE("Datei \"" + p + "\"" + utf8_to_cp1252(" öffnen  ..."));
  // A failed open has already been logged and its unit closed, so fail() is not needed.
  if (!rpt_open_input(unit, p)) return 0;
  LOG_WRITE("Datei \"" + p + "\"" + utf8_to_cp1252(" geöffnet  ..."));
  LOG_WRITE("Settings lesen ...");
  int32_t n = 0;
  if (RPT_READ_SETTINGS(0, unit, p, true, n) == 0) return fail(unit, "Fehler beim Lesen der Settings!");
  LOG_WRITE("Sub-Objekte allokieren ...");
  if (RPT_ITEM_INI(n) == 0) return fail(unit, "Fehler beim Allokieren der ITEM-Objekte!");
  CONSOLE_WRITE("Creating Templates ...", 18, 1, false, true);
  CONSOLE_WRITE("...", 18, 1, false, false);
  for (int32_t i = 1; i <= n; ++i) {
    CONSOLE_PROGRESS("Item", i, n, 18, 0, false, false);
    Text512 heading;
    // Each call walks the list again from its Start line and returns i when heading i exists; a
    // smaller number means the list ended early.
    if (RPT_ITEMLIST_HEADING(i, unit, p, true, heading) != i) {
      return fail(unit, "Fehler beim Erzeugen der REPORT-Objekte!");
    }
    if (RPT_ITEM_CREATE(heading.view()) != i) return fail(unit, "Fehler beim Erzeugen der ITEM-Objekte!");
  }
  // With the unit already open this call returns 1 in every case, so its result is not tested.
  RPT_READ_ITEMS(n, unit, p, true);
  LOG_WRITE("Main-Objekt allokieren ...");
  if (RPT_INI(1) == 0) return fail(unit, "Fehler beim Allokieren der REPORT-Objekte!");
  if (RPT_CREATE() != 1) return fail(unit, "Fehler beim Erzeugen der REPORT-Objekte!");
  RPT_SETITEMS(1, report_state().M_ITEM);
  if (RPT_READ_SETTINGS(1, unit, p, true, n) == 0) return fail(unit, "Fehler beim Lesen der Settings!");
  FILE_CLOSE(unit);
  return 1;
}

}  // namespace qx
