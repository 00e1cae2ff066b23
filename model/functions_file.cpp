// Function files of parameter updates: one tagged section per function, of
// the types "KNL" (a curve), "JGG" (monthly thresholds), "GGL" (dated
// thresholds) and "LAM" (dated layers).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/message_numbers.h"
#include "core/fixed_fields.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "model/functions.h"

namespace qx {

namespace {

// Reads a section of a parameter update file and replaces the variants of an existing function
// with the points found there. FKT_READFILE picks a reader by type word; the reader builds a
// Section, and start() checks the record and locates the section. Settings are then looked up by
// key in whatever order they stand, after which function_key() sets the cursor from which data
// lines are read in sequence. Values are checked, scaled and given end points before store()
// writes them as one variant. Settings go into the record as they are read, so a later failure
// leaves them there. The result is 1 for success, kFailed for a refused section and 0 for an
// unknown type word.
constexpr int32_t kFailed = -43;
// The single-precision 1.01 widened to double, slightly below 1.01. A plain 1.01 would change the
// last digits of the end points computed with it.
constexpr double k101 = static_cast<double>(1.01f);

// A carriage return is dropped at the end only, so lines with CR LF endings compare and parse like
// those with LF.
std::string_view trim_blanks_tabs(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The numbers of a data line (blanks or commas between them, a ";" starts a
// comment); nullopt when a part is not a number.
std::optional<std::vector<double>> numbers_of(std::string_view line) {
  const size_t c = line.find(';');
  if (c != std::string_view::npos) line = line.substr(0, c);
  std::vector<double> v;
  std::string tok;
  // Closes the current token. An empty token counts as success, so runs of separators such as ", "
  // add nothing; otherwise strtod must use up the whole token, which refuses "1.5x".
  const auto flush = [&]() {
    if (tok.empty()) return true;
    char* end = nullptr;
    const double d = std::strtod(tok.c_str(), &end);
    // Only finite numbers: "nan", "inf" and numbers beyond the range are no numbers here.
    if (end == tok.c_str() || *end != '\0' || !std::isfinite(d)) return false;
    v.push_back(d);
    tok.clear();
    return true;
  };
  for (char ch : line) {
    // A comma separates numbers and is no decimal sign: "1,5 ; note" gives the two numbers 1 and
    // 5.
    if (ch == ' ' || ch == ',' || ch == '\t' || ch == '\r') {
      if (!flush()) return std::nullopt;
    } else {
      tok += ch;
    }
  }
  // The last number of a line may have no separator after it, so it is still pending here. A blank
  // or pure comment line gives an empty vector, not nullopt, and callers treat the two
  // differently.
  if (!flush()) return std::nullopt;
  return v;
}

// One section of a function file and its reading.
class Section {
 public:
  // ident_ is kept as a view, so the caller's text must outlive the section.
  Section(int32_t id, std::string_view ident, std::string_view type, int32_t unit)
      : id_(id), ident_(trim_right_blanks(ident)), ktr_(trim_right_blanks(type) == "KTR"), unit_(unit) {}

  bool open(std::string_view file_name) {
    // A unit that is already connected is read as it is; file_name then serves only the messages.
    if (!unit_is_connected(unit_) &&
        unit_connect_keywords(unit_, file_name, "OLD", "READ", "", "", "") != UnitError::None) {
      MSG_ERROR(MSG_FKT_UPDATE_NOT_OPENED, trim_right_blanks(file_name), "", 0);
      return false;
    }
    lines_ = unit_text_lines(unit_);
    if (lines_ == nullptr) {
      MSG_ERROR(MSG_FKT_UPDATE_NOT_OPENED, trim_right_blanks(file_name), "", 0);
      return false;
    }
    // The closing quote belongs to the search text, so "AB" does not match a section named "ABC";
    // the ">" is left out so that further attributes may follow.
    const std::string tag = "<section name=\"" + std::string(ident_) + "\"";
    // Without a matching tag start_ and end_ both stay at the line count. key() then finds
    // nothing, and the section is refused later by a required key, not here.
    start_ = lines_->size();
    for (size_t i = 0; i < lines_->size(); ++i)
      if ((*lines_)[i].find(tag) != std::string::npos) {
        start_ = i;
        break;
      }
    end_ = lines_->size();
    for (size_t i = start_ + 1; i < lines_->size(); ++i)
      if ((*lines_)[i].find("</section>") != std::string::npos) {
        end_ = i;
        break;
      }
    return true;
  }

  // The value of a key line inside the section, with the line's index.
  std::optional<std::string> key(std::string_view k, size_t* at = nullptr) const {
    for (size_t i = start_ + 1; i < end_; ++i) {
      const std::string& l = (*lines_)[i];
      const size_t p = l.find(k);
      if (p == std::string::npos) continue;
      // Skips exactly one character after the key, the separator: "Values=12 ; note" gives "12".
      // The min keeps substr in range when the key ends the line.
      std::string_view v = std::string_view(l).substr(std::min(l.size(), p + k.size() + 1));
      const size_t c = v.find(';');
      if (c != std::string_view::npos) v = v.substr(0, c);
      if (at) *at = i;
      return std::string(trim_blanks_tabs(v));
    }
    return std::nullopt;
  }
  // An integer key: its value, the default when absent; false (2315) when unreadable.
  bool int_key(std::string_view k, int32_t def, int32_t& v) const {
    const auto s = key(k);
    v = def;
    if (!s || s->empty()) return true;
    char* end = nullptr;
    const long r = std::strtol(s->c_str(), &end, 10);
    if (end == s->c_str()) return fail(MSG_FKT_UPDATE_KEYWORD, k);
    v = static_cast<int32_t>(std::clamp<long>(r, -1000000, 1000000));
    return true;
  }
  bool real_key(std::string_view k, float def, float& v) const {
    const auto s = key(k);
    v = def;
    if (!s || s->empty()) return true;
    char* end = nullptr;
    const double r = std::strtod(s->c_str(), &end);
    // The test is made on the float, so a value such as 1e39, finite as a double but too large for
    // a float, is refused too.
    if (end == s->c_str() || !std::isfinite(static_cast<float>(r))) return fail(MSG_FKT_UPDATE_KEYWORD, k);
    v = static_cast<float>(r);
    return true;
  }
  // The FUNCTION key must name the type; the data lines follow it.
  bool function_key(std::string_view word) {
    size_t at = 0;
    const auto s = key("FUNCTION", &at);
    if (!s || *s != word) return fail(MSG_FKT_UPDATE_NOT_FUNCTION, word);
    // Sets the cursor that next() moves on. It must run before any data line is read, as next_
    // otherwise still points at the first line of the file.
    next_ = at + 1;
    return true;
  }

  enum class Line { Data,
                    End,
                    Blank };
  // The next data line: its text in `text`; comments are passed over.
  Line next(std::string_view& text) {
    while (next_ < lines_->size()) {
      const std::string& l = (*lines_)[next_++];
      // The end is recognised from the text of the lines, not from end_, so reading also stops at
      // a "SimulationVariants" line inside the section.
      if (l.find("</section>") != std::string::npos || l.find("SimulationVariants") != std::string::npos)
        return Line::End;
      if (!l.empty() && (l[0] == '*' || l[0] == '#')) continue;
      if (trim_blanks_tabs(l).empty()) return Line::Blank;
      // The view points into the unit's stored lines and is valid only as long as they are.
      text = l;
      return Line::Data;
    }
    return Line::End;
  }
  // The next line of numbers (blank and unreadable lines skipped unless a
  // blank line ends the data); nullopt at the end.
  std::optional<std::vector<double>> numbers(bool blank_ends = false) {
    std::string_view t;
    while (true) {
      const Line k = next(t);
      if (k == Line::End) return std::nullopt;
      if (k == Line::Blank) {
        if (blank_ends) return std::nullopt;
        continue;
      }
      // Lines that are no numbers, such as column headings, and lines with nothing but a ";"
      // comment are passed over here without a message.
      if (auto v = numbers_of(t)) {
        if (!v->empty()) return v;
      }
    }
  }

  bool fail(int32_t number, std::string_view text2 = {}, int32_t ival = 0) const {
    MSG_ERROR(number, ident_, text2, ival);
    return false;
  }
  // X of the file, relative to XFAKTOR when the function has LXFAKTOR.
  double scaled(double x) const {
    const FKTRecord* f = FKT_GETREC(id_);
    return f->LXFAKTOR ? x * 1000.0 / f->XFAKTOR : x;
  }
  bool ktr() const { return ktr_; }
  int32_t id() const { return id_; }
  // Variants count from 1. FKT_SETTABLE takes at most 200 points, so the readers limit their input
  // to leave room for the end points they add.
  bool store(int32_t variant, DATE_VALUE date, const std::vector<double>& x, const std::vector<double>& y) const {
    FKT_SETMMTT(id_, variant, date);
    if (!FKT_SETTABLE(id_, variant, static_cast<int32_t>(x.size()), x, y)) return fail(2318);
    return true;
  }

 private:
  int32_t id_;
  std::string_view ident_;
  bool ktr_;
  int32_t unit_;
  const std::vector<std::string>* lines_ = nullptr;
  size_t start_ = 0, end_ = 0, next_ = 0;
};

// The date pattern of the dated types: the columns of its fields.
struct DatePattern {
  std::string text;
  size_t day = 0, month = 0, hour = 0, minute = 0, values_from = 0;
};

bool read_pattern(const Section& s, DatePattern& p) {
  const auto v = s.key("DateFormat");
  if (!v || v->empty()) return s.fail(MSG_FKT_UPDATE_KEYWORD, "DateFormat");
  p.text = *v;
  // The search is case-sensitive, which is what tells the month "MM" from the minute "mm". The
  // hour may be written "hh" or "HH".
  const auto col = [&](std::string_view f) { return p.text.find(f); };
  if (col("TT") == std::string::npos || col("MM") == std::string::npos || col("mm") == std::string::npos)
    return s.fail(MSG_FKT_UPDATE_KEYWORD, "DateFormat");
  size_t h = col("hh");
  if (h == std::string::npos) h = col("HH");
  if (h == std::string::npos) return s.fail(MSG_FKT_UPDATE_DATE, p.text);
  p.day = col("TT");
  p.month = col("MM");
  p.hour = h;
  p.minute = col("mm");
  p.values_from = p.text.find_last_not_of(' ') + 1;
  return true;
}

// The 1990 date of a date line; nullopt (2322) when a field cannot be read
// or the day does not exist in 1990.
std::optional<DATE_VALUE> line_date(const Section& s, const DatePattern& p, std::string_view line) {
  int32_t d = 0, m = 0, h = 0, mi = 0;
  // int_at counts columns from 1, the pattern from 0, hence the + 1.
  const auto f = [&](size_t c, int32_t& v) { return int_at(line, c + 1, 2, v); };
  // The month is tested before DATE_MONTHDAYS is called with it. 29 February is refused because
  // 1990 has 28 days in that month.
  if (!f(p.day, d) || !f(p.month, m) || !f(p.hour, h) || !f(p.minute, mi) || m < 1 || m > 12 || d < 1 ||
      d > DATE_MONTHDAYS(1990, m) || h < 0 || h > 23 || mi < 0 || mi > 59) {
    s.fail(MSG_FKT_UPDATE_DATE, p.text);
    return std::nullopt;
  }
  return DATE_JOIN(1990, m, d, h, mi);
}

// Must succeed before the readers dereference the record. A missing function returns false without
// a message, and the type is changed only once the file is open.
bool start(Section& s, std::string_view file_name, int32_t type) {
  if (FKT_GETREC(s.id()) == nullptr) return false;
  if (!s.open(file_name)) return false;
  FKT_GETREC(s.id())->FKTTYP = type;
  return true;
}

// MaxVol: below 0 ("LAM": not above 0) is refused unless X is relative.
bool read_maxvol(const Section& s, float def, bool positive, float& maxvol) {
  if (!s.real_key("MaxVol", def, maxvol)) return false;
  // With relative X the last point is put at 1.0 and MaxVol is not used for it, so its value does
  // not matter. With absolute X the default of -1 makes a missing key fail the test below.
  if (FKT_GETLXFAKTOR(s.id())) return true;
  if (positive ? !(maxvol > 0.0f) : maxvol < 0.0f) return s.fail(MSG_FKT_UPDATE_KEYWORD, "MaxVol");
  return true;
}

}  // namespace

int32_t FKT_READKNL(int32_t id, std::string_view Identifier, std::string_view Type, std::string_view,
                    int32_t unit, std::string_view file_name) {
  Section s(id, Identifier, Type, unit);
  if (!start(s, file_name, 3)) return kFailed;
  FKTRecord& f = *FKT_GETREC(id);
  // With LXFAKTOR an end point is added after the file's points, so 199 values are the most that
  // fit into 200 places.
  const int32_t limit = f.LXFAKTOR ? FKT_NSTZ_MAX - 1 : FKT_NSTZ_MAX;
  int32_t n = 0, stz = 0;
  if (!s.int_key("Values", 0, n)) return kFailed;
  if (n > limit) return (s.fail(MSG_FKT_UPDATE_TOO_MANY_VALUES, {}, FKT_NSTZ_MAX), kFailed);
  if (n < 1) return (s.fail(MSG_FKT_UPDATE_KEYWORD, "Values"), kFailed);
  if (!s.int_key("Interpol_Stz", 0, stz)) return kFailed;
  f.LINTERPOLSTZ = stz > 0;
  f.LINTERPOLTIME = false;
  float maxvol = 0.0f;
  if (!s.real_key("MaxVol", 0.0f, maxvol)) return kFailed;
  if (!s.function_key("KNL")) return kFailed;
  FKT_SETNVARIANTS(id, 1);
  std::vector<double> x, y;
  while (static_cast<int32_t>(x.size()) < n) {
    const auto v = s.numbers();
    if (!v) return (s.fail(MSG_FKT_UPDATE_END_OF_FILE, "Datum und Werte"), kFailed);
    if (v->size() < 2) return (s.fail(MSG_FKT_UPDATE_END_OF_FILE, "Datum und Werte"), kFailed);
    x.push_back((*v)[0]);
    y.push_back((*v)[1]);
  }
  // Order is checked on the file's own numbers, before scaling. X must rise strictly; Y must do so
  // only for relative functions. The number reported is the position counted from 1.
  for (size_t j = 1; j < x.size(); ++j) {
    if (!(x[j] > x[j - 1])) return (s.fail(MSG_FKT_UPDATE_NOT_ASCENDING, {}, static_cast<int32_t>(j + 1)), kFailed);
    if (f.LXFAKTOR && !(y[j] > y[j - 1])) return (s.fail(MSG_FKT_UPDATE_NOT_ASCENDING, {}, static_cast<int32_t>(j + 1)), kFailed);
  }
  for (size_t j = 0; j < x.size(); ++j) {
    x[j] = s.scaled(x[j]);
    if (j >= 1 && !s.ktr() && x[j] > 1.0) return (s.fail(2317), kFailed);
  }
  // A relative curve has to start at the origin: x within 1e-6 of 0 is set to exactly 0, while y
  // must already be 0. The added point at x = 1 carries 1.01 times the last y, so 50 becomes about
  // 50.5.
  if (f.LXFAKTOR) {
    if (std::fabs(x[0]) > static_cast<double>(1e-6f)) return (s.fail(2325), kFailed);
    if (y[0] != 0.0) return (s.fail(2326), kFailed);
    x[0] = 0.0;
    y[0] = 0.0;
    x.push_back(1.0);
    y.push_back(k101 * y.back());
  }
  if (!s.store(1, DATE_JOIN(1990, 1, 1, 0, 0), x, y)) return kFailed;
  FKT_SETNVARIANTS(id, 1);
  return 1;
}

namespace {

// The release line of the dated types: at least `n` numbers.
bool release_line(Section& s, size_t n, std::vector<double>& r) {
  const auto v = s.numbers();
  if (!v || v->size() < n) return s.fail(MSG_FKT_UPDATE_END_OF_FILE, "Abgabenwerten");
  r.assign(v->begin(), v->begin() + static_cast<ptrdiff_t>(n));
  return true;
}

// Checks one storage S at place `col` and gives it scaled.
bool storage(const Section& s, double raw, double prev, int32_t col, double& scaled) {
  if (!(raw > prev)) return s.fail(MSG_FKT_UPDATE_NOT_ASCENDING, {}, col);
  scaled = s.scaled(raw);
  if (!s.ktr() && scaled > 1.0) return s.fail(2317);
  return true;
}

// Points 0, S..., last X; releases 0, R..., last release.
void dated_points(bool relative, float maxvol, const std::vector<double>& S, const std::vector<double>& R,
                  std::vector<double>& x, std::vector<double>& y) {
  x.assign(1, 0.0);
  y.assign(1, 0.0);
  x.insert(x.end(), S.begin(), S.end());
  y.insert(y.end(), R.begin(), R.end());
  x.push_back(relative ? 1.0 : static_cast<double>(maxvol));
  y.push_back(relative ? k101 * R.back() : R.back());
}

}  // namespace

int32_t FKT_READJGG(int32_t id, std::string_view Identifier, std::string_view Type, std::string_view,
                    int32_t unit, std::string_view file_name) {
  Section s(id, Identifier, Type, unit);
  if (!start(s, file_name, 1)) return kFailed;
  FKTRecord& f = *FKT_GETREC(id);
  int32_t t = 0;
  if (!s.int_key("Interpol_Time", 0, t)) return kFailed;
  f.LINTERPOLTIME = t > 0;
  f.LINTERPOLSTZ = false;
  float maxvol = 0.0f;
  if (!read_maxvol(s, -1.0f, false, maxvol)) return kFailed;
  if (!s.function_key("JGG")) return kFailed;
  std::vector<double> r, x, y;
  if (!release_line(s, 1, r)) return kFailed;
  FKT_SETNVARIANTS(id, 12);
  // Variant k is the k-th data line; its date is the first of the month named on that line, at
  // 00:00. The single release applies to all twelve.
  for (int32_t k = 1; k <= 12; ++k) {
    const auto v = s.numbers();
    if (!v || v->size() < 2) return (s.fail(MSG_FKT_UPDATE_END_OF_FILE, "Datum und Werte"), kFailed);
    const int32_t month = static_cast<int32_t>((*v)[0]);
    // The comparison with the truncated value refuses fractions such as 3.5.
    if (month < 1 || month > 12 || static_cast<double>(month) != (*v)[0]) return (s.fail(2321), kFailed);
    double sc = 0.0;
    if (!storage(s, (*v)[1], 0.0, 2, sc)) return kFailed;
    if (!f.LXFAKTOR && !(static_cast<double>(maxvol) > sc)) return (s.fail(MSG_FKT_UPDATE_NOT_ASCENDING, {}, 3), kFailed);
    dated_points(f.LXFAKTOR, maxvol, {sc}, r, x, y);
    if (!s.store(k, DATE_JOIN(1990, month, 1, 0, 0), x, y)) return kFailed;
  }
  return 1;
}

namespace {

// Shared by "GGL", with one storage per date, and "LAM", with n layers per date. The releases
// stand once, ahead of the dated lines, and are the same in every variant.
int32_t read_dated(Section& s, int32_t type, std::string_view word, std::string_view file_name, bool layers) {
  if (!start(s, file_name, type)) return kFailed;
  FKTRecord& f = *FKT_GETREC(s.id());
  int32_t n = 1;
  if (layers) {
    if (!s.int_key("Values", 0, n)) return kFailed;
    // Two places are kept for the origin and the end point: 198 layers make 200 points.
    if (n > FKT_NSTZ_MAX - 2) return (s.fail(MSG_FKT_UPDATE_TOO_MANY_VALUES, {}, FKT_NSTZ_MAX), kFailed);
    if (n < 1) return (s.fail(MSG_FKT_UPDATE_KEYWORD, "Values"), kFailed);
  }
  DatePattern p;
  if (!read_pattern(s, p)) return kFailed;
  int32_t stz = 0, t = 0;
  if (layers && !s.int_key("Interpol_Stz", 0, stz)) return kFailed;
  if (!s.int_key("Interpol_Time", 0, t)) return kFailed;
  f.LINTERPOLSTZ = layers && stz > 0;
  f.LINTERPOLTIME = t > 0;
  float maxvol = 0.0f;
  if (!read_maxvol(s, -1.0f, layers, maxvol)) return kFailed;
  if (!s.function_key(word)) return kFailed;
  std::vector<double> r, x, y, S;
  if (!release_line(s, static_cast<size_t>(n), r)) return kFailed;
  // The number of dates is not known beforehand, so the count starts at its limit and every exit
  // below sets it to the variants actually stored. A new exit has to do the same.
  FKT_SETNVARIANTS(s.id(), FKT_VAR_MAX);
  int32_t stored = 0;
  std::string_view line;
  while (true) {
    const Section::Line k = s.next(line);
    if (k == Section::Line::End) break;
    if (k == Section::Line::Blank) {
      // A blank line ends the data for "LAM" but is skipped for "GGL".
      if (layers) break;
      continue;
    }
    const std::string_view rest = line.substr(std::min(line.size(), p.values_from));
    const auto v = numbers_of(rest);
    // The values are parsed before the date, so a line with other text behind the date columns is
    // skipped without its date being checked.
    if (!v) continue;
    if (v->size() < static_cast<size_t>(n)) {
      FKT_SETNVARIANTS(s.id(), stored);
      return (s.fail(MSG_FKT_UPDATE_END_OF_FILE, "Datum und Werte"), kFailed);
    }
    if (stored == FKT_VAR_MAX) {
      FKT_SETNVARIANTS(s.id(), stored);
      return (s.fail(MSG_FKT_UPDATE_TOO_MANY_DATES, {}, FKT_VAR_MAX), kFailed);
    }
    const auto date = line_date(s, p, line);
    if (!date) {
      FKT_SETNVARIANTS(s.id(), stored);
      return kFailed;
    }
    S.clear();
    double prev = 0.0;
    for (int32_t j = 0; j < n; ++j) {
      double sc = 0.0;
      const double raw = (*v)[static_cast<size_t>(j)];
      if (!storage(s, raw, prev, layers ? j + 2 : 2, sc)) {
        FKT_SETNVARIANTS(s.id(), stored);
        return kFailed;
      }
      prev = raw;
      S.push_back(sc);
    }
    // The end point at maxvol must lie beyond the last storage, or X would not rise. Relative
    // tables end at 1.0 instead.
    if (!f.LXFAKTOR && !(static_cast<double>(maxvol) > S.back())) {
      FKT_SETNVARIANTS(s.id(), stored);
      return (s.fail(MSG_FKT_UPDATE_NOT_ASCENDING, {}, layers ? n + 2 : 3), kFailed);
    }
    dated_points(f.LXFAKTOR, maxvol, S, r, x, y);
    // Counted first because variants start at 1; if the store is refused, the count is set back by
    // one.
    ++stored;
    if (!s.store(stored, *date, x, y)) {
      FKT_SETNVARIANTS(s.id(), stored - 1);
      return kFailed;
    }
  }
  FKT_SETNVARIANTS(s.id(), stored);
  return 1;
}

}  // namespace

int32_t FKT_READGGL(int32_t id, std::string_view Identifier, std::string_view Type, std::string_view,
                    int32_t unit, std::string_view file_name) {
  Section s(id, Identifier, Type, unit);
  return read_dated(s, 2, "GGL", file_name, false);
}

int32_t FKT_READLAM(int32_t id, std::string_view Identifier, std::string_view Type, std::string_view,
                    int32_t unit, std::string_view file_name) {
  Section s(id, Identifier, Type, unit);
  return read_dated(s, 4, "LAM", file_name, true);
}

int32_t FKT_READFILE(int32_t id, std::string_view Identifier, std::string_view Type, std::string_view unused,
                     std::string_view type_word, int32_t unit, std::string_view file_name) {
  const std::string_view w = trim_blanks_tabs(type_word);
  if (w == "KNL") return FKT_READKNL(id, Identifier, Type, unused, unit, file_name);
  if (w == "JGG") return FKT_READJGG(id, Identifier, Type, unused, unit, file_name);
  if (w == "GGL") return FKT_READGGL(id, Identifier, Type, unused, unit, file_name);
  if (w == "LAM") return FKT_READLAM(id, Identifier, Type, unused, unit, file_name);
  // No reader was called, so the function is unchanged and no message has been given.
  return 0;
}

}  // namespace qx
