// The console stand-in of the platform: whether standard output is a
// terminal, and how the screen is cleared there (no shell is started).
#pragma once
#include <string_view>

namespace qx {

// Cursor home, then erase the whole screen.
inline constexpr std::string_view ANSI_CLEAR_SCREEN = "\x1b[H\x1b[2J";

// True when standard output is connected to a terminal.
bool stdout_is_terminal();

}  // namespace qx
