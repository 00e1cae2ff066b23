// The work arrays of the distribution fits, kept between calls so that a
// repeated call allocates nothing. They carry no result from one call to
// the next: every call fills what it reads.
#pragma once
#include <cstddef>
#include <limits>
#include <vector>

namespace qx {

struct StatWork {
  std::vector<double> sample;     // the sample of the current variant
  std::vector<double> sorted;     // the same in ascending order
  std::vector<double> quantiles;  // quantiles or grid values in the variable of the variant
  // ln Gamma(a) of the latest shape a of the incomplete gamma function: a
  // quantile search evaluates it for one shape hundreds of times.
  double lngamma_a = std::numeric_limits<double>::quiet_NaN();
  double lngamma_value = 0.0;
};

StatWork& stat_work();
void stat_work_reset();

// Sizes a work array to n entries; false when the memory cannot be had.
bool stat_work_size(std::vector<double>& v, size_t n);

}  // namespace qx
