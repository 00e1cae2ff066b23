// Console output: the title box, message lines, progress lines, the
// date-and-time stamp and the page break of text reports.
//
// Every record written here carries a line-control character in column 1:
// a blank begins a new line, "+" writes over the current line. On a terminal
// "+" becomes a carriage return so the progress line is rewritten in place;
// otherwise (output to a file or pipe) every record with content becomes a
// plain line. Column 1 itself is never shown. Texts are Windows-1252 inside
// the system and reach the console as UTF-8.
#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

struct ConsoleState {
  std::ostream* out = nullptr;   // where records go; nullptr means std::cout
  std::optional<bool> terminal;  // decided from standard output on first use unless set
  bool line_open = false;        // a "+" record left the cursor on its line (terminal only)
  bool setup_done = false;       // the one-time set-up (shared with the comment setting)
  std::string m_strleer;         // M_STRLEER: 72 blanks once the set-up has run
  Text512 mystrvers;             // MYSTRVERS: version line of the last title box
  Text512 mystrtit;              // MYSTRTIT: title line of the last title box
};

ConsoleState& console_state();
void console_reset();
// Sends console records to `out`, rendered for a terminal or as plain lines.
void console_redirect(std::ostream& out, bool terminal);
// The one-time set-up: fills M_STRLEER with 72 blanks on its first call only.
// The settings reader's comment-setting operation runs it too.
void console_one_time_setup();

// Writes one record (column 1 is the line control) to the console.
void console_write_record(std::string_view record);
// Writes the record of the text after n blanks (and the line control).
void console_write_indented(int n, std::string_view text);

// Clears the screen and writes the eleven-line title box.
void CONSOLE_TITLE(std::string_view title, std::string_view version);
// Writes one message line after blank_lines empty records; unless direct, a
// record of 72 blanks comes first.
void CONSOLE_WRITE(std::string_view text, int32_t margin, int32_t blank_lines, bool clear,
                   bool direct);
// Writes "text k von n"; unless direct, in place over the current line.
void CONSOLE_PROGRESS(std::string_view text, int32_t k, int32_t n, int32_t margin,
                      int32_t blank_lines, bool clear, bool direct);
// The current local date and time as "DD.MM.YYYY hh:mm:ss", blank-padded to 512.
Text512 DATETIME_TEXT();
// Writes one record holding the form-feed character (a page break of a text
// report) to the text unit `unit`, open for writing.
void WRITE_FORMFEED(int32_t unit);
// Clears the screen (ANSI sequence on a terminal, nothing otherwise).
void CONSOLE_CLEAR();

}  // namespace qx
