// The report server, step 4 of the post-processing: for every report line of
// section [REPORT] of the post-processing file ("-tpl <report-input file>",
// optionally "-nomsg") it reads the report-input file, generates the report
// and releases it again, each report with its own log <dir><name>.log beside
// its report-input file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// Runs the reports of the post-processing file `path`, read on `unit`; the
// number of reports generated. The log that was open before is open again
// afterwards, its entries going on where they stood.
int32_t REPORT_SERVER(int32_t unit, std::string_view path);
// The files the reports of the post-processing file `path` write: each
// report's log and the output, result and PDF files its settings name.
std::vector<std::string> REPORT_OUTPUTS(int32_t unit, std::string_view path);
// One report for one report line; 1 when it was generated, else 0.
int32_t REPORT_SERVER_LINE(std::string_view line);
// "1.0".
std::string_view RPT_VERSION();
// Takes the report's stamp and opens its log <directory><name>.log on unit 9
// with the title "Report-Server 1.0"; false when the log cannot be opened.
bool RPT_LOG_START(std::string_view directory, std::string_view name);

}  // namespace qx
