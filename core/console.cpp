#include "core/console.h"

#include <algorithm>
#include <iostream>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/platform/clock.h"
#include "core/platform/terminal.h"
#include "core/unit_table.h"

namespace qx {
namespace {

ConsoleState g_console;

constexpr size_t kWorkLength = 512;    // the module's working texts
constexpr int32_t kMaxMargin = 512;    // a margin never exceeds a working line
constexpr size_t kBoxWidth = 39;       // width of the title box
constexpr std::string_view kBoxIndent = "                  ";  // 18 blanks, column 1 included
constexpr std::string_view kStars = "***************************************";

// An integer right-aligned in w columns, asterisks when it does not fit.
std::string int_field(int64_t v, int w) {
  std::string f;
  put_I(f, v, w);
  return f;
}

bool is_terminal() {
  ConsoleState& s = g_console;
  if (!s.terminal) s.terminal = stdout_is_terminal();
  return *s.terminal;
}

std::ostream& out() { return g_console.out ? *g_console.out : std::cout; }

void write_empty_records(int32_t count) {
  for (int32_t i = 0; i < count; ++i) console_write_record("");
}

size_t clamp_margin(int32_t margin) {
  return static_cast<size_t>(std::clamp(margin, int32_t{0}, kMaxMargin));
}

// Builds a title-box line: `text` written into `templ` from column
// 19 - (len + 1) / 2 on, followed by one blank. A text too long for the box
// runs over its frame; the line shown is always the box's 39 columns.
std::string box_line(std::string_view templ, std::string_view text, Text512& keep) {
  std::string line(kWorkLength, ' ');
  std::copy(templ.begin(), templ.end(), line.begin());
  const int64_t len = static_cast<int64_t>(text.size());
  int64_t col = 19 - (len + 1) / 2;
  if (col < 1) col = 1;
  const size_t from = static_cast<size_t>(col - 1);
  const std::string piece = std::string(text) + " ";
  for (size_t i = 0; i < piece.size() && from + i < kWorkLength; ++i) line[from + i] = piece[i];
  keep = line;
  return line.substr(0, kBoxWidth);
}

// "text k von n" with k and n in seven columns each.
std::string counted(std::string_view line, int32_t k, int32_t n) {
  std::string r(line);
  r += int_field(k, 7);
  r += " von ";
  r += int_field(n, 7);
  return r;
}

Text512 datetime_text_of(const std::tm& t) {
  // The clock's time text comes with leading zeros; the date is written in
  // right-aligned fields whose leading blanks then become zeros.
  const auto two_digits = [](int v) {
    std::string f;
    put_I(f, v, 2, 2);
    return f;
  };
  const std::string time = two_digits(t.tm_hour) + ":" + two_digits(t.tm_min) + ":" +
                           two_digits(t.tm_sec);
  std::string r = int_field(t.tm_mday, 2) + "." + int_field(int64_t{t.tm_mon} + 1, 2) + "." +
                  int_field(int64_t{t.tm_year} + 1900, 4) + " " + time;
  for (size_t col : {1u, 4u, 12u, 15u}) {
    if (r[col - 1] == ' ') r[col - 1] = '0';
  }
  return Text512(r);
}

}  // namespace

ConsoleState& console_state() { return g_console; }

void console_reset() { g_console = ConsoleState{}; }

void console_redirect(std::ostream& o, bool terminal) {
  g_console.out = &o;
  g_console.terminal = terminal;
  g_console.line_open = false;
}

void console_one_time_setup() {
  if (g_console.setup_done) return;
  g_console.m_strleer.assign(72, ' ');
  g_console.setup_done = true;
}

void console_write_indented(int n, std::string_view text) {
  console_write_record(" " + std::string(static_cast<size_t>(n), ' ') + std::string(text));
}

void console_write_record(std::string_view record) {
  ConsoleState& s = g_console;
  std::ostream& o = out();
  const char control = record.empty() ? ' ' : record[0];
  const std::string_view body = record.empty() ? record : record.substr(1);
  // One buffer for every record: the progress line of each time step
  // writes without an allocation.
  static thread_local std::string text;
  cp1252_to_utf8_into(body, text);
  if (control == '+') {
    if (is_terminal()) {
      o << '\r' << text;
      s.line_open = true;
    } else if (!body.empty()) {
      o << text << '\n';
    }
  } else {
    if (s.line_open) o << '\n';
    o << text << '\n';
    s.line_open = false;
  }
  o.flush();
}

void CONSOLE_CLEAR() {
  if (!is_terminal()) return;
  std::ostream& o = out();
  if (g_console.line_open) o << '\n';
  o << ANSI_CLEAR_SCREEN;
  o.flush();
  g_console.line_open = false;
}

void CONSOLE_TITLE(std::string_view title, std::string_view version) {
  ConsoleState& s = g_console;
  const std::string v = "(vs." + std::string(trim_right_blanks(version)) + ")";
  const std::string vers = box_line("**                                   **", v, s.mystrvers);
  const std::string tit =
      box_line("**          .............            **", trim_right_blanks(title), s.mystrtit);
  CONSOLE_CLEAR();
  const std::string_view lines[] = {
      kStars,
      kStars,
      "**        Q U E L I X - NG           **",
      vers,
      "**     Water Balance Model (WBM)     **",
      "**       Precipitation-Runoff        **",
      "**       Reservoir Operation         **",
      "**  Near Real-Time Water Management  **",
      tit,
      kStars,
      kStars,
  };
  for (std::string_view l : lines) console_write_record(std::string(kBoxIndent) + std::string(l));
}

void CONSOLE_WRITE(std::string_view text, int32_t margin, int32_t blank_lines, bool clear,
                   bool direct) {
  console_one_time_setup();
  if (clear) CONSOLE_CLEAR();
  write_empty_records(blank_lines);
  static thread_local std::string line;
  line.assign(clamp_margin(margin), ' ');
  line += trim_right_blanks(text);
  if (!direct) console_write_record(g_console.m_strleer);
  console_write_record(line);
}

void CONSOLE_PROGRESS(std::string_view text, int32_t k, int32_t n, int32_t margin,
                      int32_t blank_lines, bool clear, bool direct) {
  if (clear) CONSOLE_CLEAR();
  write_empty_records(blank_lines);
  std::string work = std::string(clamp_margin(margin), ' ') +
                     std::string(trim_right_blanks(text));
  if (direct) {
    console_write_record(counted(work, k, n));
    return;
  }
  if (work.size() > kWorkLength) work.resize(kWorkLength);
  const std::string_view line = trim_right_blanks(work);
  const size_t w = line.size();
  const size_t tail = w <= 33 ? 35 - w : 1;
  console_write_record("+");
  console_write_record("+" + counted(line, k, n) + std::string(tail, ' '));
}

void WRITE_FORMFEED(int32_t unit) {
  // No error is reported: a failed write leaves the report without its break.
  (void)unit_write_line(unit, "\f");
}

Text512 DATETIME_TEXT() { return datetime_text_of(local_time_now()); }

}  // namespace qx
