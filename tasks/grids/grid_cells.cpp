#include "tasks/grids/grid_cells.h"

#include <new>

#include "postproc/task_server/task_messages.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

template <class T>
std::unique_ptr<T> make_cell(std::string_view message) {
  std::unique_ptr<T> cell(new (std::nothrow) T());
  if (!cell) task_log_error(message);
  return cell;
}

template <class Cell>
bool make_list(int32_t n, CellList<Cell>& list, std::string_view list_message, bool with_cells,
               std::unique_ptr<Cell> (*create)()) {
  CellList<Cell>().swap(list);
  try {
    list.resize(static_cast<size_t>(n > 0 ? n : 0));
  } catch (const std::bad_alloc&) {
    task_log_error(list_message);
    return false;
  }
  if (with_cells) {
    for (auto& cell : list) cell = create();
  }
  return true;
}

}  // namespace

std::unique_ptr<GRID> GRID_CREATE(std::optional<int32_t> raster_type) {
  std::unique_ptr<GRID> grid(new (std::nothrow) GRID());
  if (!grid) {
    task_log_error("Unable to allocate GRID {GRID-Create}!");
    return nullptr;
  }
  grid->HEADER = GRIDHEADER_CREATE();
  if (!grid->HEADER) {
    task_log_error("Unable to allocate GRIDHEADER {GRID-Create}!");
    return grid;
  }
  grid->RasterType = raster_type.value_or(0);
  return grid;
}

void GRID_DELETE(GRID& grid) {
  grid.R4CELL.release();
  grid.I4CELL.release();
  grid.HEADER.reset();
}

std::unique_ptr<XYF_CELL> XYF_CELL_CREATE(int32_t kind, int32_t n) {
  std::unique_ptr<XYF_CELL> cell = make_cell<XYF_CELL>("Unable to allocate XYF Cell {Create}!");
  if (!cell) return nullptr;
  const size_t count = static_cast<size_t>(n > 0 ? n : 0);
  try {
    if (kind == 1) {
      cell->R4VALUE.assign(count, 0.0f);
    } else if (kind == 0) {
      cell->I4VALUE.assign(count, 0);
    } else {
      task_log_error("Unable to allocate XYF Cell Values {Create}!");
      return cell;
    }
    cell->BISNODATA.assign(count, false);
  } catch (const std::bad_alloc&) {
    task_log_error("Unable to allocate XYF Cell Values {Create}!");
  }
  return cell;
}

std::unique_ptr<XY_CELL> XY_CELL_CREATE() { return make_cell<XY_CELL>("Unable to allocate XY Cell {Create}!"); }
std::unique_ptr<STRING_CELL> STRING_CELL_CREATE() {
  return make_cell<STRING_CELL>("Unable to allocate String-Array {Create}!");
}
std::unique_ptr<DATE_CELL> DATE_CELL_CREATE() {
  return make_cell<DATE_CELL>("Unable to allocate Date-Array {Create}!");
}

std::unique_ptr<DATE_FILE_CELL> DATE_FILE_CELL_CREATE(std::string_view date_text, std::string_view file) {
  std::unique_ptr<DATE_FILE_CELL> cell = make_cell<DATE_FILE_CELL>("Unable to allocate DATE-FILE-Array {Create}!");
  if (!cell) return nullptr;
  const std::string_view name = trim_right_blanks(file);
  cell->CFILE = name;
  cell->LENGTH = static_cast<int32_t>(cell->CFILE.len());
  cell->DATE_TEXT = date_text;
  // The ISO text as 20 characters, blank-padded, for the converter.
  FixedText<20> iso(date_text);
  cell->DATE = DATE_TEXT2R8(DATE_ISO2INTERN(iso.full()).view());
  return cell;
}

bool XY_ALLOCATE(int32_t n, CellList<XY_CELL>& list) {
  return make_list(n, list, "Unable to allocate XY points {XY_ALLOCATE}!", true, XY_CELL_CREATE);
}
bool STR_ALLOCATE(int32_t n, CellList<STRING_CELL>& list) {
  return make_list(n, list, "Unable to allocate STRING array {STR_ALLOCATE}!", true, STRING_CELL_CREATE);
}
bool DATE_ALLOCATE(int32_t n, CellList<DATE_CELL>& list) {
  return make_list(n, list, "Unable to allocate DATE array {DATE_ALLOCATE}!", true, DATE_CELL_CREATE);
}
bool DATE_ALLOCATE(int32_t n, CellList<DATE_FILE_CELL>& list) {
  return make_list<DATE_FILE_CELL>(n, list, "Unable to allocate DATE-FILE array {DATE_ALLOCATE}!", false, nullptr);
}

}  // namespace qx
