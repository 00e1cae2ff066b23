// The word of a list nearest to a word that is not in it, for messages that
// name a mistyped key, format or job type together with what was meant.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace qx {

// The number of single-character insertions, deletions, substitutions and
// swaps of two neighbours that turn `a` into `b`, letters compared without
// regard to the case of a-z.
int nearest_word_distance(std::string_view a, std::string_view b);

// The candidate nearest to `word` (the first of equal distance), or "" when
// none is near: a candidate is near when it differs by letter case only or
// by at most a third of the longer word's characters (one at least).
std::string nearest_word(std::string_view word, std::span<const std::string_view> candidates);
std::string nearest_word(std::string_view word, std::span<const std::string> candidates);

}  // namespace qx
