// The element records of the flow network and their container.
//
// ELEMCONT holds one record per element in network order with its slot
// table (0 a free slot, a taken slot its own number); keys are found through
// the container's hash map. The walk upstream of an element
// (ELEM_MARKUP) and the cut to the sub-system upstream of a start element
// (ELEM_SUBSYSTEM) work on the reader's arrays before any record exists.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"

namespace qx {

inline constexpr int32_t ELEM_NZU_MAX = 8;  // inflow slots per element
inline constexpr int32_t ELEM_NAB_MAX = 3;  // outlets per element

using ElementKey = FixedText<4>;
using ElementName = FixedText<23>;

// The fields that the element pass and the step results touch at every
// step come first, in the record's first three cache lines: the outflows
// and inflows (current and previous) in the first, the numbers the look-up
// and the kind dispatch read, then the runoff components.
struct alignas(64) ELEMENT_RECORD {
  std::array<std::array<float, 3>, 2> QQAB{};     // outflow [current/previous][outlet] [m3/s]
  std::array<std::array<float, 3>, 2> QTAB{};     // second outflow [current/previous][outlet]
  std::array<float, 2> QQZU{};                    // inflow [current/previous] [m3/s]
  std::array<float, 2> QTZU{};                    // second inflow [current/previous]
  int32_t IDELEM = 0;
  int32_t IDOBJ = 0;
  int32_t KSYS = 0;
  std::array<float, 7> RKOMPZU{};                 // runoff components in [m3/s]
  std::array<std::array<float, 3>, 7> RKOMPAB{};  // runoff components out [component][outlet] [m3/s]
  int32_t NRELEM = 0;
  int32_t IDBIL = 0;
  bool LKNGBIL = false;
  bool LKNGWEL = false;
  std::array<int32_t, 8> IZU{};
  std::array<int32_t, 3> IAB{};
  std::array<int32_t, 3> RKOMPAB_IDOBJ{};
  float XKOORD = 0.0f;  // map position of the network drawing
  float YKOORD = 0.0f;
  float AE = 0.0f;   // own catchment area [km2]
  float AET = 0.0f;  // total catchment area upstream [km2]
  int32_t ORIENT = 0;
  ElementKey KENSYS;
  ElementName NAMSYS;
  std::array<ElementKey, 3> ABSYS;
};

struct ElementState {
  int32_t ELEM_MAX = 0;
  // The records in one block with their slot table and key index.
  ObjectContainer<ELEMENT_RECORD> ELEMCONT;
  int32_t count = 0;  // records created (a slot created twice counts twice)
  int32_t limit = 0;  // ELEM_GET's bound: the smaller of count and the slots
  // Raised by every allocation, creation and release (and kept across the
  // reset), so that what is derived from the records can tell it is stale.
  uint64_t generation = 1;
  // Results of ELEM_SUBSYSTEM, per element of the reader's arrays.
  std::vector<bool> ELEM_BMARKEDARR;
  std::vector<int32_t> IPOINTER;
};

ElementState& element_state();
void element_reset();

bool ELEM_ALLOCATE(int32_t n);
int32_t ELEM_NEWID();
bool ELEM_CREATE(int32_t slot, int32_t idelem, int32_t nrelem, std::string_view namsys,
                 std::string_view kensys, int32_t ksys, float xkoord, float ykoord, int32_t orient,
                 bool lkngbil, bool lkngwel, std::span<const int32_t, 8> izu,
                 std::span<const int32_t, 3> iab, std::span<const ElementKey, 3> absys);
int32_t ELEM_COUNT();
// Changes whenever records are allocated, created or released.
uint64_t element_generation();
ELEMENT_RECORD* ELEM_GET(int32_t i);
// The record of slot i (1-based) within the bound of ELEM_GET, nullptr for
// a slot without a record.
ELEMENT_RECORD* element_slot(int32_t i);
ElementKey ELEM_KEY(int32_t i);
int32_t ELEM_FIND(std::string_view key);
int32_t ELEM_GETOBJ(int32_t i);
int32_t ELEM_GETKSYS(int32_t i);
int32_t ELEM_GETIAB(int32_t i, int32_t k);
int32_t ELEM_GETIZU(int32_t i, int32_t m);
// QQAB(j, k), QTAB(j, k) and RKOMPAB(r, k) of element i (j 1 current, 2
// previous step; outlet k 1..3; component r 1..7); 0.0 out of range.
float ELEM_GETQQAB(int32_t i, int32_t j, int32_t k);
float ELEM_GETQTAB(int32_t i, int32_t j, int32_t k);
float ELEM_GETRKOMPAB(int32_t i, int32_t r, int32_t k);
// The same of a record at hand (0.0 for none).
float ELEM_QQAB_OF(const ELEMENT_RECORD* record, int32_t j, int32_t k);
float ELEM_QTAB_OF(const ELEMENT_RECORD* record, int32_t j, int32_t k);
// Sets the capacity without allocating; the element count restarts at 0
// when the capacity was above 0. True.
bool ELEM_SETMAX(int32_t n);
// Capacity and element count 0; nothing is released.
void ELEM_RESET();
// The object indices of element i's downstream elements of kind `kind`, in
// outlet order, in downstream[0 .. n-1] (the rest 0); returns n (0 to 3).
int32_t ELEM_PASSDOWN(int32_t i, int32_t kind, std::array<int32_t, 3>& downstream);
// For every element and outlet: the object index of a downstream catchment.
void ELEM_SETCOMPLINKS();
inline void ELEM_LINKCATCH() { ELEM_SETCOMPLINKS(); }
void ELEM_FREE();

// The network as the reader holds it, before records exist: parallel arrays
// indexed by position 0..n-1 (position j+1 in the messages), links 1-based.
struct NetworkArrays {
  std::vector<ElementName> NAMSYS;
  std::vector<ElementKey> KENSYS;
  std::vector<int32_t> KSYS;
  std::vector<std::array<ElementKey, 8>> ZUSYS;
  std::vector<std::array<ElementKey, 3>> ABSYS;
  std::vector<std::array<int32_t, 8>> IZU;
  std::vector<std::array<int32_t, 3>> IAB;
  std::vector<float> XKOORD, YKOORD;
  std::vector<int32_t> ORIENT;
  std::vector<bool> LKNGWEL, LKNGBIL;

  size_t size() const { return KENSYS.size(); }
  // Sizes every array for n elements (blank keys, zero links).
  void resize(size_t n);
};

// The number of inflow slots the upstream walk follows for a kind code:
// 8 for kinds 1 to 5, 7, 8 and 10; 0 for kinds 0, 6 and 9 and for every code
// outside 0..10.
int32_t ELEM_NZU(int32_t ksys);

// Marks `start` (1-based) and every element that drains to it; bmarked and
// ipointer are sized to the network; groundwater elements met are listed in
// grwsys. Returns the number of marked elements.
int32_t ELEM_MARKUP(int32_t start, const NetworkArrays& net, std::vector<bool>& bmarked,
                    std::vector<int32_t>& ipointer, std::vector<int32_t>& grwsys);

// Keeps the start element and everything upstream of it; renumbers IZU and
// IAB of `net` in place. All n elements when the start key is blank.
// 0 with message 3 (not found) or 2 (a groundwater start element).
int32_t ELEM_SUBSYSTEM(std::string_view start_key, NetworkArrays& net);

}  // namespace qx
