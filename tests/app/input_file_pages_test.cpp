// Every file extension the set-up opens has its page in docs/input-files/.
// The extensions are taken from the code that opens the files (the data
// files of a system, the parameter file of every element kind, and the files
// the simulation environment names: itself and the generator's settings), so a file
// added there without a page fails here. A page names the files it describes
// in its title line; the index lists, under "## Files without a page yet",
// those still to be written, and a file leaves that list with its page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/test_paths.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

std::string input_page_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Every match of group 1 of `pattern` in `text`.
std::set<std::string> input_page_matches(const std::string& text, const std::string& pattern) {
  std::set<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1].str());
  return found;
}

std::set<std::string> opened_extensions() {
  const fs::path src = QX_SOURCE_DIR;
  std::set<std::string> all =
      input_page_matches(input_page_text(src / "app/data_files.cpp"), R"(open\("(\.[A-Za-z]+)\")");
  const std::set<std::string> kinds =
      input_page_matches(input_page_text(src / "network/kind_traits.h"), R"(t\.extension = "(\.[A-Za-z]+)\")");
  all.insert(kinds.begin(), kinds.end());
  const std::set<std::string> environment = input_page_matches(
      input_page_text(src / "app/sim_environment.cpp"), R"(std::string\(system\) \+ "(\.[A-Za-z]+)\")");
  all.insert(environment.begin(), environment.end());
  return all;
}

TEST(InputFilePages, EveryOpenedExtensionHasItsPage) {
  const std::set<std::string> opened = opened_extensions();
  // The reader of the code must still find the files: the flow network and
  // the catchments are opened by every run, the generator's settings by a
  // Monte-Carlo job.
  ASSERT_TRUE(opened.count(".SYS") && opened.count(".EZG") && opened.count(".TEM") && opened.count(".MCS"))
      << opened.size();

  const fs::path docs = fs::path(QX_SOURCE_DIR) / "docs/input-files";
  std::set<std::string> described;
  for (const auto& entry : fs::directory_iterator(docs)) {
    if (entry.path().extension() != ".md" || entry.path().filename() == "README.md") continue;
    const std::string text = input_page_text(entry.path());
    const std::string title = text.substr(0, text.find('\n'));
    EXPECT_EQ(title.rfind("# ", 0), 0u) << entry.path().filename() << " has no title line";
    for (const std::string& ext : input_page_matches(title, R"((\.[A-Za-z]{3})\b)")) described.insert(ext);
  }

  const std::string index = input_page_text(docs / "README.md");
  const size_t at = index.find("## Files without a page yet");
  ASSERT_NE(at, std::string::npos);
  const std::string rest = index.substr(at);
  const std::set<std::string> pending =
      input_page_matches(rest.substr(0, rest.find("\n## ", 3)), R"((\.[A-Za-z]{3})\b)");

  for (const std::string& ext : opened)
    EXPECT_TRUE(described.count(ext) || pending.count(ext)) << ext << " is opened but has no page";
  for (const std::string& ext : pending)
    EXPECT_FALSE(described.count(ext)) << ext << " has its page: remove it from the list of files without one";
  // Every page is linked from the index and from the table of the README.
  const std::string readme = input_page_text(fs::path(QX_SOURCE_DIR) / "README.md");
  for (const auto& entry : fs::directory_iterator(docs)) {
    if (entry.path().extension() != ".md" || entry.path().filename() == "README.md") continue;
    const std::string name = entry.path().filename().string();
    EXPECT_NE(index.find("(" + name + ")"), std::string::npos) << name << " is not linked from docs/input-files/README.md";
    EXPECT_NE(readme.find("(docs/input-files/" + name + ")"), std::string::npos) << name << " is not linked from README.md";
  }
}

}  // namespace
}  // namespace qx
