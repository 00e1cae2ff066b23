// The readers of the cycle files <System>.JGG, .WGG and .TGG: fixed-column
// text, one record per line, read in two passes (count, then create).
#include <array>
#include <cmath>
#include <string_view>

#include "core/edit_descriptor.h"
#include "core/message_numbers.h"
#include "core/fixed_fields.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "model/cycles.h"

namespace qx {

namespace {

// First line of an annual-cycle statement.
struct JggFirstLine {
  int32_t kind = 0, number = 0, day = 0, month = 0;
  char letter = ' ';
  float value = 0.0f;
};

bool read_jgg_first(std::string_view line, JggFirstLine& f) {
  const std::string_view letter = field_at(line, 7, 1);
  f.letter = letter.empty() ? ' ' : ascii_upper(letter[0]);
  return int_at(line, 3, 1, f.kind) && int_at(line, 4, 3, f.number) && int_at(line, 10, 2, f.day) &&
         int_at(line, 13, 2, f.month) && real_at(line, 16, 5, f.value);
}

// A further point line of an annual-cycle statement.
struct JggPointLine {
  int32_t number = 0, day = 0, month = 0;
  float value = 0.0f;
};

bool read_jgg_point(std::string_view line, JggPointLine& p) {
  return int_at(line, 4, 3, p.number) && int_at(line, 10, 2, p.day) && int_at(line, 13, 2, p.month) &&
         real_at(line, 16, 5, p.value);
}

// A weekly-cycle line: number and seven factors.
bool read_wgg_line(std::string_view line, int32_t& number, std::array<float, 7>& f) {
  if (!int_at(line, 4, 3, number)) return false;
  for (size_t k = 0; k < 7; ++k)
    if (!real_at(line, 10 + 5 * k, 5, f[k])) return false;
  return true;
}

// A daily-cycle line: number and six groups of hour, minute and factor (the
// hour and the minute are read and not used).
bool read_tgg_line(std::string_view line, int32_t& number, std::array<float, 6>& f) {
  if (!int_at(line, 4, 2, number)) return false;
  for (size_t g = 0; g < 6; ++g) {
    const size_t col = 8 + 11 * g;
    int32_t hour = 0, minute = 0;
    if (!int_at(line, col + 1, 2, hour) || !int_at(line, col + 4, 2, minute) || !real_at(line, col + 7, 4, f[g]))
      return false;
  }
  return true;
}

// Counting pass: the lines that read in the first-line layout and carry a
// number other than 0; the unit is rewound afterwards.
template <class ReadsNumber>
int32_t count_statements(int32_t unit, ReadsNumber reads_number) {
  unit_rewind(unit);
  int32_t n = 0;
  std::string_view line;
  while (unit_read_line_view(unit, line)) {
    int32_t number = 0;
    if (reads_number(line, number) && number != 0) ++n;
  }
  unit_rewind(unit);
  return n;
}

// The checks of one annual-cycle point: one error 2605 per fault. A day
// beyond its month's length is refused like 29 February.
void check_point(int32_t number, int32_t day, int32_t month, bool& error) {
  const bool day_ok = day >= 1 && day <= 31;
  const bool month_ok = month >= 1 && month <= 12;
  if (!day_ok) error = MSG_ERROR(MSG_JGG_DATE, "    ", "    ", number);
  if (!month_ok) error = MSG_ERROR(MSG_JGG_DATE, "    ", "    ", number);
  if (day_ok && month_ok && day > gg_days_of_month_1990(month)) error = MSG_ERROR(MSG_JGG_DATE, "    ", "    ", number);
}

// A failed creation: the reader's format error, the flag, the rewind.
bool creation_failed(int32_t unit, int32_t message, std::string_view kind, bool record_missing, bool& error) {
  error = MSG_ERROR(message, kind, "    ", 0);
  unit_rewind(unit);
  return !record_missing;
}

}  // namespace

bool JGG_READ(int32_t unit, bool& error) {
  const int32_t n = count_statements(unit, [](std::string_view line, int32_t& number) {
    JggFirstLine f;
    const bool ok = read_jgg_first(line, f);
    number = f.number;
    return ok;
  });
  if (!GG_ALLOCATE(GG_KIND_JGG(), n)) {
    error = MSG_ERROR(MSG_JGG_FORMAT, "JGG ", "    ", 0);
    unit_rewind(unit);
    return false;
  }
  if (n == 0) return true;

  std::array<int32_t, JGG_MAXPOINTS> days{}, months{};
  std::array<float, JGG_MAXPOINTS> values{};
  std::string_view line;
  for (;;) {
    // 1. The next first line.
    JggFirstLine f;
    bool found = false;
    while (!found && unit_read_line_view(unit, line)) found = read_jgg_first(line, f) && f.number != 0;
    if (!found) {
      unit_rewind(unit);
      return true;
    }
    // 2. Point 1.
    const int32_t number = f.number;
    const bool limited = f.letter == 'V';
    int32_t day = f.day == 0 ? 1 : f.day;
    int32_t month = f.month == 0 ? 1 : f.month;
    check_point(number, day, month, error);
    days[0] = day;
    months[0] = month;
    values[0] = f.value;
    int32_t previous = month * 100 + day;
    // 3. Further points, bounded before one is stored.
    int32_t i = 2;
    bool at_end = false;
    for (;; ++i) {
      if (i > JGG_MAXPOINTS) error = MSG_ERROR(MSG_JGG_TOO_MANY_POINTS, "    ", "    ", number);
      if (error) {
        unit_rewind(unit);
        return true;
      }
      if (!unit_read_line_view(unit, line)) {
        at_end = true;
        break;
      }
      // A comment (a character other than a blank in column 1) is passed over.
      if (!line.empty() && line[0] != ' ') {
        --i;
        continue;
      }
      JggPointLine p;
      if (!read_jgg_point(line, p) || (limited && i > 12) || p.number != 0) break;
      day = p.day == 0 ? 1 : p.day;
      month = p.month == 0 ? i : p.month;
      check_point(number, day, month, error);
      const int32_t md = month * 100 + day;
      if (md <= previous) error = MSG_ERROR(MSG_JGG_NOT_ASCENDING, "    ", "    ", number);
      previous = md;
      days[static_cast<size_t>(i - 1)] = day;
      months[static_cast<size_t>(i - 1)] = month;
      values[static_cast<size_t>(i - 1)] = p.value;
    }
    // 4. The statement's points.
    const int32_t npoints = i - 1;
    if (error) {
      unit_rewind(unit);
      return true;
    }
    // 5. Its record.
    const int32_t slot = GG_FREESLOT(GG_KIND_JGG());
    if (slot == 0) return creation_failed(unit, MSG_JGG_FORMAT, "JGG ", false, error);
    const int32_t typ = f.kind == 1 ? JGG_TYP_INTERPOLATED : JGG_TYP_STEP;
    if (!JGG_CREATE(slot, number, npoints, typ, days, months, values))
      return creation_failed(unit, MSG_JGG_FORMAT, "JGG ", true, error);
    // 6. The line that ended the statement begins the search for the next.
    if (!at_end) unit_set_line_pos(unit, unit_line_pos(unit) - 1);
  }
}

bool WGG_READ(int32_t unit, bool& error, bool& warning) {
  const int32_t n = count_statements(unit, [](std::string_view line, int32_t& number) {
    std::array<float, 7> f{};
    return read_wgg_line(line, number, f);
  });
  if (!GG_ALLOCATE(GG_KIND_WGG(), n)) {
    error = MSG_ERROR(MSG_WGG_FORMAT, "WGG ", "    ", 0);
    unit_rewind(unit);
    return false;
  }
  if (n == 0) return true;
  std::string_view line;
  while (unit_read_line_view(unit, line)) {
    int32_t number = 0;
    std::array<float, 7> f{};
    if (!read_wgg_line(line, number, f) || number == 0) continue;
    float sum = 0.0f;
    for (float v : f) sum += v;
    if (std::fabs(sum / 7.0f - 1.0f) > 0.01f) warning = MSG_WARNING(WRN_CYCLE_MEAN, "    ", "    ", number);
    const int32_t slot = GG_FREESLOT(GG_KIND_WGG());
    if (slot == 0) return creation_failed(unit, MSG_WGG_FORMAT, "WGG ", false, error);
    if (!WGG_CREATE(slot, number, 7, f)) return creation_failed(unit, MSG_WGG_FORMAT, "WGG ", true, error);
  }
  unit_rewind(unit);
  return true;
}

bool TGG_READ(int32_t unit, bool& error, bool& warning) {
  const int32_t n = count_statements(unit, [](std::string_view line, int32_t& number) {
    std::array<float, 6> f{};
    return read_tgg_line(line, number, f);
  });
  if (!GG_ALLOCATE(GG_KIND_TGG(), n)) {
    error = MSG_ERROR(MSG_TGG_FORMAT, "TGG ", "    ", 0);
    unit_rewind(unit);
    return false;
  }
  if (n == 0) return true;
  std::string_view line;
  for (;;) {
    int32_t number = 0;
    std::array<float, 24> factors{};
    std::array<float, 6> f{};
    bool found = false;
    while (!found && unit_read_line_view(unit, line)) found = read_tgg_line(line, number, f) && number != 0;
    if (!found) break;
    std::copy(f.begin(), f.end(), factors.begin());
    // Three continuation lines; unreadable lines do not count, a number on
    // them is ignored.
    size_t lines = 1;
    while (lines < 4 && unit_read_line_view(unit, line)) {
      int32_t ignored = 0;
      if (!read_tgg_line(line, ignored, f)) continue;
      std::copy(f.begin(), f.end(), factors.begin() + static_cast<std::ptrdiff_t>(6 * lines));
      ++lines;
    }
    if (lines < 4) break;  // the file ended inside the statement
    float sum = 0.0f;
    for (float v : factors) sum += v;
    if (std::fabs(sum / 24.0f - 1.0f) > 0.01f) warning = MSG_WARNING(WRN_CYCLE_MEAN, "    ", "    ", number);
    const int32_t slot = GG_FREESLOT(GG_KIND_TGG());
    if (slot == 0) return creation_failed(unit, MSG_TGG_FORMAT, "TGG ", false, error);
    if (!TGG_CREATE(slot, number, 23, factors)) return creation_failed(unit, MSG_TGG_FORMAT, "TGG ", true, error);
  }
  unit_rewind(unit);
  return true;
}

}  // namespace qx
