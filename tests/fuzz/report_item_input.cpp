// One report of fixed items on an input file of whatever bytes: the search,
// the value columns, the factor, the cells by delimiter and by position, in a
// text and an HTML report with their result files.
#include "fuzz_support.h"
#include "postproc/report_server/report_server.h"

namespace {

// The item sections, shared by the text and the HTML report; "@IN@" is the
// input file.
constexpr std::string_view k_items =
    "[ITEMLIST]\nStart=\nQmax\nStation\n%NewPage\nLevels\nCells\nOne\nQmax\n\n"
    "[Qmax]\nInputFile=@IN@\nSearchString=Qmax\nIsValue=TRUE\nValuePosLeft=5\nValueLength=12\nLabel=Q:\n"
    "Factor=1000\nLenOut=12\nDecimalOut=2\nIsRptResult=1\nEmptyRowsAbove=2\n\n"
    "[Station]\nInputFile=@IN@\nSearchString=a\nRowsBelowSearchString=3\nValueRows=5\nIsValue=TRUE\n"
    "ValuePosLeft=2\nValueLength=600\nIsRptResult=1\n\n"
    "[Levels]\nInputFile=@IN@\nSearchString=Levels\nRowsBelowSearchString=1\nValueRows=9\nIsValue=TRUE\n"
    "ValuePosLeft=1\nValueLength=512\nHTMLCreateTable=TRUE\nHTMLTableHeader=<table>\nHTMLTableFooter=</table>\n"
    "HTMLStart=<td>\nHTMLEnd=</td>\nDelimiter=;\nIsRptResult=TRUE\nRptNumber=95\nTableRows=9\nLabel=L\n\n"
    "[Cells]\nInputFile=@IN@\nSearchString=\nValueRows=4\nIsValue=TRUE\nValuePosLeft=1\nValueLength=80\n"
    "HTMLCreateTable=TRUE\nItemPosLeft=1|5||500\nItemLength=4|\nFactor=0.5\nIsRptResult=1\n\n"
    "[One]\nInputFile=@IN@\nSearchString=1\nIsValue=TRUE\nValuePosLeft=1\nValueLength=40\nHTMLCreateTable=1\n"
    "ItemPosLeft=3\nItemLength=9999\nDelimiter=TAB\n\n";

void replace_all(std::string& t, std::string_view what, const std::string& with) {
  for (size_t p = t.find(what); p != std::string::npos; p = t.find(what, p + with.size())) {
    t.replace(p, what.size(), with);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  const std::string dir = fuzz::folder();
  const std::string in = fuzz::write_file("in.txt", fuzz::as_text(data, size));
  for (const char* form : {"text", "html"}) {
    std::string t = "[SETTINGS]\nOutputFile=" + dir + form + ".out\nReportFile=" + dir + form +
                    ".res\nPageRows=6\nIsHeader=1\nIsFooter=1\nStartCol=3\n";
    if (std::string_view(form) == "html") t += "CreateHtml=1\n";
    t += "[HEADER]\nCountRows=1\nStart=\n%PageNo\n[HTMLHEADER]\nCountRows=1\nStart=\n<html>\n"
         "[FOOTER]\nCountRows=1\nStart=\n%DateTime\n[HTMLFOOTER]\nCountRows=1\nStart=\n</html>\n";
    t += k_items;
    replace_all(t, "@IN@", in);
    const std::string ini = fuzz::write_file(std::string(form) + ".ini", t);
    REPORT_SERVER_LINE("-tpl " + ini + " -nomsg");
  }
  fuzz::finish();
  return 0;
}
