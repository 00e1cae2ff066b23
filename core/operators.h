// Operator keywords and their codes, applied to two single-precision values.
#pragma once
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/missing_values.h"

namespace qx {

inline constexpr int32_t OP_ADD = 1;
inline constexpr int32_t OP_SUB = 2;
inline constexpr int32_t OP_MUL = 3;
inline constexpr int32_t OP_DIV = 4;
inline constexpr int32_t OP_REPLACE = 5;
inline constexpr int32_t OP_MEAN = 6;
inline constexpr int32_t OP_MAX = 7;
inline constexpr int32_t OP_MIN = 8;
inline constexpr int32_t OP_SQRT = 9;
inline constexpr int32_t OP_EXP = 10;
inline constexpr int32_t OP_LESS = 11;
inline constexpr int32_t OP_GREATER = 12;
inline constexpr int32_t OP_NOT_EQUAL = 13;
inline constexpr int32_t OP_EQUAL = 14;
inline constexpr int32_t OP_ERRORVALUE = 15;
inline constexpr int32_t OP_NONE = -1;

// The code of an operator keyword ("+", "-", "*", "/", "MAX", "MIN",
// "REPLACE", "SQRT", "EXP", "<", ">", "<>", "ERRORVALUE"), compared exactly
// without trailing blanks; -1 for any other text.
int32_t OPERATOR_CODE(std::string_view text);

// Applies an operator code to a and b; operand choice 2 chooses b, any other
// a. False when the operation is refused (then the result is 0).
bool OPERATOR_APPLY(int16_t code, int16_t choice, float a, float b, float& result);

// The operator table itself, inline: OPERATOR_APPLY calls it, and a pass over
// many values calls it with a code fixed for the whole pass, so that the
// choice of the operation is made once.
inline bool operator_apply_inline(int32_t code, int16_t choice, float a, float b, float& result) {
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
