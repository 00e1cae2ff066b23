// The results of a HYOJAHRBUCH run: the report "<name>_Report.txt" beside the
// output file and the matrix result file, both with one line per day count.
#pragma once

namespace qx {

struct THYOBUCH;

// True when both files are written completely; the report is written first
// and stays when the matrix file fails.
bool THYOBUCH_PROCESS_WRITE(THYOBUCH& job);

}  // namespace qx
