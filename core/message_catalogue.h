// Catalogues of numbered messages: every error and warning text of the
// system in English and German, held in the written notation of the
// message lists and parsed once into lines of pieces and places.
//
// Notation of one entry: the message's lines separated by " / "; literal
// pieces in double quotes (a \" inside is a plain double quote), written
// exactly with their blanks; places in braces:
//   {1} {2} {3}   TEXT1, TEXT2, TEXT3 as passed (trailing blanks kept)
//   {1t} {2t}     TEXT1, TEXT2 without trailing blanks
//   {1:w} {2:w}   TEXT1, TEXT2 right-aligned in w columns, cut to w
//   {4:w}         IVAL right-aligned in w columns, w asterisks when too wide
//   {50:3}        the fixed value 50 in 3 columns (any number in braces
//                 above 4 is such a fixed value)
// "one blank" and "5 blanks" between pieces stand for that many blank
// columns; "(without the 5 leading blanks)" marks a line that starts in
// column 1. A further line whose only piece is "" is an empty line.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// One catalogue entry as written in the source.
struct MessageSource {
  int32_t number;
  std::string_view notation;  // UTF-8
};

struct MessagePiece {
  enum class Kind : uint8_t {
    literal,        // `literal`, Windows-1252 bytes
    text,           // TEXT`param` as passed
    text_trimmed,   // TEXT`param` without trailing blanks
    text_width,     // TEXT`param` in `width` columns
    number_width,   // IVAL in `width` columns
    fixed_number,   // the value `param` in `width` columns
  };
  Kind kind = Kind::literal;
  std::string literal;
  int32_t param = 0;
  int32_t width = 0;
};

struct MessageLine {
  bool indented = true;  // further lines start with 5 blanks unless marked
  std::vector<MessagePiece> pieces;
};

struct MessageText {
  int32_t number = 0;
  std::vector<MessageLine> lines;
};

// The parameters of one message request. An absent TEXT3 writes nothing.
struct MessageParams {
  std::string_view text1;
  std::string_view text2;
  int32_t ival = 0;
  std::optional<std::string_view> text3;
};

// Parses one entry's notation. On a fault, returns false with a description
// in `error`; `out` is then unspecified.
bool parse_message_notation(std::string_view notation, MessageText& out, std::string& error);

// The message's lines with their places filled, without line ends: the
// first line begins with the number right-aligned in 5 columns, every
// indented further line with 5 blanks.
std::vector<std::string> render_message(const MessageText& text, const MessageParams& params);

// A parsed catalogue, sorted by number.
class MessageCatalogue {
 public:
  // Parses every entry. An entry that does not parse is left out and its
  // number and fault are recorded in faults().
  void load(std::span<const MessageSource> sources);
  bool loaded() const { return loaded_; }
  const MessageText* find(int32_t number) const;
  const std::vector<MessageText>& texts() const { return texts_; }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  bool loaded_ = false;
  std::vector<MessageText> texts_;
  std::vector<std::string> faults_;
};

// The four catalogues as written.
std::span<const MessageSource> error_texts_en();
std::span<const MessageSource> error_texts_de();
std::span<const MessageSource> warning_texts_en();
std::span<const MessageSource> warning_texts_de();

}  // namespace qx
