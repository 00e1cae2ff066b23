// The statements of the system's function file <Path><System>.FKT: the
// statement table and the variants of one statement.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/edit_descriptor.h"
#include "core/fixed_fields.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "model/functions.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The float read from the file, kept to eight significant decimal digits.
double eight_digits(float v) {
  // The shortest-round-trip conversions of <charconv> with a precision
  // write what "%.8g" writes and read it back correctly rounded, without the
  // stream machinery of the C library.
  char buf[32];
  const double d = static_cast<double>(v);
  const std::to_chars_result w = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 8);
  if (w.ec != std::errc()) return d;
  double out = d;
  const std::from_chars_result r = std::from_chars(buf, w.ptr, out);
  return r.ec == std::errc() ? out : d;
}

void upper_az(FixedText<4>& k) {
  for (size_t i = 0; i < 4; ++i)
    if (k[i] >= 'a' && k[i] <= 'z') k[i] = static_cast<char>(k[i] - 'a' + 'A');
}
void upper_az(FixedText<3>& k) {
  for (size_t i = 0; i < 3; ++i)
    if (k[i] >= 'a' && k[i] <= 'z') k[i] = static_cast<char>(k[i] - 'a' + 'A');
}

// The fields of one line; false when the line is blank, a comment (a
// character other than a blank in column 1) or a field cannot be read.
bool parse_line(std::string_view raw, FktStatementLine& r) {
  if (!raw.empty() && raw[0] != ' ') return false;
  // The line cut or padded with blanks to 85 characters.
  char padded[85];
  const size_t n = std::min<size_t>(raw.size(), sizeof padded);
  std::copy_n(raw.data(), n, padded);
  std::fill(padded + n, padded + sizeof padded, ' ');
  const std::string_view line(padded, sizeof padded);
  if (line.find_first_not_of(' ') == std::string_view::npos) return false;
  float x = 0.0f, y = 0.0f;
  if (!int_at(line, 37, 1, r.out) || !int_at(line, 39, 1, r.type) || !real_at(line, 50, 10, x) ||
      !real_at(line, 61, 8, y) || !int_at(line, 75, 2, r.day) || !int_at(line, 78, 2, r.month) ||
      !int_at(line, 81, 2, r.hour) || !int_at(line, 84, 2, r.minute))
    return false;
  r.KENSYS = field_at(line, 4, 4);
  r.FKTKNG = field_at(line, 33, 3);
  r.X = eight_digits(x);
  r.Y = eight_digits(y);
  return true;
}

std::string index_key(std::string_view kensys, std::string_view fktkng, int32_t type) {
  std::string k(FixedText<4>(kensys).full());
  k += FixedText<3>(fktkng).full();
  k += std::to_string(type);
  return k;
}

DATE_VALUE key_date(const FktStatementLine& r) { return DATE_JOIN(1990, r.month, r.day, r.hour, r.minute); }

bool has_date(const FktStatementLine& r) { return r.day != 0 || r.month != 0; }

}  // namespace

int32_t FKT_READFKTZEILE(int32_t unit, bool& error) {
  FunctionState& s = function_state();
  s.FKTZEILE.clear();
  s.statement_index.clear();
  // One classification of the lines: a header line (function key, day and
  // month above 0) starts a statement, continuation lines (blank function
  // key) follow it; a header without a date and any other line with a
  // function key end it, and the continuation lines after them are skipped.
  FixedText<4> current_key;
  bool in_statement = false;
  std::string_view raw;
  FktStatementLine r;
  while (unit_read_line_view(unit, raw)) {
    r = FktStatementLine{};
    if (!parse_line(raw, r)) continue;
    if (!r.FKTKNG.empty()) {
      if (!r.KENSYS.empty()) current_key = r.KENSYS;
      in_statement = r.day > 0 && r.month > 0;
      if (!in_statement) continue;
      r.KENSYS = current_key;
      upper_az(r.KENSYS);
      upper_az(r.FKTKNG);
      s.FKTZEILE.push_back(r);
      s.statement_index.try_emplace(index_key(r.KENSYS.full(), r.FKTKNG.full(), r.type),
                                    static_cast<int32_t>(s.FKTZEILE.size() - 1));
    } else if (in_statement) {
      r.KENSYS.clear();
      s.FKTZEILE.push_back(r);
    }
  }
  // Date test.
  bool have_ref = false;
  DATE_VALUE ref = 0.0;
  FixedText<4> ref_key;
  const auto report = [&](int32_t number, std::string_view k, std::string_view f) {
    MSG_ERROR(number, k, std::string(trim_right_blanks(f)) + " ", 0);
    error = true;
  };
  for (const FktStatementLine& z : s.FKTZEILE) {
    if (!z.FKTKNG.empty()) have_ref = false;
    if (!has_date(z)) continue;
    bool valid = true;
    const auto check = [&](bool ok) {
      if (!ok) {
        report(MSG_FKT_DATE_INVALID, z.KENSYS.full(), z.FKTKNG.full());
        valid = false;
      }
    };
    check(z.day >= 1 && z.day <= 31);
    check(z.month >= 1 && z.month <= 12);
    check(z.hour >= 0 && z.hour <= 23);
    check(z.minute >= 0 && z.minute <= 59);
    // A day beyond its month in 1990 (29 February, 31 April) has no date.
    if (z.day >= 1 && z.day <= 31 && z.month >= 1 && z.month <= 12) check(z.day <= DATE_MONTHDAYS(1990, z.month));
    if (!valid) continue;
    const DATE_VALUE d = key_date(z);
    if (have_ref && std::round((d - ref) * 60.0) < 1.0) report(MSG_FKT_DATE_NOT_ASCENDING, ref_key.full(), z.FKTKNG.full());
    ref = d;
    ref_key = z.KENSYS;
    have_ref = true;
  }
  unit_rewind(unit);
  return error ? 0 : static_cast<int32_t>(s.FKTZEILE.size());
}

int32_t FKT_READSYS(int32_t n, std::string_view KENSYS, std::string_view FKTKNG, int32_t type, bool& out,
                    std::span<double> MMTT, std::span<int32_t> NSTZ, std::vector<FktVariant>& XY,
                    std::string_view file_name) {
  const FunctionState& s = function_state();
  const int32_t records = std::min<int32_t>(n, static_cast<int32_t>(s.FKTZEILE.size()));
  const auto it = s.statement_index.find(index_key(KENSYS, FKTKNG, type));
  if (it == s.statement_index.end() || it->second >= records) {
    MSG_ERROR(MSG_FKT_STATEMENT_MISSING, trim_right_blanks(KENSYS), trim_right_blanks(FKTKNG), type);
    return 0;
  }
  int32_t k = it->second;
  const FktStatementLine& head = s.FKTZEILE[static_cast<size_t>(k)];
  if (head.out != 0) out = true;
  const size_t room = std::min({MMTT.size(), NSTZ.size(), static_cast<size_t>(FKT_VAR_MAX)});
  if (XY.size() < room) XY.resize(room);
  int32_t v = 0;
  while (k < records) {
    const FktStatementLine& first = s.FKTZEILE[static_cast<size_t>(k)];
    if (static_cast<size_t>(v) >= room) {
      LOG_WRITE(std::string(trim_right_blanks(file_name)) + ": " + std::string(trim_right_blanks(KENSYS)) + " " +
                    std::string(trim_right_blanks(FKTKNG)) + " has more than 366 variants",
                LOG_KIND_ERROR());
      return -1;
    }
    FktVariant& var = XY[static_cast<size_t>(v)];
    var.X.assign(1, first.X);
    var.Y.assign(1, first.Y);
    MMTT[static_cast<size_t>(v)] = key_date(first);
    int32_t count = 1;
    ++k;
    while (k < records && !has_date(s.FKTZEILE[static_cast<size_t>(k)])) {
      const FktStatementLine& p = s.FKTZEILE[static_cast<size_t>(k)];
      ++count;
      if (count <= FKT_NSTZ_MAX) {
        var.X.push_back(p.X);
        var.Y.push_back(p.Y);
      }
      ++k;
    }
    NSTZ[static_cast<size_t>(v)] = count;
    ++v;
    if (k >= records) break;
    const FktStatementLine& next = s.FKTZEILE[static_cast<size_t>(k)];
    if (!next.KENSYS.empty() || !next.FKTKNG.empty()) break;
  }
  return v;
}

}  // namespace qx
