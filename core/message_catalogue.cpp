/*
 * Turns message texts written in a small notation into line and piece structures, and renders them
 * with parameters. MessageCatalogue::load parses each source, collects faults instead of stopping,
 * and sorts the good texts by number, which the binary search in find depends on. render_message
 * then takes a parsed text and the parameters and returns finished lines. It checks no widths or
 * parameter numbers itself, because the parser has already refused bad ones.
 */
#include "core/message_catalogue.h"

#include <algorithm>
#include <cctype>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/fixed_text.h"

namespace qx {

namespace {

constexpr int32_t k_max_width = 512;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool starts_with_word(std::string_view s, size_t pos, std::string_view word) {
  return s.substr(pos, word.size()) == word;
}

// Reads an unsigned decimal number of at most 6 digits at `pos`.
bool read_number(std::string_view s, size_t& pos, int32_t& value) {
  // Six digits keep the value within int32_t. A seventh digit stays unread at `pos`, so the caller
  // meets it as an unexpected character: {1234567} is a bad place. Without any digit, `pos` and
  // `value` stay unchanged.
  size_t start = pos;
  int32_t v = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && pos - start < 6) {
    v = v * 10 + (s[pos] - '0');
    ++pos;
  }
  if (pos == start) return false;
  value = v;
  return true;
}

// A place in braces, `pos` at the opening brace.
bool parse_place(std::string_view s, size_t& pos, MessagePiece& piece, std::string& error) {
  // Accepted forms are {1} to {3} for a whole text, {1t} and {2t} for a trimmed one, and {n:w} for
  // a field of w columns.
  size_t close = s.find('}', pos);
  if (close == std::string_view::npos) {
    error = "unclosed place";
    return false;
  }
  std::string_view body = s.substr(pos + 1, close - pos - 1);
  pos = close + 1;
  size_t p = 0;
  int32_t param = 0;
  if (!read_number(body, p, param)) {
    error = "place without a parameter number";
    return false;
  }
  if (p == body.size()) {
    if (param < 1 || param > 3) {
      error = "place {" + std::string(body) + "} needs a width";
      return false;
    }
    piece.kind = MessagePiece::Kind::text;
    piece.param = param;
    return true;
  }
  if (body.substr(p) == "t") {
    if (param != 1 && param != 2) {
      error = "trimmed place {" + std::string(body) + "} is not a text of TEXT1 or TEXT2";
      return false;
    }
    piece.kind = MessagePiece::Kind::text_trimmed;
    piece.param = param;
    return true;
  }
  if (body[p] != ':') {
    error = "bad place {" + std::string(body) + "}";
    return false;
  }
  ++p;
  int32_t width = 0;
  if (!read_number(body, p, width) || p != body.size() || width < 1 || width > k_max_width) {
    error = "bad width in place {" + std::string(body) + "}";
    return false;
  }
  piece.width = width;
  piece.param = param;
  // With a width, the number selects the source: {2:10} is TEXT2 in 10 columns, {4:6} prints the
  // ival parameter in 6, and {12:5} prints the constant 12 itself in 5.
  if (param == 1 || param == 2) {
    piece.kind = MessagePiece::Kind::text_width;
  } else if (param == 4) {
    piece.kind = MessagePiece::Kind::number_width;
  } else if (param > 4) {
    piece.kind = MessagePiece::Kind::fixed_number;
  } else {
    error = "TEXT3 has no fixed-width place";
    return false;
  }
  return true;
}

// A literal in double quotes, `pos` at the opening quote.
bool parse_literal(std::string_view s, size_t& pos, MessagePiece& piece, std::string& error) {
  std::string utf8;
  size_t p = pos + 1;
  while (p < s.size() && s[p] != '"') {
    // \" is the only escape; a backslash before another character is kept as it stands.
    if (s[p] == '\\' && p + 1 < s.size() && s[p + 1] == '"') {
      utf8 += '"';
      p += 2;
    } else {
      utf8 += s[p++];
    }
  }
  if (p >= s.size()) {
    error = "unclosed literal";
    return false;
  }
  pos = p + 1;
  piece.kind = MessagePiece::Kind::literal;
  // Converted once at parse time, so rendering can append the bytes unchanged.
  piece.literal = utf8_to_cp1252(utf8);
  return true;
}

// A text in exactly `width` columns: blanks before a shorter one, the first
// `width` characters of a longer one.
void append_text_field(std::string& out, std::string_view text, int32_t width) {
  size_t w = static_cast<size_t>(width);
  if (text.size() >= w) {
    out.append(text.substr(0, w));
  } else {
    out.append(w - text.size(), ' ');
    out.append(text);
  }
}

// A number other than 1 or 2 is taken as TEXT3, which is optional: when it is absent, the result
// is empty and `present` is false.
std::string_view text_param(const MessageParams& p, int32_t which, bool& present) {
  present = true;
  if (which == 1) return p.text1;
  if (which == 2) return p.text2;
  if (p.text3) return *p.text3;
  present = false;
  return {};
}

}  // namespace

// On failure `out` may hold the lines read so far and only `error` is meaningful. The message
// number is not part of the notation; load fills it in.
bool parse_message_notation(std::string_view s, MessageText& out, std::string& error) {
  out.lines.assign(1, MessageLine{});
  size_t pos = 0;
  bool piece_seen = false;  // on the current line
  while (true) {
    while (pos < s.size() && is_blank(s[pos])) ++pos;
    if (pos >= s.size()) break;
    // Valid only until the next emplace_back on the lines, so the "/" branch must not use it after
    // adding one.
    MessageLine& line = out.lines.back();
    MessagePiece piece;
    char c = s[pos];
    if (c == '"') {
      if (!parse_literal(s, pos, piece, error)) return false;
    } else if (c == '{') {
      if (!parse_place(s, pos, piece, error)) return false;
    } else if (c == '/') {
      // Each line needs a piece before its "/", and the check after the loop asks the same of the
      // last line. A blank line is therefore written as an empty literal "".
      if (!piece_seen) {
        error = "empty line";
        return false;
      }
      ++pos;
      out.lines.emplace_back();
      piece_seen = false;
      continue;
    } else if (starts_with_word(s, pos, "(without the 5 leading blanks)")) {
      pos += std::string_view("(without the 5 leading blanks)").size();
      // The first line has the number where others have the indent. The remark is not a piece, so
      // a line holding nothing else still counts as empty.
      if (out.lines.size() == 1) {
        error = "the first line always starts with the number";
        return false;
      }
      line.indented = false;
      continue;
    } else if (starts_with_word(s, pos, "one blank")) {
      pos += std::string_view("one blank").size();
      // The kind is not set here or for the skips below; both rely on the default kind of
      // MessagePiece.
      piece.literal = " ";
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      int32_t n = 0;
      if (!read_number(s, pos, n) || n < 1 || n > k_max_width ||
          !starts_with_word(s, pos, " blanks")) {
        error = "bad skip";
        return false;
      }
      pos += std::string_view(" blanks").size();
      piece.literal.assign(static_cast<size_t>(n), ' ');
    } else {
      error = "unexpected character at " + std::to_string(pos);
      return false;
    }
    line.pieces.push_back(std::move(piece));
    piece_seen = true;
  }
  if (!piece_seen) {
    error = "empty line";
    return false;
  }
  // A further line made of one empty piece is an empty line.
  for (size_t i = 1; i < out.lines.size(); ++i) {
    MessageLine& line = out.lines[i];
    // Without this, an intended empty line would come out as 5 blanks. The loop starts at 1
    // because the first line carries the number.
    if (line.pieces.size() == 1 && line.pieces[0].kind == MessagePiece::Kind::literal &&
        line.pieces[0].literal.empty()) {
      line.indented = false;
    }
  }
  return true;
}

// Take number 17 and the notation "Error in" one blank {1t} / {4:6}. With TEXT1 "Pump  " and ival
// 42, the first line is 17 in 5 columns followed at once by "Error in Pump", the second 5 blanks
// and 42 in 6 columns.
std::vector<std::string> render_message(const MessageText& text, const MessageParams& params) {
  std::vector<std::string> lines;
  lines.reserve(text.lines.size());
  for (size_t i = 0; i < text.lines.size(); ++i) {
    const MessageLine& line = text.lines[i];
    std::string out;
    if (i == 0) {
      put_I(out, text.number, 5);
    } else if (line.indented) {
      out.assign(5, ' ');
    }
    for (const MessagePiece& piece : line.pieces) {
      bool present = true;
      switch (piece.kind) {
        case MessagePiece::Kind::literal:
          out += piece.literal;
          break;
        case MessagePiece::Kind::text: {
          std::string_view t = text_param(params, piece.param, present);
          if (present) out += t;
          break;
        }
        case MessagePiece::Kind::text_trimmed:
          out += trim_right_blanks(text_param(params, piece.param, present));
          break;
        case MessagePiece::Kind::text_width:
          append_text_field(out, text_param(params, piece.param, present), piece.width);
          break;
        case MessagePiece::Kind::number_width:
          put_I(out, params.ival, piece.width);
          break;
        case MessagePiece::Kind::fixed_number:
          put_I(out, piece.param, piece.width);
          break;
      }
    }
    lines.push_back(std::move(out));
  }
  return lines;
}

// Replaces the earlier contents. Faulty texts are left out and reported, and the catalogue counts
// as loaded even when there are faults.
void MessageCatalogue::load(std::span<const MessageSource> sources) {
  texts_.clear();
  faults_.clear();
  texts_.reserve(sources.size());
  for (const MessageSource& src : sources) {
    MessageText text;
    std::string error;
    if (!parse_message_notation(src.notation, text, error)) {
      faults_.push_back(std::to_string(src.number) + ": " + error);
      continue;
    }
    text.number = src.number;
    texts_.push_back(std::move(text));
  }
  // Stable, so among equal numbers the one given first in the sources stays first and is the one
  // kept below.
  std::stable_sort(texts_.begin(), texts_.end(),
                   [](const MessageText& a, const MessageText& b) { return a.number < b.number; });
  auto dup = std::adjacent_find(texts_.begin(), texts_.end(),
                                [](const MessageText& a, const MessageText& b) { return a.number == b.number; });
  while (dup != texts_.end()) {
    faults_.push_back(std::to_string(dup->number) + ": number given twice");
    // erase returns the element after the removed one; one step back is the kept text, which is
    // then compared with its new neighbour. A number given three times thus yields two faults and
    // one text.
    dup = texts_.erase(dup + 1) - 1;
    dup = std::adjacent_find(dup, texts_.end(),
                             [](const MessageText& a, const MessageText& b) { return a.number == b.number; });
  }
  loaded_ = true;
}

// The pointer leads into the catalogue's own vector, so the next load invalidates it. An unknown
// number gives nullptr.
const MessageText* MessageCatalogue::find(int32_t number) const {
  auto it = std::lower_bound(texts_.begin(), texts_.end(), number,
                             [](const MessageText& t, int32_t n) { return t.number < n; });
  if (it == texts_.end() || it->number != number) return nullptr;
  return &*it;
}

}  // namespace qx
