// The merge task module: the job type MERGE, which gathers the values of all
// task inputs (cells, rows, columns or whole matrices of matrix result files,
// or whole binary series) into one matrix result file or into binary series.
// The module owns the container of job objects, the two file units every run
// sets from the job's slot, the per-run tables of the inputs and the arrays
// the matrix reader fills and the writers read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "postproc/task_server/job_types.h"

namespace qx {

struct MergeJob {
  int32_t slot = 0;  // object number; base of the file units
  int32_t id = 0;
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t CountRow = 0;
  int32_t CountCol = 0;
  int32_t RowHeader = 0;
  int32_t ColHeader = 0;
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t lenout_var = 0;
  int32_t decimalout_var = 0;
  int32_t delimiter_var = 0;
  int32_t row_var = 0;
  int32_t col_var = 0;
  int32_t inputformat_var = 0;
  int32_t outputformat_var = 0;
  Text512 section;
  Text512 Key;
  Text512 Input;  // the Input as written when it is no reference
  Text512 Output;
  Text512 LenOut;
  Text512 DecimalOut;
  Text512 Delimiter;
  Text512 RowHeaderType;
  Text512 ColHeaderType;
  Text512 MatrixValueType;
  Text512 MatrixKey;
  Text512 Version;
  Text512 InputFormat;
  Text512 OutputFormat;
  Text512 MatrixDelimiter;
  Text512 name;  // set by TMERG_SETNAME
};


// A matrix of cells, indexed from 1 by row and column.
template <class T>
struct MergeMatrix {
  std::vector<T> cells;
  int32_t rows = 0;
  int32_t cols = 0;
  bool allocated = false;
  void allocate(int32_t r, int32_t c, const T& preset) {
    rows = r > 0 ? r : 0;
    cols = c > 0 ? c : 0;
    cells.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), preset);
    allocated = true;
  }
  void release() { *this = MergeMatrix{}; }
  T& at(int32_t r, int32_t c) { return cells[static_cast<size_t>(r - 1) * cols + static_cast<size_t>(c - 1)]; }
};

// The module's state; the job type keeps its container in its job file.
struct MergeModuleState {
  int32_t output_unit = 0;
  int32_t other_unit = 0;
  int32_t value_count = 0;   // values of the current binary input
  int32_t line_counter = 0;  // the writers' line counter
  int32_t counters[2] = {0, 0};
  bool M_LMATRIXINIT = false;
  // per-run tables, by input counter k (index k-1)
  std::vector<int32_t> M_I4ALLOC;
  std::vector<std::string> M_CALLOC;
  bool alloc_made = false;
  // header arrays (index r-1 / m-1) and matrices of the matrix inputs
  std::vector<int32_t> M_I4HEADROW;
  std::vector<float> M_R4HEADROW;
  std::vector<std::string> M_CHEADROW;
  std::vector<int32_t> M_I4HEADCOL;
  std::vector<float> M_R4HEADCOL;
  std::vector<std::string> M_CHEADCOL;  // also the keys of binary inputs
  MergeMatrix<int32_t> M_I4ERGXY2D;
  MergeMatrix<float> M_R4ERGXY2D;  // also values by step and input of binary inputs
  MergeMatrix<std::string> M_CERGXY2D;
  // binary-series arrays
  std::vector<double> M_R8ALLOC;
  std::vector<float> M_R4ALLOC;
  std::vector<std::string> M_CDATE;
  int32_t capacity = 0;
  // the type words of the run's first matrix input
  std::string first_types;
  // the items of the line the matrix reader is splitting (views into it)
  std::vector<std::string_view> items;
};

MergeModuleState& merge_state();
// The module's state as at process start (merge_reset() also empties the
// job type's container).
void merge_state_reset();

// "1.0" into the text, 1.0 as the result.
float TMERG_VERSION(std::string& text);
// Closes the module's units and sets its counters and flags to 0.
void TMERG_TERMINATE();
// Counters and flags to 0, no unit closed.
void TMERG_RESET();


// --- Helpers shared by the module's files ------------------------------------
// The entry " ---" followed by the text.
void merge_progress(std::string_view text);
void merge_error(std::string_view text);
void merge_warning(std::string_view text);
// The integer without blanks.
std::string merge_int(int64_t n);
// The integer right-aligned in five columns.
std::string merge_i5(int64_t n);
// The text without trailing blanks, then the piece (message assembly).
std::string merge_join(std::string_view a, std::string_view b);

}  // namespace qx
