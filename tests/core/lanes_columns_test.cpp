// The short columns of core/lanes_columns.h: the plain form against hand
// calculations, the wide forms against the plain one, bit for bit and byte
// for byte, over seeded random rows with the awkward values (signed zeros,
// denormals, the extremes, infinities, NaNs with payloads, the limit of the
// short form and the ties of the last decimal).
#include "core/lanes_columns.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace qx {
namespace {

float float_of(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// One value of a row for d decimals: awkward ones, the neighbours of the
// short form's limit 99999999.5 / 10^d, ties of the last decimal (odd
// multiples of 2^-(d+1)), random bit patterns and ordinary magnitudes.
struct RowValues {
  std::mt19937_64 gen{20261230};
  float next(int d) {
    static const float kAwkward[] = {0.0f,
                                     -0.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     -std::numeric_limits<float>::denorm_min(),
                                     FLT_MIN * 0.5f,
                                     FLT_MIN,
                                     -FLT_MIN,
                                     FLT_MAX,
                                     -FLT_MAX,
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     float_of(0x7fc00000u),
                                     float_of(0xffc00001u),
                                     float_of(0x7f800001u),
                                     float_of(0x7fbfffffu),
                                     1e8f,
                                     -1e15f,
                                     99999992.0f};
    const double limit = 99999999.5 / std::pow(10.0, d);
    switch (gen() % 6) {
      case 0:
        return kAwkward[gen() % std::size(kAwkward)];
      case 1: {  // at and around the limit, either sign
        float f = static_cast<float>(limit);
        for (int k = static_cast<int>(gen() % 5); k > 0; --k) f = std::nextafter(f, 0.0f);
        for (int k = static_cast<int>(gen() % 3); k > 0; --k) f = std::nextafter(f, FLT_MAX);
        return (gen() & 1) != 0 ? -f : f;
      }
      case 2:  // a tie of the last decimal
        return static_cast<float>(std::ldexp(static_cast<double>((gen() % 20000001) | 1), -(d + 1))) *
               ((gen() & 1) != 0 ? -1.0f : 1.0f);
      case 3:
        return float_of(static_cast<uint32_t>(gen()));
      default:  // a short decimal, as results mostly are
        return static_cast<float>(static_cast<double>(static_cast<int64_t>(gen() % 20000001) - 10000000) / 1000.0);
    }
  }
};

TEST(LanesColumns, ShortQuotientsOfBothFormsAreTheSameBits) {
  RowValues values;
  std::vector<float> v(67);
  int32_t wide[67], plain[67];
  for (int round = 0; round < 20000; ++round) {
    const int d = round % 8;
    const size_t n = round % 67 + 1;  // odd and even counts: the plain form takes the last of an odd one
    for (size_t k = 0; k < n; ++k) v[k] = values.next(d);
    const double scale = std::pow(10.0, d);
    lanes::wide::short_quotients(v.data(), n, scale, wide);
    lanes::plain::short_quotients(v.data(), n, scale, plain);
    for (size_t k = 0; k < n; ++k) ASSERT_EQ(wide[k], plain[k]) << "v=" << v[k] << " d=" << d;
  }
}

// The column of the plain form for one value, or "misfit".
std::string plain_column(float v, int d, char sep) {
  char out[16];
  uint16_t misfits[1];
  size_t count = 9;
  EXPECT_EQ(lanes::plain::short_columns(out, &v, 1, d, sep, misfits, count), 1u);
  if (count == 1) return "misfit";
  EXPECT_EQ(count, 0u);
  return std::string(out, 16);
}

// Each expected column worked out by hand: |v| 10^d, rounded to nearest
// with ties to the even integer, as sign, integer digits, point, decimals.
TEST(LanesColumns, PlainColumnsOfHandCases) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    float v;
    int d;
    const char* column;
  };
  const Case cases[] = {
      {0.0f, 3, ";          0.000"},
      {-0.0f, 3, ";         -0.000"},  // the sign bit shows
      {2.5f, 0, ";             2."},   // 2.5 ties to 2
      {3.5f, 0, ";             4."},   // 3.5 ties to 4
      {0.5f, 0, ";             0."},   // 0.5 ties to 0
      {0.125f, 2, ";           0.12"},  // 12.5 ties to 12
      {0.375f, 2, ";           0.38"},  // 37.5 ties to 38
      {0.00390625f, 7, ";      0.0039062"},  // 2^-8 10^7 = 39062.5 ties to 39062
      {-0.001953125f, 2, ";          -0.00"},  // 2^-9 100 = 0.195..: a zero with its sign
      {tiny, 7, ";      0.0000000"},
      {-tiny, 7, ";     -0.0000000"},
      {0.5f, 7, ";      0.5000000"},
      {-7.25f, 7, ";     -7.2500000"},
      {9999999.0f, 0, ";       9999999."},
      {9999999.0f, 1, ";      9999999.0"},  // q = 99999990
      {12345678.0f, 0, ";      12345678."},
      {-12345678.0f, 0, ";     -12345678."},
      {99999992.0f, 0, ";      99999992."},  // the float below 10^8: 99999992 < 99999999.5
      {-1.0f, 5, ";       -1.00000"},
      {1e8f, 0, "misfit"},  // 10^8 is not below 99999999.5
      {10.0f, 7, "misfit"},  // 10^8 again
      {9.999999f, 7, ";      9.9999990"},  // the float 9.99999904632568359375: 99999990.46.. to 99999990
      {FLT_MAX, 0, "misfit"},
      {-FLT_MAX, 7, "misfit"},
      {nan, 3, "misfit"},
      {inf, 0, "misfit"},
      {-inf, 5, "misfit"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_column(c.v, c.d, ';'), c.column) << "v=" << c.v << " d=" << c.d;
  EXPECT_EQ(plain_column(-42.0f, 1, ' '), "           -42.0");
}

bool processor_has(bool avx512) {
#if QX_LANES_X86
  return avx512 ? __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                : __builtin_cpu_supports("avx2");
#else
  (void)avx512;
  return false;
#endif
}

// Rows of every length up to a block through the wide forms (those this
// processor has; else they are the plain form) and the plain one: the same
// misfits and the same bytes in every other column, none beyond the
// values formed.
TEST(LanesColumns, WideColumnsAreThePlainBytes) {
  RowValues values;
  constexpr size_t kMost = lanes::kColumnBlock;
  std::vector<float> v(kMost);
  std::string wide_row, plain_row;
  uint16_t wide_misfits[kMost], plain_misfits[kMost];
  for (const bool avx512 : {false, true}) {
    const auto form = avx512 ? lanes::wide::short_columns_avx512 : lanes::wide::short_columns_avx2;
    const bool has = processor_has(avx512);
    for (int round = 0; round < 6000; ++round) {
      const int d = round % 8;
      const char sep = round % 3 == 0 ? ';' : ' ';
      const size_t n = round % 5 == 0 ? kMost - round % 13 : static_cast<size_t>(round) % 40;
      for (size_t k = 0; k < n; ++k) v[k] = values.next(d);
      wide_row.assign(16 * kMost + 2, '#');
      plain_row.assign(16 * kMost + 2, '#');
      size_t wide_count = 7, plain_count = 7;
      const size_t formed = form(wide_row.data() + 1, v.data(), n, d, sep, wide_misfits, wide_count);
      ASSERT_EQ(lanes::plain::short_columns(plain_row.data() + 1, v.data(), n, d, sep, plain_misfits, plain_count),
                n);
      ASSERT_EQ(formed, has ? n - n % 4 : n) << "n=" << n;
      // The plain form's misfits among the values formed, in the same order.
      std::vector<uint16_t> want;
      for (size_t m = 0; m < plain_count; ++m)
        if (plain_misfits[m] < formed) want.push_back(plain_misfits[m]);
      ASSERT_EQ(std::vector<uint16_t>(wide_misfits, wide_misfits + wide_count), want) << "n=" << n << " d=" << d;
      size_t next_misfit = 0;
      for (size_t k = 0; k < formed; ++k) {
        if (next_misfit < want.size() && want[next_misfit] == k) {
          ++next_misfit;
          continue;
        }
        ASSERT_EQ(wide_row.substr(1 + 16 * k, 16), plain_row.substr(1 + 16 * k, 16))
            << "v=" << v[k] << " d=" << d << (avx512 ? " AVX-512" : " AVX2");
      }
      ASSERT_EQ(wide_row.front(), '#');
      ASSERT_EQ(wide_row.find_first_not_of('#', 1 + 16 * formed), std::string::npos) << "n=" << n;
    }
  }
}

}  // namespace
}  // namespace qx
