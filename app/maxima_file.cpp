/*
 * Writes the block maxima held in the maxima state as fixed-width text rows. The header call
 * counts the columns, builds their heads and units and opens the unit; each block call then
 * appends one row. Both walk the records in container order and the columns in the order of the
 * kind's table, which keeps each value under its head.
 */
#include "app/maxima_file.h"

#include <new>
#include <span>

#include "app/maxima_records.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/unit_table.h"
#include "network/kind_traits.h"
#include "timeseries/date_text.h"
#include "timeseries/result_layout.h"

namespace qx {

namespace {

// The block maximum of a record that a column carries.
float block_value(const MAXRECORD& r, MaxColumnValue v) {
  // Index 0 is the current value of a block pair. Volumes are divided by 1000, so 2500 appears as
  // 2.500. The start and flood volumes have no block pair in the record and give 0.
  switch (v) {
    case MaxColumnValue::outflow_1: return r.QAB_DATEBLOCK[0][0];
    case MaxColumnValue::outflow_2: return r.QAB_DATEBLOCK[1][0];
    case MaxColumnValue::outflow_3: return r.QAB_DATEBLOCK[2][0];
    case MaxColumnValue::inflow: return r.QZU_DATEBLOCK[0];
    case MaxColumnValue::volume: return r.VOL_DATEBLOCK[0] / 1000.0f;
    case MaxColumnValue::level: return r.WSP_DATEBLOCK[0];
    case MaxColumnValue::start_volume:
    case MaxColumnValue::flood_volume: break;
  }
  return 0.0f;
}

std::span<const WmxColumn> columns_of_kind(int32_t kind) { return kind_traits(kind).wmx_columns; }

}  // namespace

bool MAX_WMXHEADER(int32_t variation_id, int32_t simulation_id, std::string_view file_name,
                   std::string_view creation_stamp) {
  MaximaState& s = maxima_state();
  // Cleared first, so that every early return leaves MAX_WMXBLOCK idle even after an earlier
  // header that succeeded.
  s.wmx_open = false;
  if (!s.wmx_switch) return false;
  int64_t ncol = 0;
  s.MAXCONT.for_each([&](const MAXRECORD& r) { ncol += static_cast<int64_t>(columns_of_kind(r.ELEMKIND).size()); });
  s.WMX_NCOL = static_cast<int32_t>(ncol);
  if (ncol == 0) return true;
  try {
    // Room for the columns and for one full row is taken before the unit is touched, so a shortage
    // of memory returns false without opening the file.
    s.MAX_CHEAD_ALLOC.clear();
    s.MAX_CUNIT_ALLOC.clear();
    s.MAX_R4VAL_ALLOC.clear();
    s.MAX_CHEAD_ALLOC.reserve(static_cast<size_t>(ncol));
    s.MAX_CUNIT_ALLOC.reserve(static_cast<size_t>(ncol));
    s.MAX_R4VAL_ALLOC.assign(static_cast<size_t>(ncol), 0.0f);
    s.row.reserve(wel_row_length(static_cast<size_t>(ncol)));
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::string text;
  s.MAXCONT.for_each([&](const MAXRECORD& r) {
    for (const WmxColumn& col : columns_of_kind(r.ELEMKIND)) {
      // Seven blanks, the four-character key and the underscore use 12 of the 15 characters, which
      // leaves three for the code: key A001 with code 1ZU fills the head exactly. A unit text has
      // eight characters left.
      text.assign(7, ' ');
      text.append(r.ELEMKEY.full());
      text.push_back('_');
      text.append(col.code);
      s.MAX_CHEAD_ALLOC.emplace_back(text);
      text.assign(7, ' ');
      text.append(col.unit);
      s.MAX_CUNIT_ALLOC.emplace_back(text);
    }
  });

  if (unit_is_connected(WMX_UNIT)) FILE_CLOSE(WMX_UNIT);
  UnitRequest props;
  props.status = UnitStatus::Unknown;
  props.action = UnitAction::Write;
  if (unit_connect(WMX_UNIT, trim_right_blanks(file_name), props) != UnitError::None) return false;

  std::string& line = s.row;
  bool ok = true;
  auto emit = [&]() {
    // After the first failed write the remaining lines are skipped; the check below then closes
    // the unit and returns false.
    if (ok) ok = unit_write_line(WMX_UNIT, line) == UnitError::None;
  };
  line.clear();
  ListWriter(line).item("*WMX ").item(trim_right_blanks(creation_stamp));
  emit();
  line.clear();
  ListWriter(line).item("SysVarId= ").item(variation_id);
  emit();
  line.clear();
  ListWriter(line).item("SimId= ").item(simulation_id);
  emit();
  for (int pass = 0; pass < 2; ++pass) {
    line.assign(" ");
    line.append(pass == 0 ? WEL_HEADING_DATE_CELL : WEL_UNIT_DATE_CELL);
    for (const MaxText15& t : pass == 0 ? s.MAX_CHEAD_ALLOC : s.MAX_CUNIT_ALLOC) {
      line.push_back(' ');
      line.append(t.full());
    }
    emit();
  }
  if (!ok) {
    FILE_CLOSE(WMX_UNIT);
    return false;
  }
  s.wmx_open = true;
  return true;
}

void MAX_WMXBLOCK() {
  MaximaState& s = maxima_state();
  if (!s.wmx_switch || !s.wmx_open || s.WMX_NCOL == 0) return;
  const size_t ncol = static_cast<size_t>(s.WMX_NCOL);
  size_t filled = 0;
  s.MAXCONT.for_each([&](const MAXRECORD& r) {
    for (const WmxColumn& col : columns_of_kind(r.ELEMKIND)) {
      // Never writes past the array sized by the header, should the records give more columns now
      // than they did then.
      if (filled >= ncol) break;
      s.MAX_R4VAL_ALLOC[filled++] = block_value(r, col.value);
    }
  });
  std::string& line = s.row;
  line.assign(" ");
  char date[16];
  // The row carries the date of the block just closed. With two columns it is 1 + 16 + 2 * 16 = 49
  // characters long.
  DATE_INTERN2GER(s.closed_block_date.full(), MutableText(date, sizeof date));
  line.append(date, sizeof date);
  for (size_t j = 0; j < filled; ++j) {
    line.push_back(' ');
    put_F(line, s.MAX_R4VAL_ALLOC[j], 15, 3);
  }
  unit_write_line(WMX_UNIT, line);
}

}  // namespace qx
