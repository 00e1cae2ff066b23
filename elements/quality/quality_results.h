// The water-quality result series: per substance the description
// <System>.<code>.WELINFO and the series <System>.<code>.WEL (.WBL binary),
// one column per element with result output and quality key the run
// selects; the substance of substance s on unit base + s for the whole run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "network/result_output_hooks.h"
#include "timeseries/date_value.h"

namespace qx {

// One column: the element, the first of its records in the block of all
// records, and the key of its value.
struct QualColumn {
  int32_t element = 0;   // position in the flow network
  uint32_t first = 0;    // the element's records start here, one per substance computed
  int32_t key = 0;       // QualKey
  uint32_t offset = 0;   // the key's value: its byte offset in a record
};

struct QualityResultsState {
  // The column plan, the same for every substance that has records.
  std::vector<QualColumn> columns;
  // Per column the byte offset of its value from the start of the record
  // block for the first substance computed; a substance at place a of an
  // element's records adds a records. Empty when the block is too large
  // for 32-bit offsets: the columns are then taken one by one.
  std::vector<uint32_t> bytes;
  std::vector<float> staged;  // a substance's values of one step before they are checked
};

QualityResultsState& quality_results_state();
void quality_results_reset();

// Sets up the files of every substance with columns: true also when there
// is nothing to write and when the files of an earlier pre-run are open
// already; false after message 8005 or 8002.
bool QUAL_OUTPUT(const SubmodelOutputArgs& args);
// The current values of every column of every substance with files to its
// result object; always true.
bool QUAL_OUTVALUES(DATE_VALUE date, std::string_view date_text, int32_t n);
// Closes the result file of every substance that has one.
void QUAL_RESET();

// Fills the quality row of the further result outputs.
void register_quality_results(ResultOutputHooks& hooks);

}  // namespace qx
