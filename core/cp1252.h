// The one converter between the system's internal text (Windows-1252 bytes)
// and UTF-8 (source literals, the console) or UTF-16 (the platform's wide
// strings).
#pragma once
#include <string>
#include <string_view>

namespace qx {

// Windows-1252 bytes to UTF-8. The five bytes that Windows-1252 leaves
// undefined (81, 8D, 8F, 90, 9D) map to the C1 control of the same code.
std::string cp1252_to_utf8(std::string_view in);
// The same into `out` (cleared first), which keeps its capacity from call
// to call.
void cp1252_to_utf8_into(std::string_view in, std::string& out);

// UTF-8 to Windows-1252. A character without a Windows-1252 byte, or a byte
// sequence that is not valid UTF-8, becomes '?'.
std::string utf8_to_cp1252(std::string_view in);

// Windows-1252 bytes to UTF-16 (the wide characters of the platform's string
// interfaces), one code unit per byte.
std::u16string cp1252_to_utf16(std::string_view in);

// UTF-16 to Windows-1252. A character without a Windows-1252 byte (a
// surrogate pair counts as one character) or a lone surrogate becomes '?'.
std::string utf16_to_cp1252(std::u16string_view in);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view in);

}  // namespace qx
