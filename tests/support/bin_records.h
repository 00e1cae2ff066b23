#pragma once
// The data records of a binary series file, for end-to-end tests that check
// a series record by record.
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "timeseries/bin_test_support.h"

namespace qx::test {

using BinRecords = std::vector<std::pair<double, float>>;

inline BinRecords bin_file_records(const std::string& path) { return bin_records(TempDir::read(path)); }

}  // namespace qx::test
