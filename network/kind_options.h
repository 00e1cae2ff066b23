// The kinds' option rows (network/element_kinds.h) as the simulation
// environment's reader fills them: by section and key, for every kind in
// the table, without knowing which kind keeps which option.
#pragma once
#include <functional>
#include <string_view>

#include "network/element_kinds.h"

namespace qx {

// Every option of every kind takes the value its fallback gives.
void kind_options_default();
// Every option of every kind takes the value `read` gives for it: the value
// as written, or the option's fallback when the key is absent.
void kind_options_read(const std::function<double(const KindOption&)>& read);
// The option of the key takes the value as written; false when no kind has
// the key.
bool kind_option_set(std::string_view section, std::string_view key, double written);
// The option of the key, nullptr when no kind has it.
const KindOption* kind_option_find(std::string_view section, std::string_view key);
// Stores a value as written in the option's variable, limited as its row says.
void kind_option_store(const KindOption& option, double written);
// The value the kind keeps for the option.
double kind_option_value(const KindOption& option);

}  // namespace qx
