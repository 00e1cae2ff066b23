/*
 * Writes one report from start to end: RPT_GENERATE opens the report file and, when one is named,
 * the result file, passes the items in list order to RPT_ITEM_WRITE and breaks pages between them.
 * CurrentRow and CurrentPage in the shared state steer the breaks; they are not reset at the start
 * here, so RPT_START must have run before. The PDF comes last, made from the finished report file.
 */
#include "postproc/report_server/report_pages.h"

#include <filesystem>
#include <string>

#include "core/console.h"
#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/platform/file_names.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "postproc/report_server/report_pdf.h"
#include "postproc/report_server/report_rows.h"

namespace qx {

namespace {

// A header or footer row as written: "%DateTime" the report's stamp,
// "%PageNo" the page number in 3 columns, any other row as it stands.
std::string placeholder_row(const Text512& row) {
  const std::string_view r = row.view();
  // A placeholder counts only when it is the whole row: "%PageNo" on page 7 gives "  7", while
  // "Page %PageNo" is written unchanged.
  if (r == "%DateTime") return std::string(report_state().ReportStamp.full());
  if (r == "%PageNo") {
    std::string s;
    put_I(s, report_state().CurrentPage, 3);
    return s;
  }
  return std::string(r);
}

void write_rows(const RPT_REPORT& rpt, const RPT_ROWS& rows) {
  // CROW holds RPT_MAX_ROWS rows, so a larger CountRows must not index past it. A failed write
  // ends the block, and CurrentRow counts just the rows written.
  for (int32_t k = 0; k < std::min(rows.CountRows, RPT_MAX_ROWS); ++k) {
    if (unit_write_line(rpt.UnitReport, placeholder_row(rows.CROW[static_cast<size_t>(k)])) != UnitError::None) {
      break;
    }
    ++report_state().CurrentRow;
  }
}

// Opens a file of the report for writing; the ERROR entry "Datei <path><what>
// kann nicht geöffnet werden!" when it cannot be.
bool open_output(int32_t unit, std::string_view path, std::string_view what) {
  const std::string p(trim_right_blanks(path));
  if (FILE_OPEN_TEXT(unit, p, 3) == FILE_RC_OK) return true;
  FILE_CLOSE(unit);
  LOG_WRITE("Datei " + p + std::string(what) + utf8_to_cp1252(" kann nicht geöffnet werden!"), LOG_KIND_ERROR());
  return false;
}

// The PDF of the report: an old one is removed first, and the PDF counts as
// made when the converter ended with 0 and left the file.
bool make_pdf(const RPT_REPORT& rpt) {
  const std::string pdf(rpt.OutputPdf.view());
  std::error_code ec;
  // Without the removal, a PDF from an earlier run would pass the existence test below. The error
  // code keeps a failed removal from throwing.
  if (const std::optional<std::string> old = resolve_existing_path(pdf)) std::filesystem::remove(*old, ec);
  ProcessOutcome out;
  const int32_t status = RPT_CREATE_PDF(rpt.OutputFile.view(), pdf, rpt.PdfOptions.view(), rpt.PdfSrvPath.view(), &out);
  if (out.kind == ProcessOutcome::Kind::NotStarted) {
    LOG_WRITE("PDF-Konverter " + std::string(trim_right_blanks(rpt.PdfSrvPath.view())) + std::string(RPT_PDF_PROGRAM) +
                  " kann nicht gestartet werden: " + out.reason,
              LOG_KIND_WARNING());
    return false;
  }
  if (status == 0 && !pdf.empty() && resolve_existing_path(pdf)) return true;
  LOG_WRITE("PDF-Report nicht erzeugt (Exit-Status " + std::to_string(status) + "): " + pdf, LOG_KIND_WARNING());
  return false;
}

}  // namespace

void RPT_PAGE_HEADER(const RPT_REPORT& rpt) {
  write_rows(rpt, rpt.Header);
  unit_write_line(rpt.UnitReport, "");
  ++report_state().CurrentRow;
}

void RPT_PAGE_FOOTER(const RPT_REPORT& rpt) {
  ReportState& st = report_state();
  if (st.CurrentRow <= rpt.PageRows) {
    // Both ends are included: with PageRows 72 and CurrentRow 70, three empty rows are written.
    // They do not advance CurrentRow; the footer rows after them do.
    for (int32_t k = st.CurrentRow; k <= rpt.PageRows; ++k) unit_write_line(rpt.UnitReport, "");
  }
  write_rows(rpt, rpt.Footer);
  unit_write_line(rpt.UnitReport, "");
  ++st.CurrentRow;
}

int32_t RPT_GENERATE(int32_t id) {
  RPT_REPORT* rpt = RPT_GET(id);
  if (rpt == nullptr) return 0;
  ReportState& st = report_state();
  if (!open_output(rpt->UnitReport, rpt->OutputFile.view(), " fuer Bericht")) return 0;
  // Without a result file its entries have nowhere to go.
  int32_t unit_result = rpt->UnitResult;
  if (rpt->ReportFile.empty()) {
    unit_result = -1;
    for (int32_t k = 1; k <= rpt->CountItems; ++k) {
      const RPT_ITEM* it = rpt->PTRITEM(k);
      if (it != nullptr && it->IsRptResult) {
        LOG_WRITE("Keine Ergebnisdatei (ReportFile): die Ergebnis-Eintraege der Items entfallen!", LOG_KIND_WARNING());
        break;
      }
    }
  } else if (!open_output(rpt->UnitResult, rpt->ReportFile.view(), " fuer Jasper-Reporting")) {
    // The report file is already open at this point and would otherwise stay connected.
    FILE_CLOSE(rpt->UnitReport);
    return 0;
  }
  RPT_PAGE_HEADER(*rpt);
  CONSOLE_WRITE("Writing Report ...", 18, 1, false, true);
  CONSOLE_WRITE("...", 18, 1, false, false);
  const std::string sep(rpt->ReportSeperator.full());
  for (int32_t j = 1; j <= rpt->CountItems; ++j) {
    CONSOLE_PROGRESS("Item", j, rpt->CountItems, 18, 0, false, false);
    const RPT_ITEM* it = rpt->PTRITEM(j);
    if (it != nullptr && it->Name.full()[0] == '%') {
      // Names starting with '%' are commands and write no item; any other than "%NewPage" is
      // passed over. Setting the row past PageRows triggers the break below, and RPT_PAGE_FOOTER
      // then adds no filler rows.
      if (it->Name.view() == "%NewPage") st.CurrentRow = rpt->PageRows + 1;
    } else if (RPT_ITEM_WRITE(j, rpt->CountItems, rpt->UnitReport, unit_result, rpt->StartCol, rpt->CreateHtml,
                              sep) < 1) {
      FILE_CLOSE(rpt->UnitReport);
      FILE_CLOSE(unit_result);
      return 0;
    }
    // The test runs only between items, so a long item is never split and may run past PageRows.
    // With PageRows 72, row 72 still takes another item and row 73 breaks. After the last item the
    // closing footer ends the page, so no empty page follows.
    if (st.CurrentRow > rpt->PageRows && j < rpt->CountItems) {
      RPT_PAGE_FOOTER(*rpt);
      WRITE_FORMFEED(rpt->UnitReport);
      st.CurrentRow = 0;
      // The page number must rise before the header is written, since the header may show it.
      ++st.CurrentPage;
      RPT_PAGE_HEADER(*rpt);
    }
  }
  RPT_PAGE_FOOTER(*rpt);
  // The converter reads this file by its path, so it must be closed before make_pdf.
  FILE_CLOSE(rpt->UnitReport);
  if (rpt->CreatePdf) {
    CONSOLE_WRITE("...", 18, 1, false, false);
    LOG_WRITE("PDF-Report erzeugen ...");
    if (!make_pdf(*rpt)) {
      FILE_CLOSE(unit_result);
      return 0;
    }
  }
  FILE_CLOSE(unit_result);
  return 1;
}

}  // namespace qx
