// The ASCII raster grid of the grid and GIS job types: a positional header of
// six lines (seven when the fifth keyword is "dx": dx, dy) and then the cell
// values row by row from the northern edge, each row one READ of ncols values
// that may run over lines. The header record, the cell arrays, the readers
// and the header comparison; the job readers that differ (an integer cell
// size, messages of their own) call the same core with their options.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/platform/memory.h"

namespace qx {

struct GRIDHEADER {
  double XLLCORNER = 0.0;
  double YLLCORNER = 0.0;
  float NODATA = -9999.0f;
  float CELLSIZE = 0.0f;  // or dx in the dx/dy form
  float DY = 0.0f;        // the dy of the dx/dy form; a 6-line header leaves it
  int32_t NCOLS = 0;
  int32_t NROWS = 0;
  int32_t NHEADER = 0;        // header lines of the file read: 6 or 7
  bool BIGNORECOORD = false;  // the comparison passes over cell size, corners and dy
  bool BDXDY = false;         // the header was read in the dx/dy form
  // The keywords as read: 1 columns, 2 rows, 3 x, 4 y, 5 cell size or "dx",
  // 6 "dx" again and 7 dy (dx/dy form only), 8 no-data value.
  std::array<Text512, 8> CKEYWORD{};
};

// A two-dimensional cell array (nrows, ncols) indexed from 1, row by row in
// one block: a row is contiguous, so a row is read in one go.
template <class T>
class Grid2D {
 public:
  bool allocated() const { return allocated_; }
  int32_t rows() const { return rows_; }
  int32_t cols() const { return cols_; }
  // (nrows, ncols), negative extents counting as 0, every cell 0; false (and
  // nothing allocated) when there is no room.
  bool allocate(int32_t nrows, int32_t ncols) {
    release();
    const int64_t r = nrows > 0 ? nrows : 0;
    const int64_t c = ncols > 0 ? ncols : 0;
    try {
      // A grid's block on large pages, as the stacks of grids below: it is
      // faulted in a few steps rather than page by page.
      const auto n = static_cast<size_t>(r * c);
      cells_.reserve(n);
      memory_advise_large_pages(cells_.data(), n * sizeof(T));
      cells_.assign(n, T{});
    } catch (const std::bad_alloc&) {
      release();
      return false;
    }
    rows_ = static_cast<int32_t>(r);
    cols_ = static_cast<int32_t>(c);
    allocated_ = true;
    return true;
  }
  void release() {
    std::vector<T>().swap(cells_);
    rows_ = cols_ = 0;
    allocated_ = false;
  }
  T& operator()(int32_t r, int32_t c) { return cells_[index(r, c)]; }
  const T& operator()(int32_t r, int32_t c) const { return cells_[index(r, c)]; }
  std::span<T> row(int32_t r) {
    return std::span<T>(cells_).subspan(static_cast<size_t>(r - 1) * static_cast<size_t>(cols_),
                                        static_cast<size_t>(cols_));
  }
  std::span<T> cells() { return cells_; }
  std::span<const T> cells() const { return cells_; }

 private:
  size_t index(int32_t r, int32_t c) const {
    return static_cast<size_t>(r - 1) * static_cast<size_t>(cols_) + static_cast<size_t>(c - 1);
  }
  std::vector<T> cells_;
  int32_t rows_ = 0;
  int32_t cols_ = 0;
  bool allocated_ = false;
};

// A header with its cells: at most one of the arrays is allocated after
// GRID_READ, the one of RasterType (0 integer, 1 real).
struct GRID {
  std::unique_ptr<GRIDHEADER> HEADER;
  Grid2D<float> R4CELL;
  Grid2D<int32_t> I4CELL;
  int32_t RasterType = 0;
};

// --- The reading core and its options --------------------------------------

// The texts of one reader: each message is the text before the file name,
// the name without trailing blanks and the text after it.
struct GridText {
  std::string_view before;
  std::string_view after;
  std::string with(std::string_view file) const;
};

struct GridMessages {
  GridText header_open;      // the file cannot be opened for its header
  GridText header_read;      // a header line does not read
  GridText header_differs;   // the header differs from the record
  GridText values_alloc;     // the cell array cannot be had (" in line " and 0 follow)
  GridText values_open;      // the file cannot be opened for its values (" in line " and 0 follow)
  GridText values_read;      // a value does not read (" in line " and the row follow)
  GridText values_eof;       // the file ends before the last row
};

// The messages of the module's readers: the header reader, the integer and
// the real value reader.
extern const GridMessages GRID_MESSAGES_INT;
extern const GridMessages GRID_MESSAGES_SNGL;

// The failures of a value reader, for a reader that words them itself.
enum class GridValueFailure : uint8_t { alloc, open, read, eof };

struct GridReadOptions {
  const GridMessages* messages = &GRID_MESSAGES_SNGL;
  bool dxdy = true;               // a fifth keyword "dx" gives the 7-line form
  bool integer_cellsize = false;  // the cell size must read as an integer
  bool flip = false;              // the first data line goes to array row nrows
  // Given, the whole text of a value reader's failure at the array row (0
  // before the rows), in place of the messages' texts.
  std::function<std::string(GridValueFailure, int32_t)> compose;
};

// The header of the file into the record (first) or compared with it.
bool grid_read_header(GRIDHEADER& header, std::string_view file, int32_t unit, bool first,
                      const GridReadOptions& options);
// The cell values of the file after `header.NHEADER` lines into the array;
// with `allocate` the array is first made (nrows, ncols), else it must have
// that shape.
bool grid_read_values(const GRIDHEADER& header, std::string_view file, int32_t unit, bool allocate,
                      int32_t ncols, int32_t nrows, Grid2D<int32_t>& cells, const GridReadOptions& options);
bool grid_read_values(const GRIDHEADER& header, std::string_view file, int32_t unit, bool allocate,
                      int32_t ncols, int32_t nrows, Grid2D<float>& cells, const GridReadOptions& options);

// The cell values of the file into the caller's nrows x ncols cells, row
// by row (row 1 the first data line, or the last with `flip`); a value that
// does not read is reported with the values_read text alone.
bool grid_read_values(const GRIDHEADER& header, std::string_view file, int32_t unit, int32_t ncols,
                      int32_t nrows, std::span<float> cells, const GridReadOptions& options);
// The same reading through one row of ncols values: each row r (1 the
// first data line) is read into `row` and then handed to `take(r)`, so
// that a caller folds a grid into its own state without holding the grid.
bool grid_read_value_rows(const GRIDHEADER& header, std::string_view file, int32_t unit, int32_t ncols,
                          int32_t nrows, std::span<float> row, const std::function<void(int32_t)>& take,
                          const GridReadOptions& options);

// Whether the header `read` (just read from a file, in the dx/dy form when
// `dxdy`) agrees with the record: equal extents; unless the record ignores
// coordinates, cell size, corners (and dy) within 1e-6; the no-data value
// within 1e-6 always.
bool grid_header_agrees(const GRIDHEADER& record, const GRIDHEADER& read, bool dxdy);

// --- The module's operations -------------------------------------------------

// A new header: numbers 0, NODATA -9999.0, keywords blank; nullptr after
// "Unable to allocate GRIDHEADER {Create}!".
std::unique_ptr<GRIDHEADER> GRIDHEADER_CREATE();
// Corners, cell size, extents and header lines 0, NODATA -99999.0,
// BIGNORECOORD false, keywords 1 to 5 and 8 blank; DY, BDXDY and keywords 6
// and 7 stay.
void GRIDHEADER_RESET(GRIDHEADER& header);

bool TGIS_READ_GRD(GRIDHEADER& header, std::string_view file, int32_t unit, bool first);
bool TGIS_READ_GRD_INT(const GRIDHEADER& header, std::string_view file, int32_t unit, bool allocate,
                       int32_t ncols, int32_t nrows, Grid2D<int32_t>& grid, bool flip = false);
bool TGIS_READ_GRD_SNGL(const GRIDHEADER& header, std::string_view file, int32_t unit, bool allocate,
                        int32_t ncols, int32_t nrows, Grid2D<float>& grid, bool flip = false);
bool GRID_READ(GRID& grid, std::string_view file, int32_t unit, std::optional<int32_t> raster_type = std::nullopt,
               bool flip = false);

// Releases every allocated array of the module's shared arrays.
void TGIS_FREE_GRIDS();

}  // namespace qx
