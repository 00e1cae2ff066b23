// One table of the object-type catalogue: positions 1..n holding entry
// records that the table owns, with the count that look-ups go through and
// whether the table has been made at all.
//
// The table is made with its nominal number of positions; an entry is held
// only once a row (or a new-entry call) has put it there, so a section that
// announces more rows than its file holds costs no memory for the missing
// ones.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace qx {

template <typename Record>
class CatalogueTable {
 public:
  // Made by a section reader (or a resize), even when empty.
  bool made() const { return made_; }
  // The number of entries that look-ups go through (positions 1..count).
  int32_t count() const { return count_; }
  void set_count(int32_t n) { count_ = n; }
  // The number of positions the table was made with.
  int32_t positions() const { return positions_; }

  // Discards every entry; the table is no longer made.
  void release() {
    entries_.clear();
    entries_.shrink_to_fit();
    made_ = false;
    positions_ = 0;
    count_ = 0;
  }

  // Discards the old table and makes one with n positions, none holding an
  // entry yet. The count becomes n. False when the table cannot be made.
  bool make(int32_t n) {
    release();
    if (n < 0) return false;
    made_ = true;
    positions_ = n;
    count_ = n;
    return true;
  }

  // The entry at position pos (1..count), nullptr when the table is not made,
  // the position lies outside 1..count or holds no entry.
  Record* at(int32_t pos) const {
    if (!made_ || pos < 1 || pos > count_) return nullptr;
    const size_t i = static_cast<size_t>(pos - 1);
    return i < entries_.size() ? entries_[i].get() : nullptr;
  }

  // Puts a new entry with every field at its initial value at position pos
  // (1..positions), in place of the one held there; nullptr when the
  // position does not exist or the memory cannot be had.
  Record* new_entry(int32_t pos) {
    if (!made_ || pos < 1 || pos > positions_) return nullptr;
    const size_t i = static_cast<size_t>(pos - 1);
    std::unique_ptr<Record> e(new (std::nothrow) Record());
    if (!e) return nullptr;
    try {
      if (entries_.size() <= i) entries_.resize(i + 1);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    entries_[i] = std::move(e);
    return entries_[i].get();
  }

 private:
  std::vector<std::unique_ptr<Record>> entries_;
  bool made_ = false;
  int32_t positions_ = 0;
  int32_t count_ = 0;
};

}  // namespace qx
