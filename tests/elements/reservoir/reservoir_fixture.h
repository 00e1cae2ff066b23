// Shared set-up of the reservoir tests: the soil fixture (units, messages,
// log in a temporary folder) with a fresh reservoir module and run context,
// the code lists set, and the lines of the reservoir and release-sequence
// files written in their fixed columns.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "elements/reservoir/reservoir.h"
#include "elements/soil/soil_fixture.h"
#include "network/run_context.h"

namespace qx::test {

// One fixed-column line: numbers right-aligned in their width, texts
// left-aligned at their column.
struct TalLine {
  std::string l = " ";
  TalLine& num(size_t col, size_t w, const std::string& v) {
    if (l.size() < col - 1 + w) l.resize(col - 1 + w, ' ');
    l.replace(col - 1 + w - v.size(), v.size(), v);
    return *this;
  }
  TalLine& chr(size_t col, const std::string& v) {
    if (l.size() < col - 1 + v.size()) l.resize(col - 1 + v.size(), ' ');
    l.replace(col - 1, v.size(), v);
    return *this;
  }
  operator std::string() const { return l; }
};

// The reservoir record; the fields of the newer layouts optional.
struct TalMain {
  std::string key = "T001", start = "500", capacity = "1000";
  std::string wspmin{}, wspmax{}, zre{}, solver{}, isolver{}, active{};
};
inline std::string tal_main(const TalMain& m) {
  TalLine t;
  t.chr(4, m.key).num(11, 10, m.start).num(24, 10, m.capacity).num(37, 3, "0");
  if (!m.wspmin.empty()) t.num(43, 8, m.wspmin);
  if (!m.wspmax.empty()) t.num(54, 8, m.wspmax);
  if (!m.zre.empty()) t.num(101, 14, m.zre);
  if (!m.solver.empty()) t.chr(116, m.solver);
  if (!m.isolver.empty()) t.chr(118, m.isolver);
  if (!m.active.empty()) t.chr(120, m.active);
  return t;
}
inline std::string tal_count(const std::string& key, int nob, int nabg, int ngrz, int nabh) {
  return TalLine{}.chr(4, key).num(42, 3, std::to_string(nob)).num(47, 3, std::to_string(nabg)).num(52, 3, std::to_string(ngrz)).num(57, 3, std::to_string(nabh));
}
inline std::string tal_point(const std::string& wsp, const std::string& vol, const std::string& area,
                             const std::string& mark = "") {
  TalLine t;
  if (!mark.empty()) t.chr(35, mark);
  return t.num(42, 7, wsp).num(50, 10, vol).num(61, 8, area);
}
// A curve of three points 100, 105, 110 mNN with its end line.
inline std::vector<std::string> tal_curve() {
  return {tal_point("100", "0", "0"), tal_point("105", "0.5", "10"), tal_point("110", "1", "20"),
          tal_point("0", "0", "0", "ENDE")};
}
inline std::string tal_limit(const std::string& id, const std::string& code, const std::string& value,
                             const std::string& pointer = "0", const std::string& l1 = "J",
                             const std::string& l2 = "N", const std::string& digit = "1") {
  return TalLine{}.num(32, 3, id).chr(36, code).num(42, 8, value).num(51, 3, pointer).chr(58, l1).chr(60, l2).chr(62, digit);
}
struct TalSurface {
  std::string code = "NIQ", source = "1", amount = "2", fraction{}, jgg{}, wgg{}, tgg{}, series{};
};
inline std::string tal_surface(const TalSurface& s) {
  TalLine t;
  t.chr(42, s.code).num(59, 3, s.source).num(78, 6, s.amount);
  if (!s.fraction.empty()) t.num(47, 10, s.fraction);
  if (!s.jgg.empty()) t.num(65, 3, s.jgg);
  if (!s.wgg.empty()) t.num(69, 3, s.wgg);
  if (!s.tgg.empty()) t.num(73, 3, s.tgg);
  if (!s.series.empty()) t.num(86, 3, s.series);
  return t;
}
struct TalRelease {
  std::string target = "ZPG1", code = "QAA", source = "1", amount = "3";
  std::string ktr{}, l1 = "J", l2 = "N", fktcode = "1", limit{}, active = "J", hya{}, jgg{}, wgg{}, tgg{}, series{};
  std::string mode{}, unit{}, nstep{}, date{}, qjgg{}, qwgg{}, qtgg{}, zfkt{};
};
inline std::string tal_release(const TalRelease& r) {
  TalLine t;
  t.chr(31, r.target).chr(42, r.code).chr(48, r.l1).chr(50, r.l2).chr(52, r.fktcode).chr(58, r.active);
  t.num(59, 3, r.source).num(78, 6, r.amount);
  const auto opt = [&t](size_t col, size_t w, const std::string& v) {
    if (!v.empty()) t.num(col, w, v);
  };
  opt(37, 3, r.ktr);
  opt(54, 3, r.limit);
  opt(64, 3, r.hya);
  opt(68, 3, r.jgg);
  opt(71, 3, r.wgg);
  opt(74, 3, r.tgg);
  opt(86, 3, r.series);
  opt(135, 3, r.mode);
  opt(139, 3, r.unit);
  opt(143, 6, r.nstep);
  if (!r.date.empty()) t.chr(150, r.date);
  opt(167, 3, r.qjgg);
  opt(171, 3, r.qwgg);
  opt(175, 3, r.qtgg);
  opt(180, 6, r.zfkt);
  return t;
}
inline std::string tal_dependent(const std::string& code, const std::string& amount, const std::string& volume,
                                 std::initializer_list<std::string> on, const std::string& sw = "0") {
  TalLine t;
  t.chr(11, code).num(18, 6, amount).num(40, 10, volume).num(86, 3, sw);
  size_t col = 61;
  for (const std::string& c : on) {
    t.chr(col, c);
    col += 4;
  }
  return t;
}
// A value of more than 8 characters begins at column 21 and runs on.
inline std::string qab_line(const std::string& key, const std::string& code, const std::string& value) {
  TalLine t;
  t.chr(4, key).chr(9, code);
  return value.size() > 8 ? t.chr(21, value) : t.num(21, 8, value);
}

// A reservoir file of layout 1.8 with a record of every kind: one limit,
// one surface function, a release of a sequence and one bounded by the
// limit, a dependent release and the start quality; with its sequence file.
inline std::string tal_every_record_file() {
  std::vector<std::string> tal = {
      tal_main({.wspmin = "100", .wspmax = "110", .zre = "0", .solver = "N", .isolver = "0", .active = "1"}),
      tal_count("T001", 1, 2, 1, 1)};
  for (const std::string& l : tal_curve()) tal.push_back(l);
  tal.push_back(tal_limit("1", "GAA", "0.5"));
  tal.push_back(tal_surface({.code = "NIQ", .source = "1", .amount = "2", .fraction = "1"}));
  tal.push_back(tal_release({.code = "QAA", .source = "0"}));
  tal.push_back(tal_release({.code = "QAB", .source = "1", .amount = "0.5", .limit = "1"}));
  tal.push_back(tal_dependent("QAB", "0.2", "100", {"QAA"}));
  std::string text = "[SETTINGS]\r\nVERSION=1.8\r\n";
  for (const std::string& l : tal) text += l + "\r\n";
  return text + "[QUAL+T001]\r\nStart=0\r\n   T001   O2      9.0\r\n[QUALEND]\r\n";
}
inline std::string qab_every_record_file() {
  return qab_line("T001", "QAA", "1.5") + "\r\n" + qab_line("", "", "2.0") + "\r\n";
}

class ReservoirTest : public SoilTest {
 protected:
  void SetUp() override {
    SoilTest::SetUp();
    // A case of a table starts with empty message files.
    clear_messages();
    run_context_fill().dtsec = 3600;
    ASSERT_TRUE(TAL_SETKNG_SPO(3, "ENI", 1) && TAL_SETKNG_FKTTYP(2, "QK", 1) &&
                TAL_SETKNG_FKT(11, "AWRHSMNTBUD", 1) && TAL_SETKNG_GRZTYP(2, "GZ", 1) && TAL_SETKNG_GRZ(3, "GBA", 1));
    error_ = warning_ = false;
    in_ = TalReadInput{};
    in_.has_jgg = in_.has_wgg = in_.has_tgg = in_.has_ext = in_.has_ktr = in_.has_hya = true;
    in_.outflow_keys = {FixedText<4>("ZPG1"), FixedText<4>("P002"), FixedText<4>("P003")};
    in_.dtsec = 3600;
  }

  // The reservoir file of the given version (none: no [SETTINGS]) open on its unit.
  void tal_file(const std::string& version, const std::vector<std::string>& lines) {
    std::string text = version.empty() ? "" : "[SETTINGS]\r\nVERSION=" + version + "\r\n";
    for (const std::string& l : lines) text += l + "\r\n";
    open(TAL_FILE_UNIT, "Sys.TAL", text);
  }
  void qab_file(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    open(TAL_QAB_UNIT, "Sys.QAB", text);
  }
  // One reservoir of the given records after its curve, layout 1.8.
  void one_reservoir(int nob, int nabg, int ngrz, int nabh, const std::vector<std::string>& records,
                     const std::string& version = "1.8") {
    std::vector<std::string> lines = {tal_main({}), tal_count("T001", nob, nabg, ngrz, nabh)};
    for (const std::string& l : tal_curve()) lines.push_back(l);
    for (const std::string& l : records) lines.push_back(l);
    tal_file(version, lines);
  }
  // Takes a new reservoir number and reads the key.
  bool read(const std::string& key = "T001") {
    in_.ital = TAL_NEWID();
    in_.ielem = in_.ital + 10;
    in_.key = key;
    return TAL_READ(in_, error_, warning_);
  }
  TAL_RECORD* tal() { return TAL_GET(in_.ital); }
  TFKT_RECORD* fkt(int j) { return TFKT_GET(tal()->FUNID[static_cast<size_t>(j - 1)]); }
  TGRZ_RECORD* grz(int g) { return TGRZ_GET(tal()->GRZID[static_cast<size_t>(g - 1)]); }
  std::string warning_text() {
    unit_flush_file(wrn_);
    return TempDir::read(wrn_);
  }
  // Log ERROR entries containing every one of the texts.
  int log_errors(const std::vector<std::string>& texts) {
    int n = 0;
    for (const std::string& e : log_entries()) {
      bool all = e.find("ERROR") != std::string::npos;
      for (const std::string& t : texts) all = all && e.find(t) != std::string::npos;
      n += all ? 1 : 0;
    }
    return n;
  }

  TalReadInput in_;
  bool error_ = false, warning_ = false;
};

}  // namespace qx::test
