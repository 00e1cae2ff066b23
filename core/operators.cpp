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

int32_t OPERATOR_CODE(std::string_view text) {
  const std::string_view t = trim_right_blanks(text);
  for (const Keyword& k : kKeywords) {
    if (t == k.word) return k.code;
  }
  return OP_NONE;
}

bool OPERATOR_APPLY(int16_t code, int16_t choice, float a, float b, float& result) {
  result = 0.0f;
  const float chosen = choice == 2 ? b : a;
  switch (code) {
    case OP_ADD: result = a + b; return true;
    case OP_SUB: result = a - b; return true;
    case OP_MUL: result = a * b; return true;
    case OP_DIV:
      if (!(std::fabs(b) > TOL_REAL)) return false;
      result = a / b;
      return true;
    case OP_REPLACE: result = chosen; return true;
    case OP_MEAN: result = (a + b) * 0.5f; return true;
    case OP_MAX: result = a > b ? a : b; return true;
    case OP_MIN: result = a < b ? a : b; return true;
    case OP_SQRT:
      if (choice == 1 && a > 0.0f) {
        result = std::sqrt(a);
      } else if (choice == 2 && b > 0.0f) {
        result = std::sqrt(b);
      } else if (a > 0.0f) {
        result = std::sqrt(a);
      } else {
        return false;
      }
      return true;
    case OP_EXP: result = choice == 1 ? std::pow(b, a) : std::pow(a, b); return true;
    case OP_LESS: result = a > b ? chosen : 0.0f; return true;
    case OP_GREATER: result = b > a ? chosen : 0.0f; return true;
    case OP_NOT_EQUAL: result = std::fabs(a - b) > TOL_REAL ? chosen : 0.0f; return true;
    case OP_EQUAL: result = std::fabs(a - b) <= TOL_REAL ? chosen : 0.0f; return true;
    case OP_ERRORVALUE:
      if (!is_missing_real(a)) return false;
      result = chosen;
      return true;
    default: return true;
  }
}

}  // namespace qx
