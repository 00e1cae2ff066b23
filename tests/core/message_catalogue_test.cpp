#include "core/message_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"

namespace qx {
namespace {

// Every error number (411).
constexpr int32_t k_error_numbers[] = {
    2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62,
    63, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 150,
    151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 200, 201, 202, 203, 205, 206,
    207, 208, 209, 210, 211, 212, 213, 220, 221, 222, 230, 231, 232, 233, 234, 235, 236, 237, 238,
    239, 240, 241, 242, 243, 244, 245, 247, 248, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258,
    259, 300, 301, 302, 303, 304, 1300, 1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308, 1309, 1310,
    1311, 1312, 1313, 1314, 1315, 1316, 1600, 1601, 1602, 1603, 1701, 1702, 1703, 1704, 1705, 1800,
    1801, 1802, 1803, 1804, 1805, 1806, 1807, 1808, 1900, 1901, 1902, 1903, 1904, 1905, 1906, 1907,
    1908, 2000, 2001, 2100, 2101, 2102, 2103, 2104, 2105, 2106, 2107, 2108, 2109, 2110, 2111, 2112,
    2113, 2114, 2115, 2116, 2117, 2118, 2119, 2120, 2121, 2122, 2123, 2124, 2125, 2126, 2127, 2128,
    2200, 2201, 2202, 2203, 2204, 2205, 2206, 2207, 2208, 2209, 2210, 2211, 2212, 2213, 2214, 2215,
    2216, 2217, 2218, 2219, 2220, 2221, 2222, 2223, 2224, 2225, 2226, 2227, 2228, 2229, 2230, 2231,
    2232, 2233, 2234, 2235, 2236, 2237, 2238, 2239, 2240, 2241, 2242, 2243, 2244, 2245, 2300, 2301,
    2302, 2303, 2304, 2305, 2306, 2307, 2308, 2309, 2310, 2311, 2312, 2313, 2314, 2315, 2316, 2317,
    2318, 2319, 2320, 2321, 2322, 2323, 2324, 2325, 2326, 2327, 2400, 2401, 2402, 2403, 2404, 2405,
    2406, 2407, 2500, 2501, 2502, 2503, 2504, 2505, 2506, 2600, 2601, 2602, 2603, 2604, 2605, 2700,
    2701, 2702, 2800, 2801, 2802, 2803, 2804, 2805, 2806, 2807, 2808, 2810, 2811, 2812, 2813, 2814,
    2815, 2816, 2817, 2818, 2819, 2820, 2821, 2822, 2823, 2824, 2825, 2826, 2827, 2828, 2829, 2830,
    2900, 2901, 2902, 3100, 3101, 3102, 3103, 3104, 3105, 3106, 3107, 3108, 3109, 3110, 3111, 3112,
    3113, 3114, 3115, 3116, 3200, 3201, 3202, 3203, 3205, 3206, 3207, 3208, 3209, 3210, 3211, 3212,
    3213, 3214, 3300, 3301, 3302, 3303, 3310, 3311, 3312, 3313, 3314, 3320, 3322, 3323, 3324, 3325,
    3326, 3327, 5000, 5001, 5002, 5003, 5004, 5005, 6000, 6001, 6002, 6003, 6004, 6005, 6006, 6007,
    6008, 6009, 6010, 6011, 7000, 7001, 7002, 7003, 7100, 7101, 7102, 8001, 8002, 8003, 8004, 8005,
    8101, 8102, 8103, 8104, 8105, 9000, 9001, 9002, 9003, 9004, 9005, 9006, 9100, 9101, 9102, 9103,
    9104, 9105, 9106
};

// Every warning number (66).
constexpr int32_t k_warning_numbers[] = {
    1, 8, 9, 10, 200, 201, 202, 203, 204, 205, 206, 207, 300, 301, 302, 303, 1301, 1302, 1600, 1700, 1701,
    1702, 1800, 1801, 1802, 1803, 1804, 1805, 1900, 1901, 1902, 2100, 2101, 2110, 2200, 2201, 2202,
    2203, 2204, 2205, 2206, 2207, 2208, 2209, 2210, 2211, 2212, 2221, 2228, 2400, 2401, 2500, 2600, 2700, 2801,
    2819, 3200, 3301, 3302, 6000, 6001, 6002, 7000, 7001, 7002, 8001
};

// German texts whose places or lines differ from the English ones.
constexpr int32_t k_error_german_deviations[] = {
    4, 5, 50, 97, 113, 154, 161, 200, 205, 206, 243, 244, 245, 250, 251, 252, 1800, 1907, 2121,
    2122, 2201, 2219, 2220, 2221, 2233, 2236, 2237, 2238, 2307, 2406, 2604, 2700, 2701, 2805, 2806,
    2807, 2808, 2810, 2811, 2812, 2813, 2814, 2819, 2900, 3101, 3103, 3106, 3107, 3108, 3109, 3110,
    3201, 3202, 3213, 3311, 3313, 3323, 7101, 8003
};
constexpr int32_t k_warning_german_deviations[] = {
    1, 10, 200, 202, 203, 204, 205, 207, 302, 1302, 1600, 1700, 1701, 1702, 1800, 1801, 1802, 2200,
    2202, 2203, 2204, 2205, 2206, 2207, 2208, 2209, 2210, 2211, 2400, 2819, 3200, 7000, 7001, 7002
};

// The places of each line, in order, as comparable text.
std::vector<std::string> place_layout(const MessageText& t) {
  std::vector<std::string> out;
  for (const MessageLine& line : t.lines) {
    std::string s = line.indented ? "" : "|";
    for (const MessagePiece& p : line.pieces) {
      if (p.kind == MessagePiece::Kind::literal) continue;
      s += "{" + std::to_string(static_cast<int>(p.kind)) + "," + std::to_string(p.param) + "," +
           std::to_string(p.width) + "}";
    }
    out.push_back(s);
  }
  return out;
}

struct Pair {
  const char* name;
  std::span<const MessageSource> en;
  std::span<const MessageSource> de;
  std::span<const int32_t> numbers;
  std::span<const int32_t> deviations;
};

TEST(MessageCatalogue, EveryNumberInBothLanguagesWithTheSameLayout) {
  const Pair pairs[] = {
      {"errors", error_texts_en(), error_texts_de(), k_error_numbers, k_error_german_deviations},
      {"warnings", warning_texts_en(), warning_texts_de(), k_warning_numbers, k_warning_german_deviations},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    MessageCatalogue en, de;
    en.load(p.en);
    de.load(p.de);
    EXPECT_TRUE(en.faults().empty()) << en.faults().front();
    EXPECT_TRUE(de.faults().empty()) << de.faults().front();
    EXPECT_EQ(en.texts().size(), p.numbers.size());
    EXPECT_EQ(de.texts().size(), p.numbers.size());
    std::set<int32_t> deviations(p.deviations.begin(), p.deviations.end());
    for (int32_t n : p.numbers) {
      const MessageText* e = en.find(n);
      const MessageText* g = de.find(n);
      ASSERT_NE(e, nullptr) << n;
      ASSERT_NE(g, nullptr) << n;
      if (deviations.count(n)) {
        EXPECT_NE(place_layout(*e), place_layout(*g)) << n << " is listed as deviating";
      } else {
        EXPECT_EQ(place_layout(*e), place_layout(*g)) << n;
      }
    }
  }
}

// The parameters a text writes, whatever its lines and forms: the German
// and the English text of a number write the same ones, so that neither
// language drops a value the other shows. Only these German texts show
// other values than the English ones: errors 3103 and 3323 add TEXT2 (3103
// also IVAL), warnings 205 and 207 leave TEXT2 out.
std::multiset<int32_t> parameters(const MessageText& t) {
  std::multiset<int32_t> out;
  for (const MessageLine& line : t.lines)
    for (const MessagePiece& p : line.pieces)
      if (p.kind != MessagePiece::Kind::literal) out.insert(p.kind == MessagePiece::Kind::number_width ? 4 : p.param);
  return out;
}

TEST(MessageCatalogue, BothLanguagesWriteTheSameParameters) {
  const struct {
    const char* name;
    std::span<const MessageSource> en, de;
    std::set<int32_t> other;
  } pairs[] = {
      {"errors", error_texts_en(), error_texts_de(), {3103, 3323}},
      {"warnings", warning_texts_en(), warning_texts_de(), {205, 207}},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.name);
    MessageCatalogue en, de;
    en.load(p.en);
    de.load(p.de);
    for (const MessageText& e : en.texts()) {
      const MessageText* g = de.find(e.number);
      ASSERT_NE(g, nullptr) << e.number;
      if (p.other.count(e.number)) {
        EXPECT_NE(parameters(e), parameters(*g)) << e.number << " is listed as showing other values";
      } else {
        EXPECT_EQ(parameters(e), parameters(*g)) << e.number;
      }
    }
  }
  // The scenario object's invalid reference names the reference in both.
  MessageCatalogue en;
  en.load(error_texts_en());
  ASSERT_NE(en.find(3109), nullptr);
  EXPECT_EQ(parameters(*en.find(3109)), (std::multiset<int32_t>{1, 2}));
}

TEST(MessageCatalogue, NotationFaultsAreReported) {
  const char* bad[] = {
      R"(" a" {1)", R"(" a)", R"(" a" / / " b")", R"({4})", R"({3:4})", R"({1x})", R"({2:0})",
      R"(" a" 0 blanks)", R"(" a" two blanks)", R"({1} (without the 5 leading blanks))", "",
  };
  for (const char* s : bad) {
    MessageText t;
    std::string error;
    EXPECT_FALSE(parse_message_notation(s, t, error)) << s;
    EXPECT_FALSE(error.empty()) << s;
  }
  MessageCatalogue c;
  const MessageSource twice[] = {{7, R"(" a")"}, {7, R"(" b")"}, {8, R"({1)"}};
  c.load(twice);
  EXPECT_EQ(c.texts().size(), 1u);
  EXPECT_EQ(c.faults().size(), 2u);
  EXPECT_EQ(c.find(8), nullptr);
}

// The lines of message `n` joined by "\n" ("" when the number has no text).
std::string render(const MessageCatalogue& c, int32_t n, const MessageParams& p) {
  const MessageText* t = c.find(n);
  if (!t) return "";
  std::string out;
  for (const std::string& line : render_message(*t, p)) out += line + "\n";
  return out;
}

// The four catalogues, parsed once per test.
struct Catalogues {
  Catalogues() {
    errors_en.load(error_texts_en());
    errors_de.load(error_texts_de());
    warnings_en.load(warning_texts_en());
    warnings_de.load(warning_texts_de());
  }
  MessageCatalogue errors_en, errors_de, warnings_en, warnings_de;
};

TEST(MessageCatalogue, LayoutOfEachKindOfPlace) {
  const Catalogues cat;
  struct Case {
    const char* what;
    const MessageCatalogue& src;
    int32_t number;
    MessageParams params;
    std::string expected;
  };
  const Case cases[] = {
      {"text as passed, directly after the piece", cat.errors_en, 9, {"ALL", "", 0, {}},
       "    9 Date                                   (*.ALL\n"
       "      for start of simulation is too early!\n"},
      {"short text right-aligned in 4 columns", cat.errors_en, 11, {"EZ", "", 0, {}},
       "   11 File (*.  EZ) is missing!\n"},
      {"long text cut to 4 columns", cat.errors_en, 11, {"ABCDEF", "", 0, {}},
       "   11 File (*.ABCD) is missing!\n"},
      {"number on a line of its own, without indent", cat.errors_en, 61, {"EZG", "", 1234, {}},
       "   61 Error while reallocating ................ EZG\n"
       "      New number of objects ................... \n"
       "    1234\n"
       "      could not be allocated!\n"},
      {"text in 45 columns, one blank, then the piece", cat.errors_en, 200, {"E001", "", 0, {}},
       "  200 Calculation mode for sub-basin .......... " + std::string(41, ' ') +
           "E001  must be 1 (runoff coeff.) or 2 (SCS) ..   \n"
           "      or 3 (soil-moisture simulation)!\n"},
      {"German 200 writes the text as passed", cat.errors_de, 200, {"E001", "", 0, {}},
       "  200 Die Berechnungsweise (KNG) beim Element   E001\n"
       "      muss 1 (PSI-Beiwert) oder 2 (SCS-Verf.)   \n"
       "      oder 3 (Bodenfeuchteberechnung) sein.\n"},
      {"fixed value 50", cat.errors_en, 2816, {"", "", 77, {}},
       " 2816 The time series/file number .............       77\n"
       "      is too large!. Max. possible is:           50\n"},
      {"number too wide for its field", cat.errors_en, 2500, {"", "ZUF", 1000, {}},
       " 2500 Daily pattern with number ............... ***\n"
       "      referenced by section/file  .......... *. ZUF\n"
       "      could not be found among the Daily Patterns!\n"},
      {"negative number", cat.errors_en, 2500, {"", "ZUF", -12, {}},
       " 2500 Daily pattern with number ............... -12\n"
       "      referenced by section/file  .......... *. ZUF\n"
       "      could not be found among the Daily Patterns!\n"},
      {"ends with an empty line", cat.errors_en, 9101, {"EZG", "K1", 0, {}},
       " 9101 Error while allocating (Create) for ......EZG\n"
       "      with the key .............................K1\n"
       "\n"},
      {"ends with six blanks; trimmed places", cat.errors_en, 57, {"ALL   ", "x.all  ", 0, {}},
       "   57 In file with extension .................  ALL\n"
       "      Unable to open file ....................  x.all\n"
       "      \n"},
      {"trailing blanks kept in {1}", cat.errors_en, 53, {"ALL   ", "", 0, {}},
       "   53 File with extension ....................  ALL\n"
       "      cannot be opened!\n"},
      {"TEXT3 absent", cat.errors_en, 255, {"IRR", "Eff", 5, {}},
       "  255 At Irrigation Object .................... IRR\n"
       "      with the ID .............................        5\n"
       "      is the value for ........................ Eff\n"
       "      outside the valid range of .............. \n"},
      {"TEXT3 present", cat.errors_en, 255, {"IRR", "Eff", 5, std::string_view("0-1")},
       "  255 At Irrigation Object .................... IRR\n"
       "      with the ID .............................        5\n"
       "      is the value for ........................ Eff\n"
       "      outside the valid range of .............. 0-1\n"},
      {"unused parameters ignored", cat.errors_en, 1703, {"D1", "X2", 9, std::string_view("T3")},
       " 1703 In diversion ...........................  D1\n"
       "      is the associated control point invalid!\n"},
      {"German umlauts as Windows-1252 bytes", cat.errors_de, 9, {"ALL", "", 0, {}},
       "    9 Das Datum in der Datei allg. Angaben   (*.ALL\n"
       "      f\xFCr Simulationsanfang liegt zu fr\xFCh!\n"},
      {"warning: both trimmed texts in English", cat.warnings_en, 205, {"E1  ", "0.5  ", 0, {}},
       "  205 At Element .............................  E1\n"
       "      scaling of precipitation ...............  0.5\n"
       "      is invalid. it will be corrected to 1.0!\n"},
      {"warning: TEXT1 only in German", cat.warnings_de, 205, {"E1  ", "0.5  ", 0, {}},
       "  205 Beim Element ...........................  E1\n"
       "      ist die Skalierung des Niederschlags ...  \n"
       "      unzulaessig. Sie wird zu 1.0 korrigiert!\n"},
      {"warning: number directly after the first piece", cat.warnings_en, 2500, {"", "", 42, {}},
       " 2500 The daily pattern value ..........      42\n"
       "      differs more than 1 % from the mean !\n"},
      {"warning 6000 in 5 columns, then both texts", cat.warnings_de, 6000, {"V1", "in.upd", 123456, {}},
       " 6000 Beim Update-Element (*.upd) ..............*****\n"
       "      wurde f\xFCr die Variation ..................V1\n"
       "      in der Input-Datei .......................in.upd\n"
       "      kein Eintrag gefunden (-> Keine Werteanpassung)!\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render(c.src, c.number, c.params), c.expected) << c.what;
  }
}

// Every message number the program names, as a constant of its sources
// (WRN_... and kWrn... are warnings, MSG_... and kMsg... errors), has a text
// in both languages, so that nothing it raises is lost on the way to the
// message files.
TEST(MessageCatalogue, EveryNumberTheProgramRaisesHasATextInBothLanguages) {
  namespace fs = std::filesystem;
  const Catalogues cat;
  const std::regex constant(R"(constexpr\s+int32_t\s+((MSG_|WRN_|kMsg|kWrn)\w*)\s*=\s*(\d+)\s*;)");
  size_t seen = 0;
  for (const char* folder : {"app", "core", "elements", "formats", "model", "network", "postproc", "runs", "stats",
                             "tasks", "timeseries"}) {
    for (const auto& f : fs::recursive_directory_iterator(fs::path(QX_SOURCE_DIR) / folder)) {
      const std::string ext = f.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      std::ifstream in(f.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string all = text.str();
      for (std::sregex_iterator m(all.begin(), all.end(), constant), end; m != end; ++m) {
        const std::string name = (*m)[1];
        const int32_t n = std::stoi((*m)[3]);
        const bool warning = name.rfind("WRN_", 0) == 0 || name.rfind("kWrn", 0) == 0;
        const MessageCatalogue& en = warning ? cat.warnings_en : cat.errors_en;
        const MessageCatalogue& de = warning ? cat.warnings_de : cat.errors_de;
        EXPECT_NE(en.find(n), nullptr) << name << " = " << n << " (" << f.path().filename().string() << ")";
        EXPECT_NE(de.find(n), nullptr) << name << " = " << n << " (" << f.path().filename().string() << ")";
        ++seen;
      }
    }
  }
  // The scan found the program's constants at all.
  EXPECT_GT(seen, 0u);
}

TEST(MessageCatalogue, NumbersWithoutTextHaveNone) {
  const Catalogues cat;
  for (int32_t n : {1, 12, 9107, 9999}) {
    EXPECT_EQ(render(cat.errors_en, n, {}), "") << n;
    EXPECT_EQ(render(cat.errors_de, n, {}), "") << n;
  }
  for (int32_t n : {2, 9999}) {
    EXPECT_EQ(render(cat.warnings_en, n, {}), "") << n;
    EXPECT_EQ(render(cat.warnings_de, n, {}), "") << n;
  }
}

}  // namespace
}  // namespace qx
