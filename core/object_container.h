// The one container of object records that every kind of object uses.
//
// Records are stored in one block, slot i at [i-1], with the parallel
// identifier table: 0 marks a free slot, a taken slot holds its own number.
// A slot is taken in two steps, as the object modules do it: NEWID reserves
// the first free slot, CREATE puts a fresh record into a slot (reserving it
// when that has not happened). GET sees created records only. Keys, where a
// kind has them, are found through a hash map (the lowest slot that bears a
// key wins), so neither creation nor look-up scans the slots.
#pragma once
#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/fixed_text.h"

namespace qx {

// Largest number of slots a container may be asked for. A count read from
// input above it is refused like a failed allocation.
inline constexpr int32_t OBJECT_CONTAINER_MAX = 50'000'000;

template <class Record>
class ObjectContainer {
 public:
  // Sizes the container for n records, every slot free. A negative n, one
  // above OBJECT_CONTAINER_MAX or a failed allocation writes message 50
  // with the caller's kind text and leaves the container empty.
  bool ALLOCATE(int32_t n, std::string_view kind) {
    if (allocate_quietly(n)) return true;
    MSG_ERROR(MSG_NO_MEMORY, kind, "    ", 0);
    return false;
  }

  // As ALLOCATE, without a message: a caller whose failure has texts of its
  // own writes them.
  bool allocate_quietly(int32_t n) {
    FREE();
    if (n < 0 || n > OBJECT_CONTAINER_MAX) return false;
    try {
      records_.resize(static_cast<size_t>(n));
      ids_.assign(static_cast<size_t>(n), 0);
      created_.assign(static_cast<size_t>(n), 0);
      keys_.reserve(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      FREE();
      return false;
    }
    allocated_ = true;
    return true;
  }

  bool allocated() const { return allocated_; }
  // Number of slots.
  int32_t capacity() const { return static_cast<int32_t>(ids_.size()); }
  // Number of created records.
  int32_t count() const { return count_; }

  // Reserves the first free slot and returns its number; 0 when every slot
  // is taken (the caller writes its own message).
  int32_t NEWID() {
    const int32_t n = capacity();
    while (hint_ < n && ids_[static_cast<size_t>(hint_)] != 0) ++hint_;
    if (hint_ >= n) return 0;
    const int32_t slot = hint_ + 1;
    ids_[static_cast<size_t>(hint_)] = slot;
    ++hint_;
    return slot;
  }

  // A fresh record in slot 1..capacity (reserved if it was free); nullptr
  // for a slot outside. Creating a slot again replaces its record.
  Record* CREATE(int32_t slot) {
    if (slot < 1 || slot > capacity()) return nullptr;
    const size_t k = static_cast<size_t>(slot - 1);
    records_[k] = Record{};
    ids_[k] = slot;
    if (!created_[k]) {
      created_[k] = 1;
      ++count_;
    }
    return &records_[k];
  }

  // NEWID and CREATE in one: the new slot's number, 0 when full.
  int32_t NEWID_CREATE() {
    const int32_t slot = NEWID();
    if (slot > 0) CREATE(slot);
    return slot;
  }

  // The created record of slot i (1-based); nullptr for any other i.
  Record* GET(int32_t i) {
    if (i < 1 || i > capacity() || !created_[static_cast<size_t>(i - 1)]) return nullptr;
    return &records_[static_cast<size_t>(i - 1)];
  }
  const Record* GET(int32_t i) const { return const_cast<ObjectContainer*>(this)->GET(i); }

  // The identifier table's entry of slot i: i when taken, 0 when free or
  // outside.
  int32_t ID(int32_t i) const {
    if (i < 1 || i > capacity()) return 0;
    return ids_[static_cast<size_t>(i - 1)];
  }

  // Files `key` (trailing blanks ignored) for slot `slot`; the lowest slot
  // that bears a key is the one FIND gives.
  void set_key(int32_t slot, std::string_view key) {
    if (slot < 1 || slot > capacity()) return;
    auto [it, inserted] = keys_.try_emplace(std::string(trim_right_blanks(key)), slot);
    if (!inserted && slot < it->second) it->second = slot;
  }

  // The slot filed under `key` (trailing blanks ignored), 0 when none.
  int32_t FIND(std::string_view key) const {
    if (keys_.empty()) return 0;
    auto it = keys_.find(std::string(trim_right_blanks(key)));
    return it == keys_.end() ? 0 : it->second;
  }

  // Frees one slot (its key stays filed only if another slot bears it).
  void release(int32_t slot) {
    if (slot < 1 || slot > capacity()) return;
    const size_t k = static_cast<size_t>(slot - 1);
    if (created_[k]) --count_;
    created_[k] = 0;
    ids_[k] = 0;
    records_[k] = Record{};
    hint_ = std::min(hint_, slot - 1);
    for (auto it = keys_.begin(); it != keys_.end();) {
      it = it->second == slot ? keys_.erase(it) : std::next(it);
    }
  }

  // Releases every record and slot.
  void FREE() {
    records_.clear();
    records_.shrink_to_fit();
    ids_.clear();
    ids_.shrink_to_fit();
    created_.clear();
    created_.shrink_to_fit();
    keys_.clear();
    hint_ = 0;
    count_ = 0;
    allocated_ = false;
  }

  // Calls f(record) for every created record in slot order.
  template <class F>
  void for_each(F&& f) {
    for (size_t k = 0; k < records_.size(); ++k)
      if (created_[k]) f(records_[k]);
  }
  template <class F>
  void for_each(F&& f) const {
    for (size_t k = 0; k < records_.size(); ++k)
      if (created_[k]) f(records_[k]);
  }

  // Every slot's record in slot order (created or not).
  std::span<Record> records() { return records_; }
  std::span<const Record> records() const { return records_; }
  bool created(int32_t i) const {
    return i >= 1 && i <= capacity() && created_[static_cast<size_t>(i - 1)] != 0;
  }

 private:
  std::vector<Record> records_;
  std::vector<int32_t> ids_;
  std::vector<uint8_t> created_;
  std::unordered_map<std::string, int32_t> keys_;
  int32_t hint_ = 0;  // every slot before it is taken
  int32_t count_ = 0;
  bool allocated_ = false;
};

// Sizes several containers of one kind for n records each, in their order;
// the first that fails (and writes message 50) ends the sizing.
template <class... Containers>
bool allocate_containers(int32_t n, std::string_view kind, Containers&... containers) {
  return (containers.ALLOCATE(n, kind) && ...);
}

}  // namespace qx
