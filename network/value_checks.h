// The check that the values an object hands to its result series are finite
// numbers, with the log's ERROR entry that names the object, the value and
// the step's date when one is not.
#pragma once
#include <span>
#include <string_view>

namespace qx {

// Whether every value is a finite number. When one is not, the log gets an
// ERROR that names the element, what the value is (`what`, with the value's
// 1-based position when there are several), the value and the step's date
// (DD.MM.YYYY hh:mm), and the result is false: the step fails. One comparison
// per value while all are finite.
bool step_values_finite(std::string_view element_key, std::string_view what, std::span<const float> values,
                        std::string_view date_text);
bool step_values_finite(std::string_view element_key, std::string_view what, double value,
                        std::string_view date_text);
// The same for the values of any object that gives results: `subject`
// says what it is ("Element", "Groundwater object"), `name` names it
// (trailing blanks are dropped).
bool object_values_finite(std::string_view subject, std::string_view name, std::string_view what,
                          std::span<const float> values, std::string_view date_text);

}  // namespace qx
