/*
 * Implements length-prefixed strings and arrays of them with any number of dimensions. A string
 * pointer points just past its hidden length, so only pointers made by these functions may go to
 * SysStringLen or SysFreeString. An array owns its elements: strings are copied on the way in and
 * out, so the caller still frees what it put and what it got.
 */
#include "core/platform/ole_automation.h"

#include <cstring>
#include <new>
#include <vector>

namespace qx::ole {

struct SAFEARRAY {
  std::vector<SAFEARRAYBOUND> bounds;
  std::vector<BSTR> elements;  // dimension 1 varies fastest
};

namespace {

// The string's block: the 32-bit length in the first two code units, then
// the characters, then a NUL.
constexpr size_t kPrefix = 2;

// `len` counts code units, so a NUL inside the text survives a copy. The block has room for the
// prefix and the final NUL.
BSTR alloc_len(const OLECHAR* s, uint32_t len) {
  OLECHAR* block = new (std::nothrow) OLECHAR[kPrefix + size_t{len} + 1];
  if (block == nullptr) return nullptr;
  std::memcpy(block, &len, sizeof len);
  if (len > 0) std::memcpy(block + kPrefix, s, size_t{len} * sizeof(OLECHAR));
  block[kPrefix + len] = u'\0';
  return block + kPrefix;
}

// Position of the element in `elements`, or -1 when an index is outside its
// dimension.
int64_t offset_of(const SAFEARRAY& sa, const int32_t* indices) {
  // With two dimensions of 3 and 4 elements, both starting at 1, the indices (2, 3) give 1 * 1 + 2
  // * 3 = 7.
  int64_t offset = 0;
  int64_t stride = 1;
  for (size_t k = 0; k < sa.bounds.size(); ++k) {
    int64_t rel = int64_t{indices[k]} - sa.bounds[k].lLbound;
    if (rel < 0 || rel >= int64_t{sa.bounds[k].cElements}) return -1;
    offset += rel * stride;
    stride *= sa.bounds[k].cElements;
  }
  return offset;
}

HRESULT bound(const SAFEARRAY* sa, uint32_t nDim, int32_t* out, bool upper) {
  if (sa == nullptr || out == nullptr) return E_INVALIDARG;
  if (nDim < 1 || nDim > sa->bounds.size()) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& b = sa->bounds[nDim - 1];
  *out = upper ? static_cast<int32_t>(int64_t{b.lLbound} + b.cElements - 1) : b.lLbound;
  return S_OK;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* s) {
  if (s == nullptr) return nullptr;
  uint32_t len = 0;
  while (s[len] != u'\0') ++len;
  return alloc_len(s, len);
}

uint32_t SysStringLen(BSTR s) {
  if (s == nullptr) return 0;
  uint32_t len = 0;
  std::memcpy(&len, s - kPrefix, sizeof len);
  return len;
}

void SysFreeString(BSTR s) {
  if (s != nullptr) delete[] (s - kPrefix);
}

SAFEARRAY* SafeArrayCreate(uint32_t cDims, const SAFEARRAYBOUND* bounds) {
  if (cDims == 0 || bounds == nullptr) return nullptr;
  uint64_t count = 1;
  for (uint32_t k = 0; k < cDims; ++k) {
    // The upper bound is worked out in 64 bits and must fit 32, which keeps the cast in bound()
    // exact. Lower bound 1 with 5 elements gives 5.
    int64_t ub = int64_t{bounds[k].lLbound} + bounds[k].cElements - 1;
    if (ub > INT32_MAX || ub < INT32_MIN) return nullptr;
    count *= bounds[k].cElements;
    // Checking after each factor keeps the product from wrapping in 64 bits.
    if (count > (uint64_t{1} << 32)) return nullptr;
  }
  try {
    auto* sa = new SAFEARRAY;
    sa->bounds.assign(bounds, bounds + cDims);
    sa->elements.assign(count, nullptr);
    return sa;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

HRESULT SafeArrayDestroy(SAFEARRAY* sa) {
  if (sa == nullptr) return S_OK;
  for (BSTR b : sa->elements) SysFreeString(b);
  delete sa;
  return S_OK;
}

uint32_t SafeArrayGetDim(const SAFEARRAY* sa) {
  return sa == nullptr ? 0 : static_cast<uint32_t>(sa->bounds.size());
}

HRESULT SafeArrayGetLBound(const SAFEARRAY* sa, uint32_t nDim, int32_t* lb) {
  return bound(sa, nDim, lb, false);
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* sa, uint32_t nDim, int32_t* ub) {
  return bound(sa, nDim, ub, true);
}

HRESULT SafeArrayGetElement(const SAFEARRAY* sa, const int32_t* indices, BSTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (sa == nullptr || indices == nullptr) return E_INVALIDARG;
  int64_t at = offset_of(*sa, indices);
  if (at < 0) return DISP_E_BADINDEX;
  BSTR e = sa->elements[static_cast<size_t>(at)];
  // An element never set is a success with a null result.
  if (e == nullptr) return S_OK;
  *out = alloc_len(e, SysStringLen(e));
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* sa, const int32_t* indices, BSTR value) {
  if (sa == nullptr || indices == nullptr) return E_INVALIDARG;
  int64_t at = offset_of(*sa, indices);
  if (at < 0) return DISP_E_BADINDEX;
  // The copy is made before the old string is freed, so running out of memory leaves the element
  // as it was, and `value` may even be the stored string itself.
  BSTR copy = nullptr;
  if (value != nullptr) {
    copy = alloc_len(value, SysStringLen(value));
    if (copy == nullptr) return E_OUTOFMEMORY;
  }
  BSTR& slot = sa->elements[static_cast<size_t>(at)];
  SysFreeString(slot);
  slot = copy;
  return S_OK;
}

}  // namespace qx::ole
