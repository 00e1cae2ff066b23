// Where a test program finds the repository, its own test folder, the build
// folder and the program quelix. The folders are written into one generated
// source file per test program at configure time, so that no other object is
// compiled with an absolute path on its command line and a clone in another
// folder reuses the compiler cache.
#pragma once

namespace qx::test {
const char* source_dir();
const char* test_dir();
const char* binary_dir();
const char* quelix_bin();
}  // namespace qx::test

#define QX_SOURCE_DIR (::qx::test::source_dir())
#define QX_TEST_DIR (::qx::test::test_dir())
#define QX_BINARY_DIR (::qx::test::binary_dir())
#define QX_QUELIX_BIN (::qx::test::quelix_bin())
