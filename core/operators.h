// Operator keywords and their codes, applied to two single-precision values.
#pragma once
#include <cstdint>
#include <string_view>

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

}  // namespace qx
