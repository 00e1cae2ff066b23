#include "stats/stat_work.h"

#include <new>
#include <stdexcept>

namespace qx {
namespace {

StatWork g_work;

}  // namespace

StatWork& stat_work() { return g_work; }

void stat_work_reset() { g_work = StatWork{}; }

bool stat_work_size(std::vector<double>& v, size_t n) {
  try {
    v.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

}  // namespace qx
