// Parameters of system objects set by key: the entry point that parameter
// updates and the Monte-Carlo runs use, the look-up of a reservoir function
// that an update replaces, and the forwarding of an element's parameter
// update to the operations of its kind.
//
// An object is named loosely: by its family key ("KTR", "JGG", or an element
// kind such as "TAL"), by the index of a flow-network element, by the index
// of its object in its kind's container, or by the element number that the
// database gives the element. Controls and annual cycles are reached through
// the table of module-wide objects, the element kinds through the
// element-kind table; an empty slot sets nothing.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace qx {

// Sets the parameter `par_key`/`par_name` of the object to the values; 1
// when the family or the kind's setter reports it done, 0 otherwise (the
// catchment, inflow and urban-area setters always give 0). `element` is an
// element index, any value outside 1..count when none is known;
// `database_id` 0 when none.
int32_t ELEM_SETPARAM(std::string_view family, int32_t element, int32_t object_id, int32_t database_id,
                      std::string_view par_key, std::string_view par_name, int32_t n,
                      std::span<const double> values);

// The per-kind dispatch for the element with the index; 0 out of range.
int32_t ELEM_SETPARAM_BYINDEX(int32_t element, std::string_view par_key, std::string_view par_name, int32_t n,
                              std::span<const double> values);

// The id of the reservoir function that the key and name refer to; 0 when
// there is none.
int32_t ELEM_FKTFORKEY(std::string_view family, int32_t element, int32_t object_id, int32_t database_id,
                       std::string_view par_key, std::string_view par_name);

// The operations of the element in slot i handed to its kind with the
// element's object index; 0 or false when i is out of range, the element is
// of another kind or the kind has no such operation.
int32_t ELEM_TALUPDATE(int32_t i, std::string_view par_key, std::string_view par_name, int32_t n,
                       std::span<const double> values);
int32_t ELEM_TALFKTFORKEY(int32_t i, std::string_view par_key, std::string_view par_name);
bool ELEM_VERSETKNL(int32_t i, std::string_view par_key, std::string_view par_name, int32_t n,
                    std::span<const double> values);

}  // namespace qx
