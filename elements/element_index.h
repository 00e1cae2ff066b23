// Array slots of the int32_t indices of the element modules. A source file
// takes the counting it uses with a using-declaration (`using
// zero_based::at;`), so that files of both countings can share one
// compilation.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qx {

namespace zero_based {
// The slot of an index that counts from 0.
constexpr size_t at(int32_t i) { return static_cast<size_t>(i); }
}  // namespace zero_based

namespace one_based {
// The slot of an index that counts from 1.
constexpr size_t at(int32_t i) { return static_cast<size_t>(i - 1); }
}  // namespace one_based

}  // namespace qx
