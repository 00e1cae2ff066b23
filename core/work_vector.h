// A vector for work arrays that are written whole before they are read (a
// series read into them): growing one leaves its new elements
// default-initialised, so a size taken for n values costs no pass of zeros
// over them. Everything else is std::vector; an element given a value
// (resize(n, x), assign, push_back) gets it as usual.
#pragma once
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace qx {

template <typename T>
struct WorkAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = WorkAllocator<U>;
  };
  WorkAllocator() noexcept = default;
  template <typename U>
  WorkAllocator(const WorkAllocator<U>&) noexcept {}

  // An element without a value is default-initialised (for double and
  // float: left as the memory holds it).
  template <typename U>
  void construct(U* p) noexcept(noexcept(::new(static_cast<void*>(p)) U)) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

template <typename T, typename U>
bool operator==(const WorkAllocator<T>&, const WorkAllocator<U>&) noexcept {
  return true;
}

template <typename T>
using WorkVector = std::vector<T, WorkAllocator<T>>;

}  // namespace qx
