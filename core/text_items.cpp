#include "core/text_items.h"

#include <new>

namespace qx {

namespace {

constexpr size_t kLineMax = 512;

std::string_view trim_blanks(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  size_t e = s.size();
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

// The pieces of a line for STR_SPLIT_ITEMS / STR_COUNT_ITEMS; calls
// take(piece) for every piece that counts and returns their number.
template <typename Take>
int32_t scan_pieces(std::string_view line, std::string_view keyword, Take&& take) {
  const std::string_view text = trim_right_blanks(line);
  if (text.empty()) return 0;
  const std::string_view key = trim_right_blanks(keyword);
  std::string_view sep = keyword;
  bool merge = false;
  if (key == "TAB") {
    sep = "\t";
  } else if (key == "BLANK") {
    sep = " ";
    merge = true;
  }
  const size_t L = text.size();
  if (sep.empty()) {
    // Nothing to split at: the whole line is one piece.
    take(trim_blanks(text));
    return 1;
  }
  // Width of a separator that is skipped; never 0, so the scan always moves.
  const size_t w = trim_right_blanks(sep).empty() ? sep.size() : trim_right_blanks(sep).size();
  int32_t count = 0;
  bool first = true;
  size_t t = 0;  // 0-based column
  auto piece = [&](std::string_view p) {
    if (first) {
      first = false;
      if (is_blank_text(p)) return;  // an empty or blank first piece is dropped
    }
    ++count;
    take(trim_blanks(p));
  };
  while (t < L) {
    const size_t p = text.find(sep, t);
    if (p == std::string_view::npos) {
      piece(text.substr(t));
      break;
    }
    if (p == t && (t == 0 || merge)) {
      t += w;
      continue;
    }
    piece(text.substr(t, p - t));
    t = p + sep.size();
  }
  return count;
}

}  // namespace

Text512 STR_ITEM(std::string_view line, std::string_view separator, int32_t n, bool* at_end,
                 bool keep_empty) {
  if (at_end) *at_end = false;
  std::string_view sep;
  std::string_view work;
  if (is_blank_text(separator)) {
    sep = " ";
    const size_t b = line.find_first_not_of(' ');
    work = b == std::string_view::npos ? std::string_view() : line.substr(b);
  } else {
    sep = trim_right_blanks(separator);
    work = line;
  }
  if (work.size() > kLineMax) work = work.substr(0, kLineMax);
  work = trim_right_blanks(work);
  const size_t L = work.size();
  const size_t w = sep.size();
  constexpr size_t npos = std::string_view::npos;
  auto search = [&](size_t from) { return from >= L ? npos : work.find(sep, from); };

  std::string_view item;
  size_t next = 0;  // 0-based column where the next item begins
  for (int32_t passed = 0; passed < n;) {
    size_t s = next;
    size_t p = search(s);
    if (passed > 0 && !keep_empty) {
      while (p != npos && p == s) {  // a run of separators counts as one
        s = p + w;
        p = search(s);
      }
    }
    ++passed;
    if (p == npos) {
      if (passed == n && s < L) item = work.substr(s);
      if (at_end) *at_end = true;
      break;
    }
    if (passed == n) {
      item = work.substr(s, p - s);
      break;
    }
    next = p + w;
  }

  // Tabs become blanks, then the item goes without leading and trailing blanks.
  size_t b = 0;
  while (b < item.size() && (item[b] == ' ' || item[b] == '\t')) ++b;
  size_t e = item.size();
  while (e > b && (item[e - 1] == ' ' || item[e - 1] == '\t')) --e;
  Text512 result(item.substr(b, e - b));
  for (size_t i = 0; i < e - b; ++i) {
    if (result[i] == '\t') result[i] = ' ';
  }
  return result;
}

int32_t STR_SPLIT_ITEMS(std::string_view line, std::string_view keyword,
                        std::vector<UTIL_CHAR_TYPE>& ITEMS) {
  const int32_t count = STR_COUNT_ITEMS(line, keyword);
  if (count == 0) return 0;
  ITEMS.clear();
  ITEMS.shrink_to_fit();
  try {
    ITEMS.assign(static_cast<size_t>(count) + 1, UTIL_CHAR_TYPE{" "});
    size_t i = 0;
    scan_pieces(line, keyword, [&](std::string_view p) {
      ++i;
      if (!p.empty()) ITEMS[i].TEXT.assign(p);
    });
  } catch (const std::bad_alloc&) {
    ITEMS.clear();
    ITEMS.shrink_to_fit();
    return 0;
  }
  return count;
}

int32_t STR_COUNT_ITEMS(std::string_view line, std::string_view keyword) {
  return scan_pieces(line, keyword, [](std::string_view) {});
}

}  // namespace qx
