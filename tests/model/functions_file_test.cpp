// Function files of parameter updates.
#include "core/unit_table.h"
#include "functions_fixture.h"
#include "support/message_numbers.h"

namespace qx::test {
namespace {

constexpr int32_t kFunctionsUnit = 70;

// Each test hands FKT_READFILE one section text and judges it by the return value: 1 when the
// table replaces that of function 1, 0 when the word does not match the section's FUNCTION, -43
// after an error message.
class FunctionFileReadTest : public FunctionsTest {
 protected:
  // Function 1 with a single point, read anew from a section "F1".
  int32_t read(std::string_view word, const std::string& body, bool lxfaktor = false, double xfaktor = 0.0,
               std::string_view type = "TAL") {
    reset();
    std::remove(err_.c_str());
    functions_reset();
    // lxfaktor and xfaktor go in through this record, since FKT_READFILE gets neither as an
    // argument. The single point (0, 0) also marks a table that the read left alone.
    make({{.variants = {{1, 1, {0}, {0}}}, .lxfaktor = lxfaktor, .xfaktor = xfaktor}});
    unit_disconnect(kFunctionsUnit);
    // Section F0 comes first with its own Values=9, so a read that stopped there instead of going
    // on to F1 would miss the expected points.
    const std::string p = dir_.write("upd.fkt", "<section name=\"F0\">\nValues=9\n</section>\n<section name=\"F1\">\n" +
                                                    body + "</section>\n");
    return FKT_READFILE(1, "F1", type, "", word, kFunctionsUnit, p);
  }
  std::vector<int> messages() {
    // Without the flush, messages still held back in unit 7 would be missing from err_.
    unit_flush(7);
    return message_numbers(err_);
  }
  const FktVariant& var(int v) { return rec(1).VAR[static_cast<size_t>(v - 1)]; }
};

TEST_F(FunctionFileReadTest, Curve) {
  const std::string knl = "Values=3\nInterpol_Stz=1\nFUNCTION=KNL\n# comment\n0 0\n5, 2 ; note\n\n10 4\n";
  ASSERT_EQ(read("KNL", knl, false, 0, "KTR"), 1);
  EXPECT_EQ(rec(1).FKTTYP, 3);
  EXPECT_TRUE(rec(1).LINTERPOLSTZ);
  EXPECT_EQ(var(1).X, (std::vector<double>{0, 5, 10}));
  EXPECT_EQ(rec(1).MMTT[0], day1990(1, 1));
  // Relative to 10000: X · 1000 / 10000; the point (1.0, 1.01f · 4) appended.
  ASSERT_EQ(read("KNL", knl, true, 10000), 1);
  EXPECT_EQ(var(1).X, (std::vector<double>{0, 0.5, 1.0, 1.0}));
  // The exact comparison pins the factor as a float: 1.01f lies slightly below 1.01, so 4 times it
  // gives 4.03999996, where a double 1.01 would give 4.04.
  EXPECT_EQ(var(1).Y[3], 4.039999961853027);
  EXPECT_EQ(read(" KNL ", knl, true, 10000), 1);
  // A word other than the section's KNL is no error: the result is 0 and the point set by make()
  // stays.
  EXPECT_EQ(read("XYZ", knl), 0);
  EXPECT_EQ(var(1).X.size(), 1u);  // unchanged
}

TEST_F(FunctionFileReadTest, Errors) {
  struct Case {
    const char* name;
    std::string word, body;
    bool lx;
    std::string type;
    int message;
  };
  // A table holds at most 200 points, counting those the reader adds. A relative KNL gains one, so
  // 200 + 1 is too many; LAM gains one at X = 0 and one at the end, so 199 + 2 is too many. Dates
  // are placed in 1990, no leap year, hence 29 February fails. X values of 5 and 10 are refused
  // under TAL but accepted under KTR in Curve.
  const std::vector<Case> cases = {
      {"first X not 0", "KNL", "Values=3\nFUNCTION=KNL\n2 0\n5 2\n10 4\n", true, "TAL", 2325},
      {"X beyond 1", "KNL", "Values=3\nFUNCTION=KNL\n0 0\n5 2\n10 4\n", false, "TAL", 2317},
      {"too many values", "KNL", "Values=201\nFUNCTION=KNL\n", false, "TAL", 2324},
      {"199 relative", "KNL", "Values=200\nFUNCTION=KNL\n", true, "TAL", 2324},
      {"no values", "KNL", "Values=0\nFUNCTION=KNL\n", false, "TAL", 2315},
      {"fewer lines", "KNL", "Values=3\nFUNCTION=KNL\n0 0\n", false, "KTR", 2316},
      // Not finite numbers: the line is passed over like any that does not read.
      {"a point not a number", "KNL", "Values=3\nFUNCTION=KNL\n0 0\n5 nan\n10 4\n", false, "KTR", 2316},
      {"an infinite point", "KNL", "Values=3\nFUNCTION=KNL\n0 0\n5 -Infinity\n10 4\n", false, "KTR", 2316},
      {"MaxVol infinite", "JGG", "MaxVol=inf\nFUNCTION=JGG\n5\n1 0.5\n", false, "TAL", 2315},
      {"not ascending", "KNL", "Values=2\nFUNCTION=KNL\n0 0\n0 1\n", false, "KTR", 2319},
      {"lower case", "KNL", "Values=2\nFUNCTION=knl\n0 0\n0 1\n", false, "KTR", 2320},
      {"month 13", "JGG", "MaxVol=100\nFUNCTION=JGG\n5\n13 10\n", false, "TAL", 2321},
      {"month only", "JGG", "MaxVol=100\nFUNCTION=JGG\n5\n1\n", false, "TAL", 2316},
      {"twelve months not reached", "JGG", "MaxVol=100\nFUNCTION=JGG\n5\n1 0.5\nSimulationVariants\n", false, "TAL",
       2316},
      {"no MaxVol", "JGG", "FUNCTION=JGG\n5\n1 0.5\n", false, "TAL", 2315},
      {"no hour", "GGL", "DateFormat=TT.MM.YYYY mm\nMaxVol=9\nFUNCTION=GGL\n5\n", false, "TAL", 2322},
      {"no minute", "GGL", "DateFormat=TT.MM hh\nMaxVol=9\nFUNCTION=GGL\n5\n", false, "TAL", 2315},
      {"29 February", "GGL", "DateFormat=TT.MM hh:mm\nMaxVol=9\nFUNCTION=GGL\n5\n29.02 00:00 0.5\n", false, "TAL",
       2322},
      {"31 April", "GGL", "DateFormat=TT.MM hh:mm\nMaxVol=9\nFUNCTION=GGL\n5\n31.04 00:00 0.5\n", false, "TAL", 2322},
      {"layers 199", "LAM", "Values=199\nDateFormat=TT.MM hh:mm\nMaxVol=9\nFUNCTION=LAM\n", false, "TAL", 2324},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.word, c.body, c.lx, 10000, c.type), -43);
    EXPECT_EQ(messages(), std::vector<int>{c.message});
  }
}

TEST_F(FunctionFileReadTest, DatedTypes) {
  std::string jgg = "MaxVol=100\nInterpol_Time=1\nFUNCTION=JGG\n5\n";
  // December is written first, so MMTT[0] and variant 1 show that the months keep the order of the
  // file.
  for (int m : {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) jgg += std::to_string(m) + " " + std::to_string(10 + m) + "\n";
  ASSERT_EQ(read("JGG", jgg, false, 0, "KTR"), 1);
  EXPECT_EQ(rec(1).NVAR, 12);
  EXPECT_TRUE(rec(1).LINTERPOLTIME);
  EXPECT_EQ(rec(1).MMTT[0], day1990(12, 1));
  // Variant 1 comes from the line "12 22": X runs from 0 over 22 to MaxVol 100, and Y takes the
  // release 5 from the line under FUNCTION.
  EXPECT_EQ(var(1).X, (std::vector<double>{0, 22, 100}));
  EXPECT_EQ(var(1).Y, (std::vector<double>{0, 5, 5}));
  // GGL skips a blank line; LAM ends its dates there.
  const std::string ggl = "DateFormat=TT.MM hh:mm\nMaxVol=9\nFUNCTION=GGL\n5\n01.03 06:00 2\n\n01.09 00:00 3\n";
  ASSERT_EQ(read("GGL", ggl, false, 0, "KTR"), 1);
  EXPECT_EQ(rec(1).NVAR, 2);
  EXPECT_EQ(rec(1).MMTT[0], DATE_JOIN(1990, 3, 1, 6, 0));
  EXPECT_EQ(var(2).X, (std::vector<double>{0, 3, 9}));
  const std::string lam =
      "Values=2\nDateFormat=TT.MM hh:mm\nMaxVol=900\nFUNCTION=LAM\n5 7\n01.03 00:00 200 400\n\n01.09 00:00 3 4\n";
  ASSERT_EQ(read("LAM", lam, true, 1e6), 1);
  EXPECT_EQ(rec(1).NVAR, 1);
  EXPECT_EQ(rec(1).FKTTYP, 4);
  // 200 and 400 relative to 1e6 (· 1000 / 1e6), the last release · 1.01f
  EXPECT_EQ(var(1).X, (std::vector<double>{0, 0.2, 0.4, 1.0}));
  // 1.01f is widened before the multiplication; a product formed in float would be rounded and
  // miss the exact comparison.
  EXPECT_EQ(var(1).Y, (std::vector<double>{0, 5, 7, 7 * static_cast<double>(1.01f)}));
}

}  // namespace
}  // namespace qx::test
