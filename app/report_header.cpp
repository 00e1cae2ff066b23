/*
 * Builds the page header of the text reports as one string and writes it to a unit, with small
 * helpers to name, open and fill a report file. A system record is first reduced to its page
 * texts, then the lines are laid out from them, then the finished block goes out in a single
 * write. File names come from the run settings, so those must be set before a name is asked for.
 */
#include "app/report_header.h"

#include "app/system_record.h"
#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

void end_line(std::string& out) { out.push_back('\n'); }

// A blank, one of the 40-character description texts, `gap` blanks and the
// label; the line's value follows.
void put_text_line(std::string& out, const FixedText<40>& text, int gap, std::string_view label) {
  put_X(out, 1);
  // The full padded text is put out, not the trimmed one, so a short description still fills its
  // 40 columns and the label stays in place.
  put_A(out, text.full(), 40);
  put_X(out, gap);
  put_A(out, label);
}

// A full line of `n` copies of `c` after `indent` blanks.
void put_rule(std::string& out, int indent, char c, int n) {
  put_X(out, indent);
  out.append(static_cast<size_t>(n), c);
  end_line(out);
}

// The German form DD.MM.YYYY HH:MM of an internal date text.
FixedText<16> german16(std::string_view intern) {
  FixedText<16> ger;
  DATE_INTERN2GER(intern, ger);
  return ger;
}

}  // namespace

void report_header_lines(std::string& out, const REPORT_PAGE_TEXTS& sys, std::string_view code,
                         std::string_view title, int32_t page, std::string_view version) {
  put_A(out, "*");
  put_A(out, code, 3);
  end_line(out);
  put_A(out, "Version=");
  put_A(out, version, 3);
  end_line(out);

  // The gaps 51, 30 and 49 make the three lines end in the same column: 1+40+51+6+2, 1+40+30+13+16
  // and 1+40+49+7+3 are all 100. A longer label or value needs a smaller gap.
  put_text_line(out, sys.TEXT1, 51, "Page  ");
  put_I(out, page, 2);
  end_line(out);
  put_text_line(out, sys.TEXT2, 30, "created at:  ");
  // 16 of the 19 characters: the stamp is shown without its seconds.
  put_A(out, sys.RUNSTAMP.full(), 16);
  end_line(out);
  put_text_line(out, sys.TEXT3, 49, "QUELIX ");
  put_A(out, sys.VERSION.full(), 3);
  end_line(out);

  put_rule(out, 1, '-', 100);
  end_line(out);

  put_rule(out, 21, '*', 57);
  put_X(out, 38);
  put_A(out, trim_right_blanks(title));
  end_line(out);
  put_rule(out, 21, '*', 57);

  // Built apart from `out` so that trailing blanks can be trimmed from this line alone.
  std::string period;
  put_X(period, 21);
  put_A(period, "Simulation-Period:    ");
  put_A(period, german16(sys.SIMBEGINN.full()).full(), 16);
  put_A(period, " - ");
  put_A(period, german16(sys.SIMENDE.full()).full(), 16);
  put_A(out, trim_right_blanks(period));
  end_line(out);
  end_line(out);
}

void SYS_OUTHEADER(const REPORT_PAGE_TEXTS& sys, int32_t unit, std::string_view code,
                   std::string_view title, int32_t page, std::string_view version) {
  std::string lines;
  report_header_lines(lines, sys, code, title, page, version);
  (void)unit_write_text(unit, lines);
}

REPORT_PAGE_TEXTS report_page_texts(const SYSCONT& sys) {
  REPORT_PAGE_TEXTS t;
  t.TEXT1 = sys.TEXT1.full();
  t.TEXT2 = sys.TEXT2.full();
  t.TEXT3 = sys.TEXT3.full();
  t.RUNSTAMP = sys.RUNSTAMP.full();
  // The version comes from the program constant; the other texts are copied from the record.
  t.VERSION = REPORT_PROGRAM_VERSION;
  t.SIMBEGINN = sys.SIMBEGINN.full();
  t.SIMENDE = sys.SIMENDE.full();
  return t;
}

void SYS_OUTHEADER(const SYSCONT& sys, int32_t unit, std::string_view code, std::string_view title,
                   int32_t page, std::string_view version) {
  SYS_OUTHEADER(report_page_texts(sys), unit, code, title, page, version);
}

std::string report_system_file(std::string_view ending) {
  const RunSettings& s = system_state().settings;
  return report_file_name(s.path.view(), s.system_name.view(), ending);
}

bool report_open(int32_t unit, std::string_view name) {
  return unit_connect_keywords(unit, name, "UNKNOWN", "WRITE", "SEQUENTIAL", "DENYWR", "REWIND") ==
         UnitError::None;
}

void report_line(int32_t unit, std::string_view text) { (void)unit_write_line(unit, text); }

// No separator is put between the parts, so the folder must bring its own: "run/" with "SYS" and
// ".MAX" gives "run/SYS.MAX", but "run" gives "runSYS.MAX".
std::string report_file_name(std::string_view path, std::string_view system, std::string_view ending) {
  std::string name(trim_right_blanks(path));
  name += trim_right_blanks(system);
  name += ending;
  return name;
}

void report_console(std::string_view text) { CONSOLE_WRITE(text, 15, 0, false, false); }

}  // namespace qx
