#include "network/value_checks.h"

#include <cmath>
#include <string>

#include "core/log_file.h"
#include "core/fixed_text.h"

namespace qx {

namespace {

[[gnu::cold]] bool report_not_finite(std::string_view subject, std::string_view name, std::string_view what,
                                     size_t position, size_t count, double value, std::string_view date_text) {
  std::string text = std::string(subject) + " " + std::string(trim_right_blanks(name)) + ": " + std::string(what);
  if (count > 1) text += " " + std::to_string(position);
  text += std::isnan(value) ? " is not a number (NaN)" : value > 0 ? " is infinite (+Inf)" : " is infinite (-Inf)";
  text += " at " + std::string(date_text);
  LOG_WRITE(text, LOG_KIND_ERROR());
  return false;
}

}  // namespace

bool step_values_finite(std::string_view element_key, std::string_view what, std::span<const float> values,
                        std::string_view date_text) {
  return object_values_finite("Element", element_key, what, values, date_text);
}

bool step_values_finite(std::string_view element_key, std::string_view what, double value,
                        std::string_view date_text) {
  if (std::isfinite(value)) [[likely]]
    return true;
  return report_not_finite("Element", element_key, what, 1, 1, value, date_text);
}

bool object_values_finite(std::string_view subject, std::string_view name, std::string_view what,
                          std::span<const float> values, std::string_view date_text) {
  for (size_t k = 0; k < values.size(); ++k) {
    if (!std::isfinite(values[k])) [[unlikely]]
      return report_not_finite(subject, name, what, k + 1, values.size(), values[k], date_text);
  }
  return true;
}

}  // namespace qx
