// What the main series and the extra outputs share in their set-up: the
// series endings, the run's texts of every description, the description's
// head and its column lines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/fixed_text.h"

namespace qx {

struct SYSCONT;

// Names and values an element kind gives for one element at most.
inline constexpr int32_t RESULT_NAMES_LIMIT = 150;

// What every description and sub-model output of the run is given: the run
// stamp, the periods, the step length and the texts of the system
// information (views into the system record and settings).
struct ResultRunTexts {
  std::string_view run_stamp, sim_start, sim_end, zre_start, zre_end;
  int32_t step_minutes = 0;
  int32_t sysvar_id = 0, sim_id = 0;
  std::string_view title, comment1, comment2, system_name, variant_name;
  int32_t per_record = 1, decimals = 1;
  bool binary = false, semicolon = false;
};
ResultRunTexts result_run_texts(const SYSCONT& sys);

// Writes the description <path><name><ending> up to [Elemente] with the
// run's texts; message 53 and false when it cannot be written.
bool result_write_info(int32_t unit, std::string_view ending, const ResultRunTexts& t, int32_t n,
                       std::string_view theme_key, std::string_view theme_text, int32_t value_type);

// One column line of a description: the head without trailing blanks, ";",
// the catalogue description of the state code (cut to 40 characters, or the
// code itself), ";", the element name, ";", the unit without leading and
// trailing blanks; written with ";" and the line number.
// The descriptions come through `known`, which asks the catalogue once for
// each code of one description file (the catalogue does not change while
// the file is written).
class StateDescriptions {
 public:
  // The catalogue description of the code, cut to 40 characters ("" when
  // the catalogue has none).
  std::string_view of(std::string_view state_code);

 private:
  std::unordered_map<std::string, FixedText<40>> known_;
};
bool result_write_column_line(int32_t unit, std::string_view head, std::string_view state_code,
                              std::string_view element_name, std::string_view unit_text, int32_t number,
                              StateDescriptions& known);

}  // namespace qx
