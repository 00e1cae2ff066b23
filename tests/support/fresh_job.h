// Every test starts as a fresh job: all modules of every layer back to their
// state at process start, through the one list of resets the program itself
// uses. Open units are closed, the console writes to its own destination
// again, registered operations and the element-kind table are empty. A
// fixture fills tables and opens files after FreshJobTest::SetUp.
#pragma once
#include <gtest/gtest.h>

#include "app/registry.h"

namespace qx::test {

// For tests that are not fixtures, and for a test that starts several cases
// one after another: every module back to its state at process start.
inline void fresh_job() { reset_all_modules(); }

// The fixture base: a fresh job before the test and again after it, so that
// nothing the test left (open units, a redirected console, filled tables)
// reaches the next one. A derived fixture calls FreshJobTest::SetUp first and
// FreshJobTest::TearDown last.
class FreshJobTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_job(); }
  void TearDown() override { fresh_job(); }
};

}  // namespace qx::test
