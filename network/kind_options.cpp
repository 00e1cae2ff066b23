#include "network/kind_options.h"

#include <algorithm>
#include <cstdint>

namespace qx {

namespace {

template <class F>
void each_option(F&& f) {
  for (const ElementKindOps& kind : element_kind_table().by_code)
    for (const KindOption& option : kind.options) f(option);
}

// A real as written, raised to the floor and divided (single precision, as
// the environment's values are read).
float real_of(const KindOption& o, double written) {
  const float x = std::max(static_cast<float>(written), static_cast<float>(o.floor));
  return x / static_cast<float>(o.divisor);
}

double integer_of(const KindOption& o, double written) { return std::max(written, o.floor) / o.divisor; }

}  // namespace

void kind_option_store(const KindOption& o, double written) {
  if (o.integer != nullptr) {
    double v = integer_of(o, written);
    if (o.limit == OptionLimit::clamp) {
      v = std::clamp(v, o.low, o.high);
    } else if (v < o.low || v > o.high) {
      v = integer_of(o, o.fallback);
    }
    *o.integer = static_cast<int32_t>(v);
    return;
  }
  const float low = static_cast<float>(o.low);
  const float high = static_cast<float>(o.high);
  float x = real_of(o, written);
  if (o.limit == OptionLimit::clamp) {
    x = std::clamp(x, low, high);
  } else if (x < low || x > high) {
    x = real_of(o, o.fallback);
  }
  if (o.real != nullptr) *o.real = x;
  if (o.real8 != nullptr) *o.real8 = static_cast<double>(x);
}

double kind_option_value(const KindOption& o) {
  if (o.integer != nullptr) return *o.integer;
  if (o.real != nullptr) return *o.real;
  if (o.real8 != nullptr) return *o.real8;
  return 0.0;
}

void kind_options_default() {
  each_option([](const KindOption& o) { kind_option_store(o, o.fallback); });
}

void kind_options_read(const std::function<double(const KindOption&)>& read) {
  each_option([&read](const KindOption& o) { kind_option_store(o, read(o)); });
}

const KindOption* kind_option_find(std::string_view section, std::string_view key) {
  const KindOption* found = nullptr;
  each_option([&](const KindOption& o) {
    if (found == nullptr && o.section == section && o.key == key) found = &o;
  });
  return found;
}

bool kind_option_set(std::string_view section, std::string_view key, double written) {
  const KindOption* o = kind_option_find(section, key);
  if (o == nullptr) return false;
  kind_option_store(*o, written);
  return true;
}

}  // namespace qx
