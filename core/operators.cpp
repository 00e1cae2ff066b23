/*
 * Looks up the code for an operator's text in a small table and forwards applying a code to the
 * inline table in the header.
 */
#include "core/operators.h"

#include <array>
#include <cmath>

#include "core/fixed_text.h"
#include "core/missing_values.h"

namespace qx {

namespace {

struct Keyword {
  std::string_view word;
  int32_t code;
};

// In the order of comparison.
constexpr std::array<Keyword, 13> kKeywords = {{
    {"+", OP_ADD}, {"-", OP_SUB}, {"*", OP_MUL}, {"/", OP_DIV}, {"MAX", OP_MAX},
    {"MIN", OP_MIN}, {"REPLACE", OP_REPLACE}, {"SQRT", OP_SQRT}, {"EXP", OP_EXP},
    {"<", OP_LESS}, {">", OP_GREATER}, {"<>", OP_NOT_EQUAL}, {"ERRORVALUE", OP_ERRORVALUE},
}};

}  // namespace

// No keyword maps to OP_MEAN or OP_EQUAL, so this lookup never returns 6 or 14.
int32_t OPERATOR_CODE(std::string_view text) {
  const std::string_view t = trim_right_blanks(text);
  for (const Keyword& k : kKeywords) {
    if (t == k.word) return k.code;
  }
  return OP_NONE;
}

bool OPERATOR_APPLY(int16_t code, int16_t choice, float a, float b, float& result) {
  return operator_apply_inline(code, choice, a, b, result);
}

}  // namespace qx
