#include "app/state_publication.h"

#include <algorithm>
#include <span>

#include "network/state_vector.h"

namespace qx {

void publish_element_state(std::span<const float> state, int32_t& NFKT, std::span<StateName> keys,
                           std::span<double> discharges, const KindTraits& kind, ElementKindOps* ops, int32_t idobj) {
  int32_t n = 0;
  const StorageOps* storage = ops != nullptr && kind.has_volume ? ops->storage : nullptr;
  if (storage != nullptr && storage->NFUN && storage->GETFUNQ) {
    n = std::clamp(storage->NFUN(idobj), 0, STATE_FUNCTIONS_MAX);
    if (n > 0) {
      std::fill_n(keys.begin(), n, StateName());
      std::fill_n(discharges.begin(), n, 0.0);
      int32_t count = n;
      storage->GETFUNQ(idobj, count, keys, discharges);
      n = std::clamp(count, 0, n);
    }
  }
  NFKT = n;
  ZUST_PUT(state);
  ZUST_SETFKT(n, discharges, keys);
}

}  // namespace qx
