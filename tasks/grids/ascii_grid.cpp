/*
 * Reads a raster grid in two passes over the same file. The header pass opens the file, takes
 * keyword and value lines in a fixed order, records how many there were and closes it. The value
 * pass opens it again, skips that many lines and reads one record per row, so a header must have
 * been read before the values. The value readers share scan_rows and differ in where a row lands:
 * a Grid2D, the caller's block or one reused row. Reading failures end in fail_closed, which logs
 * one message, closes the unit and returns false.
 */
#include "tasks/grids/ascii_grid.h"

#include <cmath>
#include <limits>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/unit_lines.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_messages.h"

namespace qx {

// With the texts "Unable to open file {" and "}!", the name "a.asc  " gives "Unable to open file
// {a.asc}!".
std::string GridText::with(std::string_view file) const {
  std::string m(before);
  m.append(trim_right_blanks(file));
  m.append(after);
  return m;
}

// The entries are matched to the fields of GridMessages by position, so a change of the field
// order there must be repeated here.
const GridMessages GRID_MESSAGES_SNGL = {
    {"Error while opening file \"", "\" {TGIS_READ_GRD}!"},
    {"Error while reading header of file \"", "\" {TGIS_READ_GRD}!"},
    {"The header in File \"", "\" does not exactly correspond with previous read headers!"},
    {"Unable to allocate \"", "\" {TGIS_READ_GRD_SNGL}!"},
    {"Unable to open file {", "}!"},
    {"Error while reading grid {", "}!"},
    {"Error while reading grid {", "}! End of file was reached."},
};

// Must stay below GRID_MESSAGES_SNGL, whose entries it copies: objects of one source file are
// initialised in the order of their definition.
const GridMessages GRID_MESSAGES_INT = {
    GRID_MESSAGES_SNGL.header_open,
    GRID_MESSAGES_SNGL.header_read,
    GRID_MESSAGES_SNGL.header_differs,
    {"Unable to allocate \"", "\" {TGIS_READ_GRD_INT}!"},
    GRID_MESSAGES_SNGL.values_open,
    GRID_MESSAGES_SNGL.values_read,
    GRID_MESSAGES_SNGL.values_eof,
};

namespace {

const GridText kGridReadAlloc = {"Unable to allocate \"", "\" {GRID_READ}!"};

// The tolerance of the comparisons: the single-precision constant, widened
// for the corners.
constexpr float kHeaderTolerance = 1e-6f;

// The result is false so that a caller can log, close and leave in one return statement. The close
// also runs when the opening itself failed.
bool fail_closed(int32_t unit, const std::string& message) {
  task_log_error(message);
  FILE_CLOSE(unit);
  return false;
}

// The message with " in line " and the row in eight columns.
bool fail_in_row(int32_t unit, std::string message, int32_t row) {
  // The number is an array row and not a line of the file: with flip, a bad first data line of a
  // 100-row grid is reported as row 100. Failures before the rows pass 0.
  message += " in line ";
  put_I(message, row, 8);
  return fail_closed(unit, message);
}

// The lines of a header READ: the rest of the keyword's line, then the
// unit's further lines.
class HeaderLines final : public LineSource {
 public:
  // `rest` is held as a view, not copied. After it has been given once, lines come from the unit,
  // so a value can be found below a keyword that stands alone on its line.
  HeaderLines(int32_t unit, std::string_view rest) : unit_(unit), rest_(rest) {}
  bool next_line(std::string_view& line) override {
    if (!rest_given_) {
      rest_given_ = true;
      line = rest_;
      return true;
    }
    return unit_.next_line(line);
  }

 private:
  UnitLines unit_;
  std::string_view rest_;
  bool rest_given_ = false;
};

// The comma counts as well, so "ncols,12" gives the keyword "ncols".
bool is_header_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// One header line: the keyword (one word) and its value, as one READ; the
// rest of the line is ignored.
template <class T>
bool header_line(int32_t unit, Text512& keyword, T& value) {
  std::string_view line;
  // Empty lines and lines of blanks and tabs before the keyword are passed over; reaching the end
  // of the file here fails the header line.
  do {
    if (!unit_read_line_view(unit, line)) return false;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  } while (line.empty());
  size_t end = 0;
  while (end < line.size() && !is_header_separator(line[end])) ++end;
  // The keyword is stored as written, without a change of case, and it is not checked against an
  // expected word: the position of the line decides which field its value goes to.
  keyword = line.substr(0, end);
  // The separator after the keyword: blanks with at most one comma.
  std::string_view after = line.substr(end);
  while (!after.empty() && (after.front() == ' ' || after.front() == '\t')) after.remove_prefix(1);
  // For "ncols , 12" the scanner is left with " 12". A second comma would stay in the text it
  // gets.
  if (!after.empty() && after.front() == ',') after.remove_prefix(1);
  HeaderLines rest(unit, after);
  ValueScanner scan(rest);
  scan.next_record();
  return scan.read(value) == EDIT_OK;
}

// The cell size of a reader that wants a whole number.
bool header_cellsize(int32_t unit, Text512& keyword, float& value, bool integer) {
  // In integer mode the number is parsed into an int32_t and converted afterwards, so `value`
  // changes only after a successful read.
  if (!integer) return header_line(unit, keyword, value);
  int32_t n = 0;
  if (!header_line(unit, keyword, n)) return false;
  value = static_cast<float>(n);
  return true;
}

// The value rows of an open grid file after its header lines, row r (from 1,
// in array order, the first data line last when flipped) into `row_of(r)`;
// the failures handed to `fail` (kind and array row). The unit is closed
// when every row was read.
template <class RowOf, class Fail>
bool scan_rows(const GRIDHEADER& header, int32_t unit, int64_t rows, bool flip, const RowOf& row_of, const Fail& fail) {
  std::string_view skipped;
  // The header lines are skipped without being parsed. A file that ends among them is reported as
  // ending at row 1.
  for (int32_t k = 0; k < header.NHEADER; ++k) {
    if (!unit_read_line_view(unit, skipped)) return fail(GridValueFailure::eof, 1);
  }
  // Created after the skipping, so that its first line is the first data line. One scanner serves
  // all rows.
  UnitLines lines(unit);
  ValueScanner scan(lines);
  for (int64_t k = 1; k <= rows; ++k) {
    // With 3 rows and flip, k = 1, 2, 3 gives r = 3, 2, 1.
    const int32_t r = static_cast<int32_t>(flip ? rows - k + 1 : k);
    // row_of(r) is called once per row, right before that row is read. grid_read_value_rows relies
    // on this to hand on the row before it.
    const int32_t rc = scan.read_record(row_of(r));
    // The failure returns do not close the unit here: `fail` has to do it, as the callbacks in
    // this file do through fail_closed.
    if (rc == EDIT_END_OF_INPUT) return fail(GridValueFailure::eof, r);
    if (rc != EDIT_OK) return fail(GridValueFailure::read, r);
  }
  FILE_CLOSE(unit);
  return true;
}

// The reading of the values with the failures handed to `fail` (kind and
// array row; 0 before the rows).
template <class T, class Fail>
bool read_values_with(const GRIDHEADER& header, std::string_view file, int32_t unit, bool allocate, int32_t ncols,
                      int32_t nrows, Grid2D<T>& grid, bool flip, const Fail& fail) {
  const int64_t rows = nrows > 0 ? nrows : 0;
  const int64_t cols = ncols > 0 ? ncols : 0;
  // The product is formed in 64 bits: 100000 x 100000 gives 10000000000 cells, which the test
  // below refuses, while a 32-bit product would overflow first.
  const int64_t cells = rows * cols;
  if (allocate) {
    // The old cells go before anything can fail, so a failure ahead of the new allocation leaves
    // an empty grid and not the values of an earlier file.
    grid.release();
    if (cells > std::numeric_limits<int32_t>::max()) return fail(GridValueFailure::alloc, 0);
  } else if (!grid.allocated() || grid.rows() != rows || grid.cols() != cols) {
    return fail(GridValueFailure::alloc, 0);
  }
  if (FILE_OPEN_TEXT(unit, file, 1) != 1) return fail(GridValueFailure::open, 0);
  // A header that claims more cells than the file can hold: the row that
  // would run out, before the array is sized.
  if (cells > 0 && 2 * cells - 1 > unit_file_size(unit)) {
    const int64_t fit = (unit_file_size(unit) + 1) / 2 / (cols > 0 ? cols : 1);
    return fail(GridValueFailure::eof, static_cast<int32_t>(fit + 1 < rows ? fit + 1 : rows));
  }
  if (allocate && !grid.allocate(static_cast<int32_t>(rows), static_cast<int32_t>(cols))) {
    return fail(GridValueFailure::alloc, 0);
  }
  // Rows are read straight into the grid's block, without a buffer between.
  return scan_rows(header, unit, rows, flip, [&](int32_t r) { return grid.row(r); }, fail);
}

template <class T>
bool read_values_core(const GRIDHEADER& header, std::string_view file, int32_t unit, bool allocate, int32_t ncols,
                      int32_t nrows, Grid2D<T>& grid, const GridReadOptions& options, const GridText& alloc_text,
                      bool alloc_with_row) {
  const GridMessages& m = *options.messages;
  const auto fail = [&](GridValueFailure what, int32_t row) {
    // A given `compose` takes the place of every text below, alloc_text included; closing the unit
    // stays here.
    if (options.compose) return fail_closed(unit, options.compose(what, row));
    switch (what) {
      case GridValueFailure::alloc:
        // grid_read_values asks for the " in line " ending with row 0, GRID_READ for the plain
        // text.
        return alloc_with_row ? fail_in_row(unit, alloc_text.with(file), 0) : fail_closed(unit, alloc_text.with(file));
      case GridValueFailure::open: return fail_in_row(unit, m.values_open.with(file), 0);
      case GridValueFailure::read: return fail_in_row(unit, m.values_read.with(file), row);
      case GridValueFailure::eof: break;
    }
    return fail_closed(unit, m.values_eof.with(file));
  };
  return read_values_with(header, file, unit, allocate, ncols, nrows, grid, options.flip, fail);
}

}  // namespace

// Keywords and the number of header lines are not compared, and the BIGNORECOORD that counts is
// the record's, not that of the header just read.
bool grid_header_agrees(const GRIDHEADER& record, const GRIDHEADER& read, bool dxdy) {
  if (record.NCOLS != read.NCOLS || record.NROWS != read.NROWS) return false;
  // Corners are doubles, so the tolerance has an effect on them. Neighbouring floats from 16
  // upwards lie more than 1e-6 apart, so a cell size of 25 or a no-data value of -9999 must in
  // effect be equal.
  const double corner_tolerance = static_cast<double>(kHeaderTolerance);
  if (!record.BIGNORECOORD) {
    if (std::abs(record.CELLSIZE - read.CELLSIZE) > kHeaderTolerance) return false;
    if (std::abs(record.XLLCORNER - read.XLLCORNER) > corner_tolerance) return false;
    if (std::abs(record.YLLCORNER - read.YLLCORNER) > corner_tolerance) return false;
    if (dxdy && std::abs(record.DY - read.DY) > kHeaderTolerance) return false;
  }
  return std::abs(record.NODATA - read.NODATA) <= kHeaderTolerance;
}

// Everything is read into a copy, so a header that fails halfway leaves the record as it was. Only
// `first` changes the record; a later header is compared and then dropped.
bool grid_read_header(GRIDHEADER& header, std::string_view file, int32_t unit, bool first,
                      const GridReadOptions& options) {
  const GridMessages& m = *options.messages;
  if (FILE_OPEN_TEXT(unit, file, 1) != 1) return fail_closed(unit, m.header_open.with(file));
  // The values as read; the fields a 6-line header does not give keep the
  // record's.
  GRIDHEADER got = header;
  int32_t count = 0;
  const auto bad = [&] { return fail_closed(unit, m.header_read.with(file)); };
  if (!header_line(unit, got.CKEYWORD[0], got.NCOLS)) return bad();
  ++count;
  if (!header_line(unit, got.CKEYWORD[1], got.NROWS)) return bad();
  ++count;
  if (!header_line(unit, got.CKEYWORD[2], got.XLLCORNER)) return bad();
  ++count;
  if (!header_line(unit, got.CKEYWORD[3], got.YLLCORNER)) return bad();
  ++count;
  if (!header_cellsize(unit, got.CKEYWORD[4], got.CELLSIZE, options.integer_cellsize)) return bad();
  ++count;
  // Decided by the fifth keyword, which must be exactly "dx" in lower case. CELLSIZE then holds
  // dx, and one more line is read for dy before the no-data value.
  const bool dxdy = options.dxdy && got.CKEYWORD[4].view() == "dx";
  if (dxdy) {
    got.CKEYWORD[5] = got.CKEYWORD[4];
    if (!header_line(unit, got.CKEYWORD[6], got.DY)) return bad();
    ++count;
    got.BDXDY = true;
  }
  if (!header_line(unit, got.CKEYWORD[7], got.NODATA)) return bad();
  ++count;
  // 6, or 7 with the dy line; the value readers skip this many lines when they open the file
  // again.
  got.NHEADER = count;
  if (first) {
    got.BIGNORECOORD = header.BIGNORECOORD;
    header = got;
  }
  if (!grid_header_agrees(header, got, dxdy)) return fail_closed(unit, m.header_differs.with(file));
  FILE_CLOSE(unit);
  return true;
}

bool grid_read_values(const GRIDHEADER& header, std::string_view file, int32_t unit, bool allocate, int32_t ncols,
                      int32_t nrows, Grid2D<int32_t>& cells, const GridReadOptions& options) {
  return read_values_core(header, file, unit, allocate, ncols, nrows, cells, options, options.messages->values_alloc,
                          true);
}

bool grid_read_values(const GRIDHEADER& header, std::string_view file, int32_t unit, bool allocate, int32_t ncols,
                      int32_t nrows, Grid2D<float>& cells, const GridReadOptions& options) {
  return read_values_core(header, file, unit, allocate, ncols, nrows, cells, options, options.messages->values_alloc,
                          true);
}

bool grid_read_values(const GRIDHEADER& header, std::string_view file, int32_t unit, int32_t ncols,
                      int32_t nrows, std::span<float> cells, const GridReadOptions& options) {
  const GridMessages& m = *options.messages;
  const int64_t rows = nrows > 0 ? nrows : 0;
  const int64_t cols = ncols > 0 ? ncols : 0;
  // The size must match exactly, because rows are cut from the block by position: with 4 columns,
  // row 3 starts at cell 8. It is tested before the file is opened.
  if (static_cast<int64_t>(cells.size()) != rows * cols) return fail_closed(unit, m.values_alloc.with(file));
  if (FILE_OPEN_TEXT(unit, file, 1) != 1) return fail_in_row(unit, m.values_open.with(file), 0);
  if (rows * cols > 0 && 2 * rows * cols - 1 > unit_file_size(unit)) return fail_closed(unit, m.values_eof.with(file));
  const size_t width = static_cast<size_t>(cols);
  return scan_rows(
      header, unit, rows, options.flip,
      [&](int32_t r) { return cells.subspan(static_cast<size_t>(r - 1) * width, width); },
      [&](GridValueFailure what, int32_t) {
        return fail_closed(unit, (what == GridValueFailure::read ? m.values_read : m.values_eof).with(file));
      });
}

// `row` is the same buffer for each row, so `take` must use the values before it returns. When row
// r fails, `take` has already run for rows 1 to r - 1, and the caller's state holds a part of the
// grid. The flip option has no effect here.
bool grid_read_value_rows(const GRIDHEADER& header, std::string_view file, int32_t unit, int32_t ncols,
                          int32_t nrows, std::span<float> row, const std::function<void(int32_t)>& take,
                          const GridReadOptions& options) {
  const GridMessages& m = *options.messages;
  const int64_t rows = nrows > 0 ? nrows : 0;
  const int64_t cols = ncols > 0 ? ncols : 0;
  if (static_cast<int64_t>(row.size()) != cols) return fail_closed(unit, m.values_alloc.with(file));
  if (FILE_OPEN_TEXT(unit, file, 1) != 1) return fail_in_row(unit, m.values_open.with(file), 0);
  if (rows * cols > 0 && 2 * rows * cols - 1 > unit_file_size(unit)) return fail_closed(unit, m.values_eof.with(file));
  // Row r is handed on when row r + 1 is asked for, the last one after the
  // reading: the rows come in file order (no flip).
  const bool ok = scan_rows(
      header, unit, rows, false,
      [&](int32_t r) {
        if (r > 1) take(r - 1);
        return row;
      },
      [&](GridValueFailure what, int32_t) {
        return fail_closed(unit, (what == GridValueFailure::read ? m.values_read : m.values_eof).with(file));
      });
  // No further row is asked for after the last one, so it is handed on here: with 3 rows, take(1)
  // and take(2) run inside the reading and take(3) follows. A failed read skips it.
  if (ok && rows > 0) take(static_cast<int32_t>(rows));
  return ok;
}

std::unique_ptr<GRIDHEADER> GRIDHEADER_CREATE() {
  // The nothrow form turns a lack of memory into a null pointer, which GRID_READ tests.
  std::unique_ptr<GRIDHEADER> header(new (std::nothrow) GRIDHEADER());
  if (!header) task_log_error("Unable to allocate GRIDHEADER {Create}!");
  return header;
}

void GRIDHEADER_RESET(GRIDHEADER& header) {
  header.XLLCORNER = 0.0;
  header.YLLCORNER = 0.0;
  header.CELLSIZE = 0.0f;
  header.NCOLS = 0;
  header.NROWS = 0;
  header.NHEADER = 0;
  header.NODATA = -99999.0f;
  header.BIGNORECOORD = false;
  for (size_t k : {0u, 1u, 2u, 3u, 4u, 7u}) header.CKEYWORD[k].clear();
}

bool TGIS_READ_GRD(GRIDHEADER& header, std::string_view file, int32_t unit, bool first) {
  return grid_read_header(header, file, unit, first, GridReadOptions{});
}

bool TGIS_READ_GRD_INT(const GRIDHEADER& header, std::string_view file, int32_t unit, bool allocate,
                       int32_t ncols, int32_t nrows, Grid2D<int32_t>& grid, bool flip) {
  GridReadOptions o;
  o.messages = &GRID_MESSAGES_INT;
  o.flip = flip;
  return grid_read_values(header, file, unit, allocate, ncols, nrows, grid, o);
}

bool TGIS_READ_GRD_SNGL(const GRIDHEADER& header, std::string_view file, int32_t unit, bool allocate,
                        int32_t ncols, int32_t nrows, Grid2D<float>& grid, bool flip) {
  GridReadOptions o;
  o.flip = flip;
  return grid_read_values(header, file, unit, allocate, ncols, nrows, grid, o);
}

// A given raster_type is stored in the grid and so also holds for later calls without one. A
// header is created only if the grid has none.
bool GRID_READ(GRID& grid, std::string_view file, int32_t unit, std::optional<int32_t> raster_type, bool flip) {
  if (raster_type) grid.RasterType = *raster_type;
  if (!grid.HEADER) grid.HEADER = GRIDHEADER_CREATE();
  if (!grid.HEADER) return false;
  if (!TGIS_READ_GRD(*grid.HEADER, file, unit, true)) {
    FILE_CLOSE(unit);
    return false;
  }
  // Released once the header has been read, and both of them, so that a change of type does not
  // leave the other array behind. After a header failure the old cells are still there.
  grid.R4CELL.release();
  grid.I4CELL.release();
  const GRIDHEADER& h = *grid.HEADER;
  GridReadOptions o;
  o.flip = flip;
  if (grid.RasterType == 1) {
    return read_values_core(h, file, unit, true, h.NCOLS, h.NROWS, grid.R4CELL, o, kGridReadAlloc, false);
  }
  if (grid.RasterType == 0) {
    return read_values_core(h, file, unit, true, h.NCOLS, h.NROWS, grid.I4CELL, o, kGridReadAlloc, false);
  }
  // Reached for a type other than 0 and 1, after the header has been replaced and the cells
  // released.
  task_log_error("Type of grid not specified in grid \"" + std::string(trim_right_blanks(file)));
  return false;
}

}  // namespace qx
