// The matrix result file of a MERGE job: its header block, and the lines of
// every input by the job's Row and Col.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "tasks/merge/merge_module.h"

namespace qx {

// The header block for n inputs; with matrix_only only the [MATRIX] line and Start.
bool TMERG_PROCESS_WRITEHEADER(MergeJob& job, int32_t n, int32_t unit, bool matrix_only = false);
// Input i (counter k) by InputFormat.
bool TMERG_PROCESS_WRITEINPUT(MergeJob& job, int32_t i, int32_t k, int32_t unit, int32_t first, int32_t last);
bool TMERG_PROCESS_WRITETABLE(MergeJob& job, int32_t i, int32_t k, int32_t unit, int32_t first, int32_t last);
bool TMERG_PROCESS_WRITEMATRIX(MergeJob& job, int32_t i, int32_t k, int32_t unit);
// A blank, then the four pieces (each trimmed) joined by the separator.
void TMERG_JOINLINE(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                    std::string_view separator, std::string& line);
// As TMERG_JOINLINE with the second and third piece cut to length (when >= 1).
void TMERG_JOINLINE_CUT(std::string_view a, std::string_view crow, std::string_view ccol, std::string_view cmatrix,
                        std::string_view separator, int32_t length, std::string& line);
// A header block of its own and one line per time step of the binary inputs.
bool TMERG_PROCESS_WRITEDATEMATRIX(MergeJob& job, int32_t unit);

// Width and decimals from LenOut and DecimalOut: false (after the ERROR) when
// LenOut is no integer 1..512 or DecimalOut none below it.
bool merge_formats(const MergeJob& job, int& w, int& p);

}  // namespace qx
