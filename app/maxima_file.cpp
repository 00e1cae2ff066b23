#include "app/maxima_file.h"

#include <new>

#include "app/sim_maxima.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/unit_table.h"
#include "timeseries/date_text.h"
#include "timeseries/result_layout.h"

namespace qx {

namespace {

struct WmxColumn {
  std::string_view code;
  std::string_view unit;  // 8 characters
};

constexpr std::string_view kQ = "    m3/s";

// The columns of an element kind; `out` holds up to 6.
int32_t columns_of_kind(int32_t kind, WmxColumn* out) {
  switch (kind) {
    case 1:
    case 2:
      out[0] = {"1AB", kQ};
      out[1] = {"2AB", kQ};
      out[2] = {"3AB", kQ};
      return 3;
    case 3:
      out[0] = {"1ZU", kQ};
      return 1;
    case 4:
    case 7:
      out[0] = {"1AB", kQ};
      out[1] = {"2AB", kQ};
      return 2;
    case 5:
    case 10:
      out[0] = {"VOL", "  Tsd.m3"};
      out[1] = {"WSP", "     mNN"};
      out[2] = {"1ZU", kQ};
      out[3] = {"1AB", kQ};
      out[4] = {"2AB", kQ};
      out[5] = {"3AB", kQ};
      return 6;
    case 6:
    case 8:
      out[0] = {"1AB", kQ};
      return 1;
    default:
      return 0;
  }
}

// The block values of a record in the order of its kind's columns.
int32_t values_of_record(const MAXRECORD& r, float* out) {
  switch (r.ELEMKIND) {
    case 1:
    case 2:
      out[0] = r.QAB_DATEBLOCK[0][0];
      out[1] = r.QAB_DATEBLOCK[1][0];
      out[2] = r.QAB_DATEBLOCK[2][0];
      return 3;
    case 3:
      out[0] = r.QZU_DATEBLOCK[0];
      return 1;
    case 4:
    case 7:
      out[0] = r.QAB_DATEBLOCK[0][0];
      out[1] = r.QAB_DATEBLOCK[1][0];
      return 2;
    case 5:
    case 10:
      out[0] = r.VOL_DATEBLOCK[0] / 1000.0f;
      out[1] = r.WSP_DATEBLOCK[0];
      out[2] = r.QZU_DATEBLOCK[0];
      out[3] = r.QAB_DATEBLOCK[0][0];
      out[4] = r.QAB_DATEBLOCK[1][0];
      out[5] = r.QAB_DATEBLOCK[2][0];
      return 6;
    case 6:
    case 8:
      out[0] = r.QAB_DATEBLOCK[0][0];
      return 1;
    default:
      return 0;
  }
}

}  // namespace

bool MAX_WMXHEADER(int32_t variation_id, int32_t simulation_id, std::string_view file_name,
                   std::string_view creation_stamp) {
  MaximaState& s = maxima_state();
  s.wmx_open = false;
  if (!s.wmx_switch) return false;
  WmxColumn cols[6];
  int64_t ncol = 0;
  s.MAXCONT.for_each([&](const MAXRECORD& r) { ncol += columns_of_kind(r.ELEMKIND, cols); });
  s.WMX_NCOL = static_cast<int32_t>(ncol);
  if (ncol == 0) return true;
  try {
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
    const int32_t c = columns_of_kind(r.ELEMKIND, cols);
    for (int32_t j = 0; j < c; ++j) {
      text.assign(7, ' ');
      text.append(r.ELEMKEY.full());
      text.push_back('_');
      text.append(cols[j].code);
      s.MAX_CHEAD_ALLOC.emplace_back(text);
      text.assign(7, ' ');
      text.append(cols[j].unit);
      s.MAX_CUNIT_ALLOC.emplace_back(text);
    }
  });

  if (unit_is_connected(WMX_UNIT)) FILE_CLOSE(WMX_UNIT);
  UnitSpec props;
  props.status = UnitStatus::Unknown;
  props.action = UnitAction::Write;
  if (unit_connect(WMX_UNIT, trim_right_blanks(file_name), props) != UnitError::None) return false;

  std::string& line = s.row;
  bool ok = true;
  auto emit = [&]() {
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
  float v[6];
  s.MAXCONT.for_each([&](const MAXRECORD& r) {
    const int32_t c = values_of_record(r, v);
    for (int32_t j = 0; j < c && filled < ncol; ++j) s.MAX_R4VAL_ALLOC[filled++] = v[j];
  });
  std::string& line = s.row;
  line.assign(" ");
  char date[16];
  DATE_INTERN2GER(s.closed_block_date.full(), MutableText(date, sizeof date));
  line.append(date, sizeof date);
  for (size_t j = 0; j < filled; ++j) {
    line.push_back(' ');
    put_F(line, s.MAX_R4VAL_ALLOC[j], 15, 3);
  }
  unit_write_line(WMX_UNIT, line);
}

}  // namespace qx
