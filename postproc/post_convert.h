// Conversion of result series (step 2 of the post-processing list): the call
// with counter k converts the element of section ZRE_CONVERTk of the
// post-processing file into a file of a foreign format, through the export
// writer of the step operations. Keys of a section: Quelix_Kng (element key
// "_" state code), Quelix_Descript, Outputfile, ExportKng (a format word) or
// ExportType (a format code), Factor (default 1.0) and HeaderLines (0 to
// 100, the lines that follow the key in the file).
//
// The columns of the sections still to come are read from the result file
// in one pass at the first call that needs them and kept until the last
// element is converted, a call fails or a new post-processing begins.
#pragma once
#include <cstdint>

namespace qx {

// Converts element `counter`: the counter on success; 0 for a counter
// outside 1 to Count, a result file without values or no work memory; -101
// when the post-processing file or the output file cannot be opened; -125
// for a required key missing or empty, no format code, HeaderLines outside
// 0 to 100 or beyond the end of the file, or a series that cannot be read;
// -124 when the export writer fails or is missing. The run state is 0 after
// every call but the one that converts element Count, after which it is 1.
int32_t POST_ZRE_CONVERT(int32_t counter, int32_t& run_state);

// Releases the columns kept for the calls still to come.
void post_convert_release();

}  // namespace qx
