// A project folder with the system "Sys" and a fresh system record, for the
// tests of the end-of-job reports; console output is captured.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/report_header.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx::test {

class ReportTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    console_redirect(console_, false);
    path_ = dir_.path().string() + "/";
    ASSERT_TRUE(SYS_INI(1));
    ASSERT_EQ(SYS_CREATE(), 1);
    ASSERT_TRUE(SYS_NEU(1));
    system_state().settings.path = path_;
    system_state().settings.system_name = "Sys";
    SYSCONT& s = sys();
    s.TEXT1 = "Talsperrensystem Obere Aue";
    s.TEXT2 = "Variante 2";
    s.TEXT3 = "Bemessung";
    s.RUNSTAMP = "05.03.2024 07:04:09";
    s.SIMBEGINN = "19900101 00:00:00";
    s.SIMENDE = "19901231 23:00:00";
  }
  SYSCONT& sys() { return *SYS_GETPTR(1); }

  // The lines of a file of the project folder ("" lines kept; none when missing).
  std::vector<std::string> file_lines(const std::string& name) const {
    std::vector<std::string> out;
    std::istringstream in(TempDir::read(path_ + name));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  std::vector<std::string> console_lines() const {
    std::vector<std::string> out;
    std::istringstream in(console_.str());
    for (std::string l; std::getline(in, l);)
      if (l.find_first_not_of(' ') != std::string::npos) out.push_back(l);
    return out;
  }
  bool exists(const std::string& name) const { return unit_file_exists(path_ + name); }

  // Opens the run's log on unit 46; the text of the log file so far.
  void open_log() {
    LOG_INIT();
    int32_t unit = 46;
    ASSERT_TRUE(LOG_OPEN(unit, path_ + "Sys.log", "QUELIX"));
  }
  std::string log_text() {
    unit_flush(46);
    return TempDir::read(path_ + "Sys.log");
  }

  // A flow network of the given keys, with the balance and result flags.
  struct Elem {
    std::string key;
    bool lkngbil = false;
    bool lkngwel = false;
  };
  void network(const std::vector<Elem>& elems) {
    ASSERT_TRUE(ELEM_ALLOCATE(static_cast<int32_t>(elems.size())));
    const int32_t izu[8] = {};
    const int32_t iab[3] = {};
    const ElementKey absys[3] = {};
    for (size_t i = 0; i < elems.size(); ++i) {
      const int32_t slot = ELEM_NEWID();
      ASSERT_TRUE(ELEM_CREATE(slot, slot, slot, "Element", elems[i].key, 10, 0.0f, 0.0f, 0, elems[i].lkngbil,
                              elems[i].lkngwel, izu, iab, absys));
    }
    sys().NELEM = static_cast<int32_t>(elems.size());
  }

  TempDir dir_;
  std::string path_;
  std::ostringstream console_;
};

}  // namespace qx::test
