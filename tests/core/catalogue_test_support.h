// Shared set-up of the catalogue tests: a fresh catalogue, unit table and
// log per test, the small fixture catalogue and its sections replaced one at
// a time, and the ERROR entries the reading wrote to the log.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/fresh_job.h"
#include "support/test_paths.h"
#include "core/domain_catalogue.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "support/temp_dir.h"

namespace qx::test {

inline std::string small_domain_text() {
  return TempDir::read(std::string(QX_TEST_DIR) + "/catalogue_fixtures/small_domain.ini");
}

// The fixture with the block of section `name` (its header line up to the
// next header line) replaced by `block`.
inline std::string domain_with(std::string_view name, std::string_view block) {
  std::string text = small_domain_text();
  const std::string header = "[" + std::string(name) + "]\n";
  const size_t a = text.find(header);
  if (a == std::string::npos) return text;
  size_t b = text.find("\n[", a + header.size());
  b = b == std::string::npos ? text.size() : b + 1;
  text.replace(a, b - a, block);
  return text;
}

class CatalogueTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    LOG_INIT();
    int32_t unit = 46;
    log_name_ = dir_.file("cat.log");
    ASSERT_TRUE(LOG_OPEN(unit, log_name_, "TEST"));
    log_lines_at_start_ = log_lines().size();
  }

  // Writes the text as a catalogue file and reads it.
  bool read_text(const std::string& text) {
    const std::string p = dir_.write("OrvelDomain.ini", text);
    return DOMAIN_READ(p);
  }
  bool read_fixture() { return read_text(small_domain_text()); }

  std::vector<std::string> log_lines() const {
    std::vector<std::string> out;
    std::istringstream in(TempDir::read(log_name_));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // The texts of the ERROR entries written since the set-up.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    const std::vector<std::string> lines = log_lines();
    for (size_t i = log_lines_at_start_; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      const std::string mark = ";ERROR;";
      const size_t p = l.find(mark);
      if (p != std::string::npos) out.push_back(l.substr(p + mark.size()));
    }
    return out;
  }

  TempDir dir_;
  std::string log_name_;
  size_t log_lines_at_start_ = 0;
};

}  // namespace qx::test
