// The wide forms of the record passes of core/lanes_scan.h against their
// plain forms, bit for bit: what the rounds found and every cell of the
// values put, over record sets of a seeded generator (dates on and off the
// grid, values of every kind: signed zeros, denormals, infinities, the
// extremes, NaN payloads, the missing value and its neighbours, values
// that the step length carries onto it; counts that are no multiple of the
// lanes), plus cases by hand. Where the processor lacks the instructions
// of a form, the test of that form skips itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/lanes_scan.h"
#include "core/missing_values.h"

namespace qx::lanes_scan_test {
namespace {

using lanes::RecordRounds;

uint32_t fbits(float v) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

uint64_t dbits(double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

double from_bits(uint64_t u) {
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}

float float_of(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// The cells no pass writes: a NaN of its own payload.
const float kUnwritten = float_of(0x7fa5a5a5u);

// The missing value's neighbours: one step of single precision above it is
// not missing by the single test (0.00098 > 1e-6) but lies within 0.001, so
// that it is put as missing; two steps above lie beyond.
const float kMissingUp1 = std::nextafter(MISSING_VALUE, 0.0f);
const float kMissingUp2 = std::nextafter(kMissingUp1, 0.0f);
const float kMissingDown1 = std::nextafter(MISSING_VALUE, -1e9f);

// Values in range that are not the missing value, and values that are not.
const float kInRange[] = {0.0f,
                          -0.0f,
                          std::numeric_limits<float>::denorm_min(),
                          -std::numeric_limits<float>::denorm_min(),
                          FLT_MIN * 0.5f,
                          FLT_MIN,
                          FLT_MAX,
                          -FLT_MAX,
                          kMissingUp1,
                          kMissingUp2,
                          kMissingDown1,
                          1.0f,
                          -166.66665f,
                          -9999.999f / 60.0f,
                          -9999.999f / 15.0f,
                          -9999.999f / 1440.0f};
const float kOff[] = {MISSING_VALUE,
                      std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN(),
                      -std::numeric_limits<float>::quiet_NaN(),
                      float_of(0x7f800001u),   // a signalling NaN
                      float_of(0xffc12345u)};  // a NaN with a payload

const float kMinutes[] = {60.0f, 15.0f, 1440.0f, 1.0f, 5.0f, 10080.0f};

// A set of records: the grid's dates, the records (dates mostly on the
// grid) and a grid whose dates are the grid's and whose value words hold
// anything, which no pass reads.
struct RecordSet {
  int32_t m = 0;
  double S0 = 0, h = 0;
  float minutes = 60.0f;
  uint64_t first_bits = 0, step_bits = 0;  // the grid as bits, for the linear rounds
  std::vector<char> rec, grid;
};

struct Generator {
  std::mt19937_64 gen{20261230};

  float value(bool may_be_off) {
    switch (gen() % 5) {
      case 0:
        return kInRange[gen() % std::size(kInRange)];
      case 1:
        return may_be_off ? kOff[gen() % std::size(kOff)] : 2.5f;
      case 2: {
        const float f = float_of(static_cast<uint32_t>(gen()));
        return may_be_off || (std::isfinite(f) && f != MISSING_VALUE) ? f : -1.0f;
      }
      default:
        return std::ldexp(static_cast<float>(gen() % 100000) / 100.0f, static_cast<int>(gen() % 60) - 30) *
               ((gen() & 1) != 0 ? -1.0f : 1.0f);
    }
  }

  // m records on the grid S0 + i * h, or (linear) on first_bits + i *
  // step_bits; with `clean` no record is off, else some may be.
  RecordSet make(int32_t m, bool linear, bool clean) {
    RecordSet s;
    s.m = m;
    s.minutes = kMinutes[gen() % std::size(kMinutes)];
    // Dates in hours of our era and some of their steps; now and then an
    // awkward start or step.
    const double starts[] = {1048576.0, 17532.0 * 24.0, 17532.0 * 24.0 + 0.25, 1.0, 3.0e9};
    const double steps[] = {1.0, 0.25, 24.0, 1.0 / 60.0, 1.0 / 3.0, 168.0};
    s.S0 = starts[gen() % std::size(starts)];
    s.h = steps[gen() % std::size(steps)];
    s.first_bits = dbits(s.S0);
    s.step_bits = dbits(s.S0 + s.h) - s.first_bits;
    s.rec.assign(static_cast<size_t>(m) * lanes::kRecordBytes, '\0');
    s.grid.assign(static_cast<size_t>(m) * lanes::kRecordBytes, '\0');
    const uint64_t off_one_in = clean ? 0 : 1 + gen() % 40;
    for (int32_t i = 0; i < m; ++i) {
      const double on = linear ? from_bits(s.first_bits + static_cast<uint64_t>(i) * s.step_bits)
                               : s.S0 + static_cast<double>(i) * s.h;
      double d = on;
      if (off_one_in != 0 && gen() % off_one_in == 0) {
        const double odd[] = {std::nextafter(on, 0.0), std::nextafter(on, 1e300), -on, 0.0, -0.0,
                              std::numeric_limits<double>::quiet_NaN(), on + s.h};
        d = odd[gen() % std::size(odd)];
      }
      const float v = value(off_one_in != 0 && gen() % off_one_in == 0);
      char* r = s.rec.data() + static_cast<size_t>(i) * lanes::kRecordBytes;
      std::memcpy(r, &d, 8);
      std::memcpy(r + 8, &v, 4);
      char* g = s.grid.data() + static_cast<size_t>(i) * lanes::kRecordBytes;
      const auto junk = static_cast<uint32_t>(gen());
      std::memcpy(g, &on, 8);
      std::memcpy(g + 8, &junk, 4);
    }
    return s;
  }

  // A count of records: mostly short, no multiple of the lanes among them.
  int32_t count() { return static_cast<int32_t>(gen() % 8 == 0 ? 100 + gen() % 200 : gen() % 72); }
};

// The values the caller asks for (up to m and a little beyond) and the
// rounds' part of them, as the series preparation computes it.
struct Ask {
  int32_t put_to, put;
  bool check_rest;
  Ask(int32_t put_to_, int32_t m, int32_t width)
      : put_to(put_to_), put(std::min(put_to_, m) / width * width), check_rest(put >= put_to_) {}
};

void expect_same(const RecordRounds& w, const RecordRounds& p, const std::vector<float>& tw,
                 const std::vector<float>& tp, const char* form, int round) {
  ASSERT_EQ(w.next, p.next) << form << " set " << round;
  ASSERT_EQ(w.off, p.off) << form << " set " << round;
  for (size_t k = 0; k < tw.size(); ++k)
    ASSERT_EQ(fbits(tw[k]), fbits(tp[k])) << form << " set " << round << " value " << k;
}

constexpr int kSets = 4000;

// One of the rounds of width 16 or 8 against its plain form: the computed
// grid (0), the grid's records (1), the linear grid (2).
void compare_rounds(int kind, int32_t width, const char* form) {
  Generator g;
  int offs = 0, clean = 0;
  for (int r = 0; r < kSets; ++r) {
    const int32_t m = g.count();
    const RecordSet s = g.make(m, kind == 2, r % 2 == 0);
    const Ask ask(static_cast<int32_t>(g.gen() % (static_cast<uint64_t>(m) + 6)), m, width);
    std::vector<float> tw(static_cast<size_t>(m) + 4, kUnwritten), tp = tw;
    RecordRounds w, p;
    if (kind == 0) {
      w = width == 16 ? lanes::wide::grid_rounds16(s.rec.data(), m, s.S0, s.h, s.minutes, ask.put, ask.check_rest,
                                                   tw.data())
                      : lanes::wide::grid_rounds8(s.rec.data(), m, s.S0, s.h, s.minutes, ask.put, ask.check_rest,
                                                  tw.data());
      p = lanes::plain::grid_rounds(s.rec.data(), m, s.S0, s.h, s.minutes, ask.put, ask.check_rest, width,
                                    tp.data());
    } else if (kind == 1) {
      w = lanes::wide::grid_rounds8_records(s.rec.data(), s.grid.data(), m, s.minutes, ask.put, ask.check_rest,
                                            tw.data());
      p = lanes::plain::grid_rounds_records(s.rec.data(), s.grid.data(), m, s.minutes, ask.put, ask.check_rest,
                                            width, tp.data());
    } else {
      w = lanes::wide::grid_rounds8_linear(s.rec.data(), s.first_bits, s.step_bits, m, s.minutes, ask.put,
                                           ask.check_rest, tw.data());
      p = lanes::plain::grid_rounds_linear(s.rec.data(), s.first_bits, s.step_bits, m, s.minutes, ask.put,
                                           ask.check_rest, width, tp.data());
    }
    expect_same(w, p, tw, tp, form, r);
    offs += p.off ? 1 : 0;
    clean += p.off || p.next == 0 ? 0 : 1;
  }
  // Both answers occur often.
  EXPECT_GT(offs, kSets / 10) << form;
  EXPECT_GT(clean, kSets / 10) << form;
}

TEST(LanesScan, RoundsOfSixteenAsThePlainRounds) {
  if (!lanes::has_avx512f()) GTEST_SKIP() << "no AVX-512F on this processor";
  compare_rounds(0, 16, "rounds of 16");
}

TEST(LanesScan, RoundsOfEightAsThePlainRounds) {
  if (!lanes::has_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
  compare_rounds(0, 8, "rounds of 8");
  compare_rounds(1, 8, "rounds of 8 against the grid's records");
  compare_rounds(2, 8, "rounds of 8 on a linear grid");
}

TEST(LanesScan, RoundsOfFourFromAnyRoundAsThePlainRounds) {
  Generator g;
  for (int r = 0; r < kSets; ++r) {
    const int32_t m = g.count();
    const RecordSet s = g.make(m, false, r % 2 == 0);
    // From a whole round of the wider rounds, as they leave it.
    const int32_t from = std::min(m, static_cast<int32_t>(g.gen() % 3) * 8) / 4 * 4;
    const auto put_to = static_cast<int32_t>(g.gen() % (static_cast<uint64_t>(m) + 6));
    std::vector<float> tw(static_cast<size_t>(m) + 4, kUnwritten), tp = tw;
    const char* at = s.rec.data() + static_cast<size_t>(from) * lanes::kRecordBytes;
    const RecordRounds w = lanes::wide::grid_rounds4(at, from, m, s.S0, s.h, s.minutes, put_to, tw.data());
    const RecordRounds p = lanes::plain::grid_rounds4(at, from, m, s.S0, s.h, s.minutes, put_to, tp.data());
    expect_same(w, p, tw, tp, "rounds of 4", r);
  }
}

// The hand cases through every form the processor has.
struct Forms {
  // The rounds' answer and values of each form for the records of s.
  static std::vector<std::pair<RecordRounds, std::vector<float>>> run(const RecordSet& s, int32_t put_to,
                                                                      int32_t width) {
    std::vector<std::pair<RecordRounds, std::vector<float>>> out;
    const int32_t m = s.m;
    const Ask ask(put_to, m, width);
    const auto add = [&](auto f) {
      std::vector<float> to(static_cast<size_t>(m), kUnwritten);
      const RecordRounds r = f(to.data());
      out.emplace_back(r, to);
    };
    const char* rec = s.rec.data();
    add([&](float* to) { return lanes::plain::grid_rounds(rec, m, s.S0, s.h, s.minutes, ask.put, ask.check_rest, width, to); });
    add([&](float* to) {
      return lanes::plain::grid_rounds_records(rec, s.grid.data(), m, s.minutes, ask.put, ask.check_rest, width, to);
    });
    add([&](float* to) {
      return lanes::plain::grid_rounds_linear(rec, s.first_bits, s.step_bits, m, s.minutes, ask.put, ask.check_rest,
                                              width, to);
    });
    if (width == 8 && lanes::has_avx2()) {
      add([&](float* to) { return lanes::wide::grid_rounds8(rec, m, s.S0, s.h, s.minutes, ask.put, ask.check_rest, to); });
      add([&](float* to) {
        return lanes::wide::grid_rounds8_records(rec, s.grid.data(), m, s.minutes, ask.put, ask.check_rest, to);
      });
      add([&](float* to) {
        return lanes::wide::grid_rounds8_linear(rec, s.first_bits, s.step_bits, m, s.minutes, ask.put,
                                                ask.check_rest, to);
      });
    }
    if (width == 16 && lanes::has_avx512f())
      add([&](float* to) { return lanes::wide::grid_rounds16(rec, m, s.S0, s.h, s.minutes, ask.put, ask.check_rest, to); });
    if (width == 4) {
      add([&](float* to) { return lanes::plain::grid_rounds4(rec, 0, m, s.S0, s.h, s.minutes, put_to, to); });
      add([&](float* to) { return lanes::wide::grid_rounds4(rec, 0, m, s.S0, s.h, s.minutes, put_to, to); });
    }
    return out;
  }
};

// Hourly records from 2^20 hours (a grid of whole last bits: 2^-32 a
// date's last bit, 2^32 of them an hour), values v[i].
RecordSet hourly(const std::vector<float>& v, float minutes) {
  RecordSet s;
  s.m = static_cast<int32_t>(v.size());
  s.S0 = 1048576.0;
  s.h = 1.0;
  s.minutes = minutes;
  s.first_bits = dbits(s.S0);
  s.step_bits = uint64_t{1} << 32;
  s.rec.assign(v.size() * lanes::kRecordBytes, '\0');
  for (size_t i = 0; i < v.size(); ++i) {
    const double d = s.S0 + static_cast<double>(i);
    std::memcpy(s.rec.data() + i * lanes::kRecordBytes, &d, 8);
    std::memcpy(s.rec.data() + i * lanes::kRecordBytes + 8, &v[i], 4);
  }
  s.grid = s.rec;
  return s;
}

TEST(LanesScan, RoundsByHand) {
  // 21 records i / 2, record 3 -0, record 5 the missing value's upper
  // neighbour: with one-minute steps 1 * v lies 0.00098 from the missing
  // value, less than 0.001, so it is put as missing, though it is not
  // missing itself; record 6 two neighbours up (0.00195 away) is kept.
  std::vector<float> v(21);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i) / 2.0f;
  v[3] = -0.0f;
  v[5] = kMissingUp1;
  v[6] = kMissingUp2;
  const RecordSet s = hourly(v, 1.0f);
  for (const int32_t width : {16, 8, 4}) {
    // All 21 values asked for: the rounds put and look at the whole rounds
    // below 21 (16, 16, 20), and stop there.
    for (const auto& [r, to] : Forms::run(s, 21, width)) {
      const int32_t whole = 21 / width * width;
      EXPECT_EQ(r.next, whole) << width;
      EXPECT_FALSE(r.off) << width;
      for (int32_t i = 0; i < whole; ++i) {
        const float expect = i == 5 ? MISSING_VALUE : v[static_cast<size_t>(i)];
        EXPECT_EQ(fbits(to[static_cast<size_t>(i)]), fbits(expect == 0.0f ? 0.0f : expect)) << width << " " << i;
      }
      for (size_t i = static_cast<size_t>(whole); i < to.size(); ++i) EXPECT_EQ(fbits(to[i]), fbits(kUnwritten));
    }
    // Ten values asked for: the rounds put the whole rounds below ten (8,
    // with sixteen lanes none) and stop there, as the rest of them remains
    // to be put one by one.
    for (const auto& [r, to] : Forms::run(s, 10, width)) {
      const int32_t put = width == 16 ? 0 : 8;
      EXPECT_EQ(r.next, put) << width;
      for (int32_t i = 0; i < static_cast<int32_t>(to.size()); ++i)
        EXPECT_EQ(fbits(to[static_cast<size_t>(i)]) == fbits(kUnwritten), i >= put) << width << " " << i;
    }
  }
  // A value at FLT_MAX is in range; beyond it, a NaN, the missing value
  // itself and a date one last bit off the grid are off, wherever they lie
  // among the records looked at.
  for (const int32_t width : {16, 8, 4}) {
    for (const int32_t at : {0, 7, 13}) {
      std::vector<float> w(16, 1.0f);
      w[static_cast<size_t>(at)] = FLT_MAX;
      for (const auto& [r, to] : Forms::run(hourly(w, 60.0f), 0, width)) EXPECT_FALSE(r.off) << width << " " << at;
      for (const float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                              MISSING_VALUE}) {
        w[static_cast<size_t>(at)] = bad;
        for (const auto& [r, to] : Forms::run(hourly(w, 60.0f), 0, width)) EXPECT_TRUE(r.off) << width << " " << at;
      }
      w[static_cast<size_t>(at)] = 1.0f;
      RecordSet s2 = hourly(w, 60.0f);
      const double nudged = std::nextafter(s2.S0 + static_cast<double>(at), 0.0);
      std::memcpy(s2.rec.data() + static_cast<size_t>(at) * lanes::kRecordBytes, &nudged, 8);
      for (const auto& [r, to] : Forms::run(s2, 0, width)) EXPECT_TRUE(r.off) << width << " " << at;
    }
  }
}

// --- The batch's columns into the table's rows -----------------------------

TEST(LanesScan, ColumnsIntoRowsAsThePlainForm) {
  Generator g;
  for (int r = 0; r < 300; ++r) {
    const auto rows = static_cast<int64_t>(g.gen() % 40);
    const int64_t stride = 16 * static_cast<int64_t>(1 + g.gen() % 3);
    std::vector<float> values(static_cast<size_t>(16 * rows));
    for (float& x : values) x = g.value(true);
    // The table a cache line aligned, as the streaming form writes it.
    const size_t cells = static_cast<size_t>(rows * stride) + 16;
    std::vector<float> wide_cells(cells + 16), plain_cells(cells + 16);
    const auto aligned = [](std::vector<float>& c) {
      auto* p = c.data();
      while (reinterpret_cast<uintptr_t>(p) % 64 != 0) ++p;
      return p;
    };
    float* tw = aligned(wide_cells);
    float* tp = aligned(plain_cells);
    std::fill(wide_cells.begin(), wide_cells.end(), kUnwritten);
    std::fill(plain_cells.begin(), plain_cells.end(), kUnwritten);
    ASSERT_EQ(lanes::wide::rows_of_columns16(values.data(), rows, tw, stride),
              lanes::plain::rows_of_columns16(values.data(), rows, tp, stride));
    for (size_t k = 0; k < cells; ++k) ASSERT_EQ(fbits(tw[k]), fbits(tp[k])) << r << " " << k;
    const auto count = static_cast<int32_t>(1 + g.gen() % 16);
    ASSERT_EQ(lanes::wide::lines_of_columns16(values.data(), count, tw, rows, stride),
              lanes::plain::lines_of_columns16(values.data(), count, tp, rows, stride));
    for (size_t k = 0; k < cells; ++k) ASSERT_EQ(fbits(tw[k]), fbits(tp[k])) << r << " " << k;
  }
  // By hand: 6 rows of 16 columns, cell (row k, column c) = 100 c + k: the
  // first four rows written, the last two not; with 3 columns the other
  // cells of those rows the missing value.
  std::vector<float> values(16 * 6);
  for (int c = 0; c < 16; ++c)
    for (int k = 0; k < 6; ++k) values[static_cast<size_t>(c * 6 + k)] = static_cast<float>(100 * c + k);
  alignas(64) float table[6 * 32];
  std::fill(std::begin(table), std::end(table), 0.5f);
  EXPECT_EQ(lanes::rows_of_columns16(values.data(), 6, table, 32), 4);
  for (int k = 0; k < 6; ++k)
    for (int c = 0; c < 32; ++c)
      EXPECT_EQ(table[k * 32 + c], k < 4 && c < 16 ? static_cast<float>(100 * c + k) : 0.5f) << k << " " << c;
  EXPECT_EQ(lanes::lines_of_columns16(values.data(), 3, table, 6, 32), 4);
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 16; ++c)
      EXPECT_EQ(table[k * 32 + c], c < 3 ? static_cast<float>(100 * c + k) : MISSING_VALUE) << k << " " << c;
}

}  // namespace
}  // namespace qx::lanes_scan_test
