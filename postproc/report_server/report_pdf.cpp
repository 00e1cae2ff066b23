/*
 * Turns the option text into an argument vector, adds the PDF and HTML paths in that order, runs
 * the converter and reports its exit status.
 */
#include "postproc/report_server/report_pdf.h"

#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/platform/file_names.h"

namespace qx {

std::vector<std::string> rpt_pdf_words(std::string_view options) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (char c : options) {
    if (c == '"') {
      quoted = !quoted;
      // Tracking the word apart from its text lets "" yield an empty word while repeated blanks
      // yield none. For example, a "b c"d gives the words a and b cd; an unclosed quote runs to
      // the end.
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

int32_t RPT_CREATE_PDF(std::string_view output_file, std::string_view output_pdf, std::string_view pdf_options,
                       std::string_view pdf_srv_path, ProcessOutcome* outcome) {
  LOG_WRITE("Creating PDF Report ...");
  // The folder must bring its own trailing separator: "tools/" gives "tools/htmldoc". A blank
  // folder leaves the bare name, which is passed on unresolved.
  const std::string program = std::string(trim_right_blanks(pdf_srv_path)) + std::string(RPT_PDF_PROGRAM);
  std::vector<std::string> args = rpt_pdf_words(trim_right_blanks(pdf_options));
  args.push_back(resolve_new_path(trim_right_blanks(output_pdf)));
  const std::string html(trim_right_blanks(output_file));
  args.push_back(resolve_existing_path(html).value_or(html));
  std::string line = program;
  // This joined line is for the log only; the converter receives the separate words.
  for (const std::string& a : args) line += " " + a;
  LOG_WRITE(line);
  const bool searched = program.find('/') == std::string::npos && program.find('\\') == std::string::npos;
  const std::string exe =
      searched ? program : resolve_existing_path(program).value_or(resolve_new_path(program));
  const ProcessOutcome out = process_run(exe, args);
  if (outcome != nullptr) *outcome = out;
  return out.kind == ProcessOutcome::Kind::Exited ? out.code : -1;
}

}  // namespace qx
