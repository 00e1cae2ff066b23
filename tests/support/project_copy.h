// Project folders for whole jobs: a copy of the minimal project or of the
// example in a temporary folder, the run file naming it, and small edits of
// the project's text files.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace qx::test {

// Copies the test program's minimal project into <dir>/proj; returns that folder.
inline std::filesystem::path copy_minimal_project(const TempDir& dir) {
  namespace fs = std::filesystem;
  const fs::path proj = dir.path() / "proj";
  fs::create_directories(proj);
  for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "minimal"))
    fs::copy_file(f.path(), proj / f.path().filename());
  return proj;
}

// Copies the files of the test program's folder `name` into the project
// folder, every "@DIR@" in them replaced by the project folder's path.
inline void copy_test_folder(const std::string& name, const std::filesystem::path& proj) {
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(QX_TEST_DIR) / name)) {
    std::string t = TempDir::read(f.path().string());
    for (size_t p = t.find("@DIR@"); p != std::string::npos; p = t.find("@DIR@", p)) t.replace(p, 5, proj.string());
    std::ofstream((proj / f.path().filename()).string(), std::ios::binary) << t;
  }
}

// Drops the example's post-processing file from a copy, so that a job on it
// ends with its runs (tests of the runs need not wait for the reports and
// the task server).
inline void drop_post_processing(const std::filesystem::path& proj) {
  std::filesystem::remove(proj / "Demo.pop");
}

// Copies the example project into <dir>/demo, without its post-processing
// unless asked for; returns that folder.
inline std::filesystem::path copy_demo_project(const TempDir& dir, bool with_post_processing = false) {
  namespace fs = std::filesystem;
  const fs::path proj = dir.path() / "demo";
  fs::copy(fs::path(QX_SOURCE_DIR) / "examples" / "demo", proj, fs::copy_options::recursive);
  if (!with_post_processing) drop_post_processing(proj);
  return proj;
}

// Writes QUELIX.RUN in `dir` naming the system Demo in `proj`, with the
// message language when one is given.
inline void write_run_file(const TempDir& dir, const std::filesystem::path& proj, const std::string& language) {
  std::string t = "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n";
  if (!language.empty()) t += "Language=" + language + "\r\n";
  dir.write("QUELIX.RUN", t);
}

// Writes `text` as the whole file `path`.
inline void write_text_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path.string(), std::ios::binary) << text;
}

// Replaces the first `what` in `text` by `by`; fails the test when `what` is missing.
inline void replace_first(std::string& text, const std::string& what, const std::string& by) {
  const size_t p = text.find(what);
  ASSERT_NE(p, std::string::npos) << what;
  text.replace(p, what.size(), by);
}

// Shortens the example's run to three months (1 October to 1 January) with
// results of six decimals, and makes its folder for state files.
inline void three_months_six_decimals(const std::filesystem::path& proj) {
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=01.01.2001 00:00");
  replace_first(all, "Decimals=3", "Decimals=6");
  write_text_file(proj / "Demo.ALL", all);
  std::filesystem::create_directories(proj / "States");
}

}  // namespace qx::test
