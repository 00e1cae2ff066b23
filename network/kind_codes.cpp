#include "network/kind_codes.h"

#include <algorithm>
#include <array>

#include "core/fixed_text.h"

namespace qx {

namespace {

struct KindKey {
  int32_t code;
  std::string_view key;
};

constexpr std::array<KindKey, 16> KIND_KEYS = {{{1, "FKA"},
                                                 {2, "EZG"},
                                                 {3, "TRS"},
                                                 {4, "RUE"},
                                                 {5, "BEK"},
                                                 {6, "EIN"},
                                                 {7, "VER"},
                                                 {8, "URB"},
                                                 {10, "TAL"},
                                                 {21, "BOA"},
                                                 {22, "BOD"},
                                                 {23, "LNZ"},
                                                 {24, "EFL"},
                                                 {30, "JGG"},
                                                 {31, "WGG"},
                                                 {32, "TGG"}}};

constexpr std::string_view BLANK_KEY = "   ";

// A key argument of n characters: longer texts are cut, trailing blanks
// dropped.
std::string_view key_of(std::string_view s, size_t n) { return trim_right_blanks(s.substr(0, std::min(s.size(), n))); }

}  // namespace

int32_t KNG_KIND_FROM_LETTER(std::string_view kng) {
  if (kng.empty()) return 0;
  switch (kng.front()) {
    case 'A': return 2;
    case 'B': return 5;
    case 'E': return 6;
    case 'F': return 1;
    case 'R': return 4;
    case 'S': return 3;
    case 'T': return 10;
    case 'U': return 8;
    case 'V': return 7;
    default: return 0;
  }
}

std::string_view KIND_TO_KNG(int32_t ikind) {
  for (const KindKey& k : KIND_KEYS)
    if (k.code == ikind) return k.key;
  return BLANK_KEY;
}

int32_t KNG_TO_KIND(std::string_view ckng) {
  const std::string_view key = trim_right_blanks(ckng);
  for (const KindKey& k : KIND_KEYS)
    if (k.key == key) return k.code;
  return 0;
}

bool LINE_IS_COMMENT(std::string_view czeile) {
  if (trim_right_blanks(czeile).empty()) return true;
  const char c = czeile.front();
  return c == '#' || c == '*' || c == '[';
}

bool RECORD_KEY_MATCH(std::string_view ckeyreq, std::string_view ckeyrec, int32_t ntaken, bool lblank,
                      bool& lskip) {
  lskip = false;
  const std::string_view req = key_of(ckeyreq, 4);
  const std::string_view rec = key_of(ckeyrec, 4);
  if (req.empty()) return lblank ? rec.empty() : !rec.empty();
  if (ntaken == 0) {
    if (rec == req) return true;
    lskip = true;
    return false;
  }
  return ntaken > 0 && rec.empty();
}

}  // namespace qx
