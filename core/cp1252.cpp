/*
 * Converts text from Windows-1252 to UTF-8 and UTF-16 and back, and from UTF-16 to UTF-8. Code
 * points link the encodings: one table is indexed by byte to leave the code page and searched by
 * value to enter it. No function reports an error; a character without a byte in the code page
 * becomes "?", and a lone surrogate bound for UTF-8 becomes U+FFFD.
 */
#include "core/cp1252.h"

#include <cstdint>
#include <cstring>

namespace qx {
namespace {

// Code points of the bytes 0x80 to 0x9F; the undefined ones keep their C1 value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80 to 0x9F byte and code point are equal: 0xE4 is U+00E4, while 0x80 takes entry 0,
// U+20AC.
char32_t cp_of_byte(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return kHigh[b - 0x80];
  return b;
}

// The size of the code point picks one to four bytes; U+20AC gives E2 82 AC. Surrogates are not
// filtered here, so utf16_to_utf8 replaces them before it calls.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Appends the UTF-8 form of `in`: each run of ASCII bytes, which are the
// same in both, at once, every other byte by its code point.
void append_cp1252_as_utf8(std::string_view in, std::string& out) {
  size_t i = 0;
  const size_t n = in.size();
  while (i < n) {
    size_t j = i;
    // Eight bytes at a time while none has its high bit set.
    for (uint64_t w; j + 8 <= n; j += 8) {
      std::memcpy(&w, in.data() + j, sizeof w);
      // The mask only tells that one of the eight bytes is not ASCII, whatever the byte order. The
      // byte loop below finds which one, and also handles a rest of fewer than eight.
      if ((w & 0x8080808080808080u) != 0) break;
    }
    while (j < n && static_cast<unsigned char>(in[j]) < 0x80) ++j;
    out.append(in.data() + i, j - i);
    // This test must precede the read of in[j], which would otherwise lie past the end of the
    // view.
    if (j == n) break;
    append_utf8(out, cp_of_byte(static_cast<unsigned char>(in[j])));
    i = j + 1;
  }
}

// Gives -1 when no byte stands for the code point. U+0081 is found in the table under its own
// value, but U+0080 gives -1, since entry 0 holds U+20AC.
int byte_of_cp(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

}  // namespace

std::string cp1252_to_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size() + in.size() / 8);
  append_cp1252_as_utf8(in, out);
  return out;
}

void cp1252_to_utf8_into(std::string_view in, std::string& out) {
  // Cleared before reading, so the input must not be a view into out.
  out.clear();
  append_cp1252_as_utf8(in, out);
}

std::string utf8_to_cp1252(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    char32_t cp = 0;
    size_t len = 0;
    if (b < 0x80) { cp = b; len = 1; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; len = 2; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; len = 3; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; len = 4; }
    // A length of 0 means the byte cannot start a sequence; the second test keeps the loop below
    // from reading past a sequence cut off at the end.
    bool ok = len > 0 && i + len <= in.size();
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cb = static_cast<unsigned char>(in[i + k]);
      if ((cb & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cb & 0x3F);
    }
    if (!ok) { out.push_back('?'); ++i; continue; }
    int mapped = byte_of_cp(cp);
    out.push_back(mapped < 0 ? '?' : static_cast<char>(mapped));
    i += len;
  }
  return out;
}

std::u16string cp1252_to_utf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  // Every code point here fits one 16-bit unit, so the result has as many units as the input has
  // bytes.
  for (char c : in) out.push_back(static_cast<char16_t>(cp_of_byte(static_cast<unsigned char>(c))));
  return out;
}

std::string utf16_to_cp1252(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char16_t u = in[i];
    if (u >= 0xD800 && u <= 0xDFFF) {
      // A high surrogate followed by a low one is one character beyond the
      // code page; anything else is a lone surrogate.
      if (u <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) ++i;
      out.push_back('?');
      continue;
    }
    int mapped = byte_of_cp(u);
    out.push_back(mapped < 0 ? '?' : static_cast<char>(mapped));
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
        // Joins the ten low bits of each half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        // The extra step of i then passes over the low half.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(in[i + 1]) - 0xDC00);
        ++i;
      } else {
        cp = 0xFFFD;
      }
    }
    append_utf8(out, cp);
  }
  return out;
}

}  // namespace qx
