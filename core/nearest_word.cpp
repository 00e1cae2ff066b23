/*
 * Scans the candidates once, measuring each with an edit distance that keeps only three table
 * rows, and retains the closest one within a length-dependent limit.
 */
#include "core/nearest_word.h"

#include <algorithm>
#include <vector>

namespace qx {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

template <class S>
std::string nearest_of(std::string_view word, std::span<const S> candidates) {
  std::string best;
  int best_distance = 0;
  for (const S& c : candidates) {
    const std::string_view cand(c);
    const int d = nearest_word_distance(word, cand);
    // Integer division: two words of 6 characters allow 2 edits, while words of 2 characters give
    // 0 and are raised to 1.
    const int limit = std::max<int>(1, static_cast<int>(std::max(word.size(), cand.size()) / 3));
    if (d > limit) continue;
    // The strict comparison keeps the earlier candidate on a tie.
    if (best.empty() || d < best_distance) {
      best = std::string(cand);
      best_distance = d;
    }
  }
  return best;
}

}  // namespace

int nearest_word_distance(std::string_view a, std::string_view b) {
  // Three rows of the table of the optimal string alignment distance.
  const size_t n = b.size();
  std::vector<int> before(n + 1), prev(n + 1), cur(n + 1);
  for (size_t j = 0; j <= n; ++j) prev[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = static_cast<int>(i);
    for (size_t j = 1; j <= n; ++j) {
      const int cost = upper(a[i - 1]) == upper(b[j - 1]) ? 0 : 1;
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
      // Swapped neighbours cost one edit, counted from two rows up: "ab" to "ba" gives 1, not 2.
      if (i > 1 && j > 1 && upper(a[i - 1]) == upper(b[j - 2]) && upper(a[i - 2]) == upper(b[j - 1]))
        cur[j] = std::min(cur[j], before[j - 2] + 1);
    }
    // After both swaps prev holds the row just filled and before the one above it; cur is an old
    // row to be overwritten.
    std::swap(before, prev);
    std::swap(prev, cur);
  }
  return prev[n];
}

std::string nearest_word(std::string_view word, std::span<const std::string_view> candidates) {
  return nearest_of(word, candidates);
}
std::string nearest_word(std::string_view word, std::span<const std::string> candidates) {
  return nearest_of(word, candidates);
}

}  // namespace qx
