#include <algorithm>
#include <array>
#include <string>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_parameters.h"
#include "runs/montecarlo/monte_carlo.h"

namespace qx {

namespace {

// Kind codes of objects that are named by kind and object number, not
// looked up in the flow network by key.
constexpr std::array<std::string_view, 17> kKindCodes = {"JGG", "WGG", "TGG", "BOA", "BOD", "LNZ",
                                                         "EFL", "FKA", "EZG", "TRS", "RUE", "BEK",
                                                         "EIN", "VER", "URB", "TAL", "KTR"};

bool is_kind_code(std::string_view s) {
  return std::find(kKindCodes.begin(), kKindCodes.end(), trim_right_blanks(s)) != kKindCodes.end();
}

bool loop_comment_line(std::string_view line) { return !line.empty() && (line[0] == '*' || line[0] == '#'); }

bool loop_blank_line(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

bool is_start_month_line(std::string_view line) { return line.substr(0, 10) == "Startmonat"; }

// The lines of a file from a first line on, counting how many a read took.
class CountedLines final : public LineSource {
 public:
  CountedLines(const std::vector<std::string>& lines, size_t first) : lines_(lines), next_(first) {}
  bool next_line(std::string_view& line) override {
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }
  size_t next() const { return next_; }

 private:
  const std::vector<std::string>& lines_;
  size_t next_;
};

// The head of an input file: the month of the first value of each record
// when the first line that is no comment reads "Startmonat" and a month.
// -125 when that month cannot be read or lies outside 1..12, or the file
// holds nothing but comments.
int32_t loop_read_head(LoopElement& e, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (loop_comment_line(line)) continue;
    if (!is_start_month_line(line)) return LOOP_RC_OK;
    TextLines source(line);
    ListReader reader(source);
    std::string word;
    int32_t month = 0;
    if (reader.read_all(word, month) != EDIT_OK || month < 1 || month > 12) break;
    e.Startmonat = month;
    return LOOP_RC_OK;
  }
  loop_log_line(trim_right_blanks(e.InputDatei).empty()
                    ? std::string(" kann nicht gelesen werden!")
                    : std::string(trim_right_blanks(e.InputDatei)) + " kann nicht gelesen werden!");
  return LOOP_RC_BAD_KEY;
}

// The records of an input file, in file order: a run number and twelve
// values, free-form over one or more lines. A line where no record can be
// read is skipped; comments and the start-month line are no records.
void loop_read_records(LoopElement& e, const std::vector<std::string>& lines) {
  e.records.clear();
  size_t at = 0;
  while (at < lines.size()) {
    const std::string& line = lines[at];
    if (loop_comment_line(line) || is_start_month_line(line) || loop_blank_line(line)) {
      ++at;
      continue;
    }
    CountedLines source(lines, at);
    ListReader reader(source);
    LoopInputRecord r;
    std::array<double, 12> v{};
    int32_t rc = reader.read(r.run);
    for (size_t k = 0; k < 12 && rc == EDIT_OK; ++k) rc = reader.read(v[k]);
    if (rc != EDIT_OK) {
      ++at;
      continue;
    }
    // The k-th value belongs to calendar month (Startmonat + k - 2) mod 12 + 1.
    for (int32_t k = 1; k <= 12; ++k) r.values[(e.Startmonat + k - 2) % 12] = v[static_cast<size_t>(k - 1)];
    e.records.push_back(r);
    at = source.next();
  }
}

void write_output_head(const LoopElement& e, int32_t sim_month) {
  std::string l1 = "*";
  put_A(l1, e.Element.full());
  put_A(l1, "_");
  put_A(l1, e.Kng.full());
  put_I(l1, e.ElementIndex, 12);
  put_I(l1, e.ObjID, 12);
  std::string l2 = "Startmonat: ";
  put_I(l2, sim_month, 5);
  unit_write_line(e.UnitOut, l1);
  unit_write_line(e.UnitOut, l2);
}

void log_open_failure(int32_t i, std::string_view name) {
  std::string l = " Bei Element ";
  put_I(l, i, 2);
  loop_log_line(l + " kann " + std::string(trim_right_blanks(name)));
  loop_log_line(" nicht geöffnet werden!");
}

int32_t loop_month_of(std::string_view sim_start) {
  int32_t m = 0;
  if (sim_start.size() >= 6 && read_I(sim_start.substr(4, 2), m) == EDIT_OK && m >= 1 && m <= 12) return m;
  return 1;
}

}  // namespace

int32_t LOOP_OPENFILES(int32_t pre_run_count, std::string_view sim_start) {
  LoopState& s = loop_state();
  if (!s.active) return LOOP_RC_OK;
  if (s.count != s.allocated) return 0;
  if (pre_run_count >= 2) return LOOP_RC_OK;
  const int32_t n = s.NElemente;
  const int32_t b = s.base_unit;
  s.start_month = loop_month_of(sim_start);
  int32_t result = LOOP_RC_OK;
  for (int32_t i = 1; i <= s.count; ++i) {
    LoopElement& e = *s.LOOPELEMCONT[static_cast<size_t>(i - 1)];
    e.UnitIn = b + i;
    e.UnitOut = b + n + i;
    e.UnitStat = b + 2 * n + i;
    e.ValueCount = 0;
    e.Startmonat = s.start_month;
    // An input element reads its input file, an output element writes its
    // output file; a file the element's role does not use stays closed.
    bool output_open = false;
    if (e.Modus == 1) {
      if (FILE_OPEN_TEXT(e.UnitIn, trim_right_blanks(e.InputDatei), 1) != FILE_RC_OK) {
        log_open_failure(i, e.InputDatei);
        result = LOOP_RC_CANNOT_OPEN;
        continue;
      }
    } else if (e.Modus == 0 && !trim_right_blanks(e.OutputDatei).empty()) {
      if (FILE_OPEN_TEXT(e.UnitOut, trim_right_blanks(e.OutputDatei), 3) != FILE_RC_OK) {
        log_open_failure(i, e.OutputDatei);
        result = LOOP_RC_CANNOT_OPEN;
        continue;
      }
      output_open = true;
    }
    if (e.Modus == 0) {
      e.Usage = "IsOUTPUTMCS";
    } else if (e.Modus == 1) {
      e.Usage = "GGL_VALU";
      const std::vector<std::string>* lines = unit_text_lines(e.UnitIn);
      const std::vector<std::string> none;
      const std::vector<std::string>& text = lines != nullptr ? *lines : none;
      if (loop_read_head(e, text) != LOOP_RC_OK) {
        result = LOOP_RC_BAD_KEY;
      } else {
        loop_read_records(e, text);
      }
    }
    if (!is_kind_code(e.Element.full())) {
      bool found = false;
      for (int32_t m = 1; m <= ELEM_COUNT(); ++m) {
        if (ELEM_KEY(m).view() != e.Element.view()) continue;
        e.ElementIndex = m;
        e.ObjID = ELEM_GETOBJ(m);
        found = true;
        break;
      }
      if (!found && (e.Modus == 0 || e.Modus == 1))
        LOG_WRITE("Monte-Carlo loop element " + std::to_string(i) + ": no element \"" + e.Element.str() +
                      "\" in the flow network; it " + (e.Modus == 0 ? "records" : "updates") + " nothing",
                  "WARNING");
    }
    if (output_open) write_output_head(e, s.start_month);
  }
  return result;
}

int32_t LOOP_PREPARE_RUN() {
  LoopState& s = loop_state();
  if (!s.active) return LOOP_RC_OK;
  s.run += 1;
  int32_t result = LOOP_RC_OK;
  for (int32_t i = 1; i <= s.count; ++i) {
    LoopElement* e = s.LOOPELEMCONT[static_cast<size_t>(i - 1)].get();
    if (e == nullptr) continue;
    // Every run records from zeros.
    e->ValueCount = 0;
    e->R4VARIA.clear();
    e->kng_position = 0;
    if (e->Usage != "GGL_VALU") continue;
    const int32_t rc = LOOP_NEXTVALUES(*e);
    if (rc < 0) result = rc;
  }
  return result;
}

int32_t LOOP_NEXTVALUES(LoopElement& e) {
  LoopState& s = loop_state();
  const auto it = std::find_if(e.records.begin(), e.records.end(),
                               [&](const LoopInputRecord& r) { return r.run >= s.run; });
  if (it == e.records.end()) {
    std::string l = " Bei Element ";
    put_I(l, e.ID, 2);
    loop_log_line(l + " wurde bei Datei " + std::string(trim_right_blanks(e.InputDatei)));
    loop_log_line(" das Dateiende erreicht!");
    return LOOP_RC_END_OF_FILE;
  }
  std::copy(std::begin(it->values), std::end(it->values), std::begin(s.R8PARA));
  return ELEM_SETPARAM(e.Element.full(), e.ElementIndex, e.ObjID, 0, "GGL_VALU", e.Kng.view(), 12, s.R8PARA);
}

void LOOP_PROGRESS(bool show) {
  LoopState& s = loop_state();
  if (!s.active || s.NElemente <= 0 || s.NLoop <= 0) return;
  if (show) CONSOLE_PROGRESS("<MONTE-CARLO Simulation>", s.run, s.NLoop, 15, 0, false, false);
  if (s.run == 1 && !loop_log_line("LOOP= ")) return;
  std::string l;
  put_I(l, s.run, 10);
  loop_log_line(l);
}

}  // namespace qx
