// Stand-in for the platform's automation interfaces: wide-character strings
// owned by the string allocator (BSTR) and SafeArrays of them. A BSTR points
// to its characters, behind which the allocator keeps a NUL and in front of
// which it keeps the length, so it can be read like a wide C string. A null
// BSTR is the empty string. A SafeArray here holds BSTR elements only; it
// keeps its own copy of every element put into it and hands out copies.
#pragma once
#include <cstdint>

namespace qx::ole {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);

using OLECHAR = char16_t;
using BSTR = OLECHAR*;

// A new string holding the characters of `s` up to its first NUL; null for a
// null `s` or when memory runs out.
BSTR SysAllocString(const OLECHAR* s);
// The number of characters of `s` (0 for a null string).
uint32_t SysStringLen(BSTR s);
// Frees a string made by SysAllocString; a null string is ignored.
void SysFreeString(BSTR s);

struct SAFEARRAYBOUND {
  uint32_t cElements;  // number of elements of the dimension
  int32_t lLbound;     // its lower bound
};

struct SAFEARRAY;

// A new array of `cDims` dimensions (bounds[k] for dimension k + 1), every
// element a null string. Null when cDims is 0, an upper bound does not fit in
// 32 bits, or memory runs out.
SAFEARRAY* SafeArrayCreate(uint32_t cDims, const SAFEARRAYBOUND* bounds);
// Frees the array and every element; a null array is ignored.
HRESULT SafeArrayDestroy(SAFEARRAY* sa);

// The number of dimensions (0 for a null array).
uint32_t SafeArrayGetDim(const SAFEARRAY* sa);
// The lower / upper bound of dimension nDim (1-based).
HRESULT SafeArrayGetLBound(const SAFEARRAY* sa, uint32_t nDim, int32_t* lb);
HRESULT SafeArrayGetUBound(const SAFEARRAY* sa, uint32_t nDim, int32_t* ub);

// indices[k] is the index in dimension k + 1. GetElement stores a new copy of
// the element in *out (the caller frees it), or null on failure; PutElement
// replaces the element by a copy of `value`.
HRESULT SafeArrayGetElement(const SAFEARRAY* sa, const int32_t* indices, BSTR* out);
HRESULT SafeArrayPutElement(SAFEARRAY* sa, const int32_t* indices, BSTR value);

}  // namespace qx::ole
