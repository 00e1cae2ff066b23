// The two-level state values of an element record, listed once per kind.
//
// A state value that a step changes is a pair: index 0 the end of the
// current step (written by the step), index 1 the start of the step (as the
// last commit left it). A kind lists its pairs once, in the order of its
// block in the system-state file, in one struct with one function template
//
//   struct MyKindPairs {
//     template <typename Fields>
//     static void fields(MY_RECORD& r, Fields& f) {
//       f.pair("HN", r.HN);                      // std::array<T, 2>
//       f.pairs("Qout", r.QOUT, {.commit = 3});  // std::array<std::array<T, 2>, N>
//       f.grid("UFFLA", r.UFFLA, {.commit = 1}); // std::array<std::array<std::array<T, 2>, C>, N>
//       f.pair("Sbas2", r.Sbas2, {.commit = 0, .block = false});
//     }
//   };
//
// and the three walks at the end, state_pairs_commit<MyKindPairs>(r),
// state_pairs_start<MyKindPairs>(r) and state_pairs_block<MyKindPairs>(key,
// r), read that one list: the end-of-step commit
// (old half := new half), the start of a run (both halves emptied) and the
// block of the state file (written or read in the file's direction). T is
// float (a line of single-precision values) or double.
//
// Block forms: a pair is one line of its two values; a list of N pairs is
// an N x 2 table (line 1 the N current values, line 2 the N committed
// ones); a grid of N x C pairs is one N x C table per time level, current
// first, line c holding the N values of column c.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>

#include "network/system_state_file.h"

namespace qx {

// How one entry of the list takes part in the three walks.
struct PairUse {
  // Pairs the commit copies: of a list its first `commit` pairs, of a grid
  // the first `commit` columns of every row; all by default, 0 for none.
  size_t commit = std::numeric_limits<size_t>::max();
  bool block = true;  // held in the state block
  bool start = true;  // emptied (both halves) at the start of a run
  // Read only where the block holds it next: a value the block gained later,
  // which files written before it lack (the pair then keeps what it holds).
  bool optional = false;
};

template <typename T>
using StatePair = std::array<T, 2>;

// old half := new half of every pair the list commits.
struct PairCommit {
  template <typename T>
  void pair(std::string_view, StatePair<T>& p, PairUse u = {}) {
    if (u.commit > 0) p[1] = p[0];
  }
  template <typename T, size_t N>
  void pairs(std::string_view, std::array<StatePair<T>, N>& a, PairUse u = {}) {
    for (size_t i = 0; i < N && i < u.commit; ++i) a[i][1] = a[i][0];
  }
  template <typename T, size_t N, size_t C>
  void grid(std::string_view, std::array<std::array<StatePair<T>, C>, N>& a, PairUse u = {}) {
    for (std::array<StatePair<T>, C>& row : a)
      for (size_t c = 0; c < C && c < u.commit; ++c) row[c][1] = row[c][0];
  }
};

// Both halves of every pair the start empties set to 0.
struct PairStart {
  template <typename T>
  void pair(std::string_view, StatePair<T>& p, PairUse u = {}) {
    if (u.start) p = {T(0), T(0)};
  }
  template <typename T, size_t N>
  void pairs(std::string_view, std::array<StatePair<T>, N>& a, PairUse u = {}) {
    if (u.start)
      for (StatePair<T>& p : a) p = {T(0), T(0)};
  }
  template <typename T, size_t N, size_t C>
  void grid(std::string_view, std::array<std::array<StatePair<T>, C>, N>& a, PairUse u = {}) {
    if (u.start)
      for (std::array<StatePair<T>, C>& row : a)
        for (StatePair<T>& p : row) p = {T(0), T(0)};
  }
};

// The block lines of the list under `key`, in the direction of the open
// state file. A line that fails does not stop the walk: the caller asks
// STATE_ERROR() at the end of its block.
class PairBlock {
 public:
  explicit PairBlock(std::string_view key) : key_(key) {}

  template <typename T>
  void pair(std::string_view name, StatePair<T>& p, PairUse u = {}) {
    if (!u.block) return;
    if (u.optional && STATE_IS_READING() && !STATE_NEXT_LINE_IS(name)) return;
    if constexpr (std::is_same_v<T, float>)
      STATE_R4ARR(key_, name, p);
    else
      STATE_R8ARR(key_, name, p);
  }
  template <typename T, size_t N>
  void pairs(std::string_view name, std::array<StatePair<T>, N>& a, PairUse u = {}) {
    if (!u.block) return;
    table<T, N, 2>(name, [&](size_t i, size_t j) -> T& { return a[i][j]; });
  }
  template <typename T, size_t N, size_t C>
  void grid(std::string_view name, std::array<std::array<StatePair<T>, C>, N>& a, PairUse u = {}) {
    if (!u.block) return;
    for (size_t level = 0; level < 2; ++level)
      table<T, N, C>(name, [&](size_t i, size_t c) -> T& { return a[i][c][level]; });
  }

 private:
  // An m x n table addressed as get(i, j), held column by column: line j
  // holds get(0..m-1, j).
  template <typename T, size_t M, size_t N, typename Get>
  void table(std::string_view name, Get get) {
    std::array<T, M * N> v{};
    for (size_t j = 0; j < N; ++j)
      for (size_t i = 0; i < M; ++i) v[j * M + i] = get(i, j);
    if constexpr (std::is_same_v<T, float>)
      STATE_R4ARR2D(key_, name, static_cast<int32_t>(M), static_cast<int32_t>(N), v);
    else
      STATE_R8ARR2D(key_, name, static_cast<int32_t>(M), static_cast<int32_t>(N), v);
    if (STATE_IS_READING())
      for (size_t j = 0; j < N; ++j)
        for (size_t i = 0; i < M; ++i) get(i, j) = v[j * M + i];
  }

  std::string_view key_;
};

// The three walks over the list List::fields(record, fields).
template <typename List, typename Record>
void state_pairs_commit(Record& r) {
  PairCommit f;
  List::fields(r, f);
}
template <typename List, typename Record>
void state_pairs_start(Record& r) {
  PairStart f;
  List::fields(r, f);
}
template <typename List, typename Record>
void state_pairs_block(std::string_view key, Record& r) {
  PairBlock f(key);
  List::fields(r, f);
}

}  // namespace qx
