// Shared set-up of the water-quality tests: the soil fixture (units,
// messages and log in a temporary folder), the substances file written and
// opened, and substances and element records built in memory for a small
// network.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "elements/quality/quality.h"
#include "elements/quality/quality_register.h"
#include "elements/soil/soil_fixture.h"
#include "network/run_context.h"

namespace qx::test {

// One element of a network built in memory: its kind, upstream positions
// and downstream positions of outlets 1..3.
struct QualElem {
  int32_t ksys = 2;
  std::array<int32_t, 8> izu{};
  std::array<int32_t, 3> iab{};
};

class QualityTest : public SoilTest {
 protected:
  // Writes <System>.QUA and opens it on its unit.
  void qua(const std::string& text) { open(QUAL_FILE_UNIT, "Sys.QUA", text); }

  // A file of the usual head and the given table lines.
  static std::string qua_text(const std::string& fields, const std::vector<std::string>& rows,
                              const std::string& settings = "VERSION=1.0\r\nAKTIV=1\r\n") {
    std::string t = "[SETTINGS]\r\n" + settings + "[STOFF]\r\nFields=" + fields + "\r\nStart=1\r\n";
    for (const std::string& r : rows) t += r + "\r\n";
    return t;
  }

  // Substances with the given codes (active where `active` says so) and a
  // record of each active one at every element of the network.
  void build(const std::vector<std::string>& codes, const std::vector<QualElem>& net,
             const std::vector<bool>& active = {}) {
    ASSERT_TRUE(QUAL_ALLOCATE(static_cast<int32_t>(codes.size())));
    const int32_t n = static_cast<int32_t>(net.size());
    for (size_t i = 0; i < codes.size(); ++i) {
      const int32_t s = QUAL_NEWID();
      ASSERT_EQ(s, static_cast<int32_t>(i + 1));
      ASSERT_TRUE(QUAL_ALLOC_SYS(s, n));
      QUAL_RECORD r;
      r.KENNUNG = codes[i];
      r.AKTIV = active.empty() || active[i] ? 1 : 0;
      QUAL_SETPAR(s, r);
    }
    for (size_t i = 0; i < codes.size(); ++i) {
      if (!active.empty() && !active[i]) continue;
      for (int32_t e = 1; e <= n; ++e) {
        const QualElem& q = net[static_cast<size_t>(e - 1)];
        ASSERT_TRUE(QUAL_CREATE_ELEM(static_cast<int32_t>(i + 1), e, e, "E" + std::to_string(e), "Element", true, 0,
                                     1, q.ksys, q.izu, q.iab));
      }
    }
    ASSERT_TRUE(QUAL_START());
    run_context_fill().dtsec = 3600;
  }
  QUAL_ELEM_RECORD& rec(int32_t s, int32_t e) {
    QUAL_ELEM_RECORD* r = QUAL_GETREC(s, e);
    EXPECT_NE(r, nullptr);
    return *r;
  }
};

}  // namespace qx::test
