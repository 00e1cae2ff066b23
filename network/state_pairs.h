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
//       f.split("Vol", r.VOL, r.VOLSTART);       // a pair in two fields (now, old)
//       f.hook(MyTail{r});                       // what is no pair, see below
//     }
//   };
//
// and the walks at the end, state_pairs_commit<MyKindPairs>(r),
// state_pairs_start<MyKindPairs>(r) and state_pairs_block<MyKindPairs>(key,
// r), read that one list: the end-of-step commit (old half := new half), the
// start of a run (both halves emptied) and the block of the state file
// (written or read in the file's direction); state_pairs_restore moves the
// committed halves back for a repeated pass, and
// state_pairs_block_with<MyKindPairs>(lines, key, r) takes the block's lines
// through other record routines (see PairBlockOf). T is float (a line of
// single-precision values), double or bool (a line of logicals). A split
// pair is a pair whose two halves are two fields of the record, the value
// at the end of the step first. Arguments after the record reach fields()
// after the walk, for what the record does not tell itself (fields(r, f,
// network) for state_pairs_commit<List>(r, network)).
//
// Block forms: a pair, also a split one, is one line of its two values; a
// list of N pairs is an N x 2 table (line 1 the N current values, line 2 the
// N committed ones); a grid of N x C pairs is one N x C table per time
// level, current first, line c holding the N values of column c.
//
// A hook is a part of the record that is no pair (values moved on by their
// own routine, blocks of sub-objects): an object with any of
//
//   void commit();                       // at the end of a step
//   void start();                        // at the start of a run
//   template <typename Block> bool block(Block& b);  // its lines, at its place
//
// f.hook(h) calls what the walk stands for and skips what h lacks. A block
// hook writes or reads its lines through b (b.pair(...), b.key()); false
// ends the block there (the walk's ok() is false, no further lines).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "network/system_state_file.h"

namespace qx {

// How one entry of the list takes part in the walks.
struct PairUse {
  // Pairs the commit copies: of a list its first `commit` pairs, of a grid
  // the first `commit` columns of every row; all by default, 0 for none.
  size_t commit = std::numeric_limits<size_t>::max();
  bool block = true;  // held in the state block
  bool start = true;  // emptied (both halves) at the start of a run
  // Read only where the block holds it next: a value the block gained later,
  // which files written before it lack. The pair then takes `absent` in both
  // halves, or without it keeps what it holds.
  bool optional = false;
  std::optional<double> absent = std::nullopt;
};

template <typename T>
using StatePair = std::array<T, 2>;

// Half `To` := half `From` of every pair the list commits. The commit moves
// the new half (0) into the old one (1) and runs the hooks' commits; the
// restore moves the old half back into the new one, so that a repeated pass
// of a step starts from the values at the step's start.
template <size_t From, size_t To>
struct PairCopy {
  template <typename T>
  void pair(std::string_view, StatePair<T>& p, PairUse u = {}) {
    if (u.commit > 0) p[To] = p[From];
  }
  template <typename T, size_t N>
  void pairs(std::string_view, std::array<StatePair<T>, N>& a, PairUse u = {}) {
    for (size_t i = 0; i < N && i < u.commit; ++i) a[i][To] = a[i][From];
  }
  template <typename T, size_t N, size_t C>
  void grid(std::string_view, std::array<std::array<StatePair<T>, C>, N>& a, PairUse u = {}) {
    for (std::array<StatePair<T>, C>& row : a)
      for (size_t c = 0; c < C && c < u.commit; ++c) row[c][To] = row[c][From];
  }
  template <typename T>
  void split(std::string_view, T& now, T& old, PairUse u = {}) {
    if (u.commit == 0) return;
    if constexpr (To == 1) old = now;
    else now = old;
  }
  template <typename H>
  void hook(H&& h) {
    if constexpr (To == 1 && requires { h.commit(); }) h.commit();
  }
};
using PairCommit = PairCopy<0, 1>;
using PairRestore = PairCopy<1, 0>;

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
  template <typename T>
  void split(std::string_view, T& now, T& old, PairUse u = {}) {
    if (u.start) now = old = T(0);
  }
  template <typename H>
  void hook(H&& h) {
    if constexpr (requires { h.start(); }) h.start();
  }
};

// The lines of the open system-state file, through its own routines. A line
// that fails does not stop the walk: the caller asks STATE_ERROR() at the end
// of its block.
struct StateFileLines {
  static constexpr bool stop_at_failure = false;
  static bool reading() { return STATE_IS_READING(); }
  static bool next_is(std::string_view name) { return STATE_NEXT_LINE_IS(name); }
  static bool values(std::string_view key, std::string_view name, std::span<float> v) {
    return STATE_R4ARR(key, name, v);
  }
  static bool values(std::string_view key, std::string_view name, std::span<double> v) {
    return STATE_R8ARR(key, name, v);
  }
  static bool values(std::string_view key, std::string_view name, std::span<bool> v) {
    return STATE_LARR(key, name, v);
  }
  static bool table(std::string_view key, std::string_view name, int32_t m, int32_t n, std::span<float> v) {
    return STATE_R4ARR2D(key, name, m, n, v);
  }
  static bool table(std::string_view key, std::string_view name, int32_t m, int32_t n, std::span<double> v) {
    return STATE_R8ARR2D(key, name, m, n, v);
  }
};

// The block lines of the list under `key`, in the direction of the file
// that Lines reaches. Lines has values(key, name, span) for a line of
// values, and as the forms need table(key, name, m, n, span) and
// reading()/next_is(name) for optional lines (Lines without them read an
// optional line as any other); with stop_at_failure the first line that
// fails ends the walk.
template <typename Lines>
class PairBlockOf {
 public:
  explicit PairBlockOf(std::string_view key, Lines lines = {}) : key_(key), lines_(lines) {}

  std::string_view key() const { return key_; }
  // No line failed that ends the walk, and no hook ended the block.
  bool ok() const { return ok_; }

  template <typename T>
  void pair(std::string_view name, StatePair<T>& p, PairUse u = {}) {
    if (!u.block || !ok_) return;
    if constexpr (requires { lines_.reading(); lines_.next_is(name); }) {
      if (u.optional && lines_.reading() && !lines_.next_is(name)) {
        if (u.absent) p = {static_cast<T>(*u.absent), static_cast<T>(*u.absent)};
        return;
      }
    }
    line(lines_.values(key_, name, std::span<T>(p)));
  }
  template <typename T>
  void split(std::string_view name, T& now, T& old, PairUse u = {}) {
    StatePair<T> p{now, old};
    pair(name, p, u);
    now = p[0];
    old = p[1];
  }
  template <typename T, size_t N>
  void pairs(std::string_view name, std::array<StatePair<T>, N>& a, PairUse u = {}) {
    if (!u.block || !ok_) return;
    table<T, N, 2>(name, [&](size_t i, size_t j) -> T& { return a[i][j]; });
  }
  template <typename T, size_t N, size_t C>
  void grid(std::string_view name, std::array<std::array<StatePair<T>, C>, N>& a, PairUse u = {}) {
    if (!u.block || !ok_) return;
    for (size_t level = 0; level < 2 && ok_; ++level)
      table<T, N, C>(name, [&](size_t i, size_t c) -> T& { return a[i][c][level]; });
  }
  template <typename H>
  void hook(H&& h) {
    if constexpr (requires { h.block(*this); })
      if (ok_ && !h.block(*this)) ok_ = false;
  }

 private:
  void line(bool done) {
    if constexpr (Lines::stop_at_failure)
      if (!done) ok_ = false;
  }
  // An m x n table addressed as get(i, j), held column by column: line j
  // holds get(0..m-1, j).
  template <typename T, size_t M, size_t N, typename Get>
  void table(std::string_view name, Get get) {
    std::array<T, M * N> v{};
    for (size_t j = 0; j < N; ++j)
      for (size_t i = 0; i < M; ++i) v[j * M + i] = get(i, j);
    line(lines_.table(key_, name, static_cast<int32_t>(M), static_cast<int32_t>(N), std::span<T>(v)));
    if (lines_.reading())
      for (size_t j = 0; j < N; ++j)
        for (size_t i = 0; i < M; ++i) get(i, j) = v[j * M + i];
  }

  std::string_view key_;
  [[no_unique_address]] Lines lines_;
  bool ok_ = true;
};

using PairBlock = PairBlockOf<StateFileLines>;

// The walks over the list List::fields(record, fields, args...).
template <typename List, typename Record, typename... Args>
void state_pairs_commit(Record& r, Args&&... args) {
  PairCommit f;
  List::fields(r, f, args...);
}
template <typename List, typename Record, typename... Args>
void state_pairs_restore(Record& r, Args&&... args) {
  PairRestore f;
  List::fields(r, f, args...);
}
template <typename List, typename Record, typename... Args>
void state_pairs_start(Record& r, Args&&... args) {
  PairStart f;
  List::fields(r, f, args...);
}
// The block in the file's direction; false where a line that ends the walk
// failed or a hook ended the block.
template <typename List, typename Record, typename... Args>
bool state_pairs_block(std::string_view key, Record& r, Args&&... args) {
  PairBlock f(key);
  List::fields(r, f, args...);
  return f.ok();
}
template <typename List, typename Lines, typename Record, typename... Args>
bool state_pairs_block_with(Lines lines, std::string_view key, Record& r, Args&&... args) {
  PairBlockOf<Lines> f(key, lines);
  List::fields(r, f, args...);
  return f.ok();
}

}  // namespace qx
