// The report server's objects: the report of one report-input file and its
// items, kept in two containers of module scope (M_RPT with its identifier
// table M_IIDRPT, M_ITEM with M_IIDITEM), the page counters of the report
// being generated and the working state of the report-input reader.
//
// Only one report-input file is held at a time: reading a report-input file
// builds both containers afresh, the end of the report releases them.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "core/object_container.h"

namespace qx {

// At most this many header or footer rows are kept (an HTML report; a text
// report keeps 3).
inline constexpr int32_t RPT_MAX_ROWS = 100;
inline constexpr int32_t RPT_MAX_TEXT_ROWS = 3;

// The units of one report: its log, its report-input file, its report file
// and its result file; item k reads its input on RPT_UNIT_RESULT + k.
inline constexpr int32_t RPT_UNIT_LOG = 9;
inline constexpr int32_t RPT_UNIT_INPUT = 10;
inline constexpr int32_t RPT_UNIT_REPORT = 11;
inline constexpr int32_t RPT_UNIT_RESULT = 12;

// A block of header or footer rows.
struct RPT_ROWS {
  int32_t CountRows = 0;  // rows in use; below 1: none
  std::array<Text512, RPT_MAX_ROWS> CROW;
};

// One item of a report.
struct RPT_ITEM {
  float Factor = 1.0f;
  int32_t Id = 0;
  int32_t RelativeCol = 0;
  int32_t RowsBelowSearchString = 0;
  int32_t ValuePosLeft = 0;
  int32_t ValueLength = 0;
  int32_t ValueRows = 0;
  int32_t EmptyRowsAbove = 0;
  int32_t EmptyRowsBelow = 0;
  int32_t UnitInput = 0;
  int32_t Blank = 1;
  int32_t LenOut = 0;
  int32_t DecimalOut = 0;
  int32_t TableRows = 0;
  int32_t RptNumber = 0;
  bool IsValue = false;
  bool AdjustLeft = true;
  bool HTMLCreateTable = false;
  bool IsRptResult = false;
  Text512 Name;
  Text512 InputFile;
  Text512 Label;
  Text512 SearchString;
  Text512 HTMLStart;
  Text512 HTMLEnd;
  Text512 HTMLTableHeader;
  Text512 HTMLTableFooter;
  Text512 ItemPosLeft;
  Text512 ItemLength;
  Text512 Delimiter;
  Text512 Value;
};

// The view of a report on the item table: item k (from 1) of the table,
// nullptr outside the view or for a slot without an item. It owns nothing.
struct RPT_ITEM_VIEW {
  ObjectContainer<RPT_ITEM>* table = nullptr;
  int32_t size = 0;
  RPT_ITEM* operator()(int32_t k) const {
    return table == nullptr || k < 1 || k > size ? nullptr : table->GET(k);
  }
};

// The report of one report-input file.
struct RPT_REPORT {
  RPT_ITEM_VIEW PTRITEM;
  RPT_ROWS Header;
  RPT_ROWS Footer;
  int32_t Id = 0;
  int32_t CountItems = 0;
  int32_t StartCol = 0;
  int32_t PageRows = 72;
  int32_t UnitReport = RPT_UNIT_REPORT;
  int32_t UnitResult = RPT_UNIT_RESULT;
  bool IsHeader = false;
  bool IsFooter = false;
  bool CreateHtml = false;
  bool CreatePdf = false;
  bool CreateReportResult = false;
  Text512 OutputFile;
  Text512 OutputPdf;
  Text512 PdfOptions;
  Text512 PdfSrvPath;
  Text512 ReportFile;
  FixedText<1> ReportSeperator{"|"};
};

// The module state of the report server.
struct ReportState {
  ObjectContainer<RPT_REPORT> M_RPT;   // with its identifier table M_IIDRPT
  ObjectContainer<RPT_ITEM> M_ITEM;    // with its identifier table M_IIDITEM
  int32_t CurrentPage = 0;             // page of the report file being written
  int32_t CurrentRow = 0;              // rows written on that page
  FixedText<19> ReportStamp;           // DD.MM.YYYY hh:mm:ss of the report's start
  Text512 input_path;                  // the report-input file being read, for warnings
  // A container asked for more slots than this counts as one whose
  // allocation failed (as one beyond the memory would).
  int32_t allocation_limit = OBJECT_CONTAINER_MAX;
};

ReportState& report_state();
void report_server_reset();

// Builds the report container for n reports (an old one is released
// first); 0 when the tables cannot be allocated.
int32_t RPT_INI(int32_t n);
// A report in the first free slot: its identifier, 0 when none is free.
int32_t RPT_CREATE();
// The report of identifier 1..count, nullptr for any other.
RPT_REPORT* RPT_GET(int32_t id);
// Lets the report view the whole item table; the number of slots viewed,
// 0 for an identifier outside 1..count.
int32_t RPT_SETITEMS(int32_t id, ObjectContainer<RPT_ITEM>& table);
int32_t RPT_ITEM_INI(int32_t n);
// An item named `name` in the first free slot: its index, 0 when none is free.
int32_t RPT_ITEM_CREATE(std::string_view name);
RPT_ITEM* RPT_ITEM_GET(int32_t index);
// The first of items 1..n whose name (without trailing blanks) is `name`;
// 0 when none is.
int32_t RPT_ITEM_FIND(int32_t n, std::string_view name);
// 1 for a report identifier within the container, else 0; the items of the
// report are checked too, without effect on the result.
int32_t RPT_CHECK(int32_t id);
int32_t RPT_ITEM_CHECK(int32_t index);
// Page 1, row 0, and item k of the report reads its input on UnitResult + k.
int32_t RPT_START(int32_t id);
int32_t RPT_ITEM_START(int32_t index);
// Closes the report file, releases both containers and closes the log;
// nothing for an identifier outside the container.
void RPT_END(int32_t id);
void RPT_FREE();
void RPT_ITEM_FREE();

}  // namespace qx
