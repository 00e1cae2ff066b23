/*
 * Gathers the release functions of a storage element and hands them, with the state buffer its
 * caller filled, to the current state vector.
 */
#include "app/state_publication.h"

#include <algorithm>
#include <span>

#include "network/state_vector.h"

namespace qx {

void publish_element_state(PublicationBuffers& pass, const KindTraits& kind, ElementKindOps* ops, int32_t idobj) {
  int32_t n = 0;
  const StorageOps* storage = ops != nullptr && kind.has_volume ? ops->storage : nullptr;
  if (storage != nullptr && storage->NFUN && storage->GETFUNQ) {
    n = std::clamp(storage->NFUN(idobj), 0, STATE_FUNCTIONS_MAX);
    if (n > 0) {
      std::fill_n(pass.VARCHAR.begin(), n, StateName());
      std::fill_n(pass.VARDBLE.begin(), n, 0.0);
      int32_t count = n;
      storage->GETFUNQ(idobj, count, pass.VARCHAR, pass.VARDBLE);
      // The count is held within the entries cleared above: with n 3, a count of 5 gives 3.
      n = std::clamp(count, 0, n);
    }
  }
  pass.NFKT = n;
  ZUST_PUT(pass.VARSNGL);
  ZUST_SETFKT(n, pass.VARDBLE, pass.VARCHAR);
}

}  // namespace qx
