#include "core/platform/file_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace qx {
namespace {

// Several entries match: the first in byte order of the names is taken, in a
// folder matched by case as well as in the last part.
TEST(FileNames, FirstMatchInNameOrder) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("Data"));
  for (const char* name : {"b.txt", "a.TXT", "A.txt", "c.dat"}) dir.write(std::string("Data/") + name, "x");
  const std::string base = dir.path().string();
  struct Case {
    std::string name;
    std::optional<std::string> found;
  } cases[] = {
      {base + "/DATA/A.TXT", base + "/Data/A.txt"},   // no exact name: first case-free match
      {base + "/data/a.TXT", base + "/Data/a.TXT"},   // exact last part after the folder match
      {base + "/data/B.TXT", base + "/Data/b.txt"},
      {base + "/data/d.txt", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_existing_path(c.name), c.found) << c.name;

  EXPECT_EQ(find_first_file(base + "/data/*.txt"), base + "/Data/A.txt");
  EXPECT_EQ(find_first_file(base + "/data/?.DAT"), base + "/Data/c.dat");
  EXPECT_EQ(find_first_file(base + "/data/*.none"), std::nullopt);
  EXPECT_EQ(find_first_file(base + "/Data/*"), base + "/Data/A.txt");  // never "." or ".."
}

}  // namespace
}  // namespace qx
