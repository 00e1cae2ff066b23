// The PDF of an HTML report, made by the outside converter htmldoc: started
// with an argument vector (the words of the report's PDF options, the PDF
// path, the HTML path), never through a shell.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/process.h"

namespace qx {

// The converter's program file name, appended to the report's converter folder.
inline constexpr std::string_view RPT_PDF_PROGRAM = "htmldoc";

// The words of the PDF options: split at blanks, a part in double quotes
// one word (or part of one) without its quotes.
std::vector<std::string> rpt_pdf_words(std::string_view options);

// Runs the converter on `output_file` into `output_pdf` and waits for it;
// logs "Creating PDF Report ..." and the command line. `outcome` (when given)
// receives how the converter ended. The result is its exit status, -1 when
// it did not start or did not exit.
int32_t RPT_CREATE_PDF(std::string_view output_file, std::string_view output_pdf, std::string_view pdf_options,
                       std::string_view pdf_srv_path, ProcessOutcome* outcome = nullptr);

}  // namespace qx
