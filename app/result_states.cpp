/*
 * Keeps the run's selected result states and answers whether a result key of an element kind is to
 * be written. RESULT_SETSTATES replaces the list, and RESULT_KINDHASSTATE walks it, asking
 * RESULT_STATECOVERS about one entry at a time. While the list is empty, each question is answered
 * with true.
 */
#include "app/result_states.h"

#include <algorithm>
#include <array>

#include "core/settings_file.h"
#include "core/text_items.h"

namespace qx {

namespace {

ResultStatesState g_result_states;  // the module's one state

struct StateGroup {
  std::string_view name;
  std::string_view keys;  // the result keys, three characters each, "|"-separated
};

// A key may stand in several groups, as EVA and ETR do in EVAPO and CROP.
constexpr std::array<StateGroup, 14> kGroups = {{
    {"QQQ", "1ZU|1AB|2AB|3AB|NTZ"},
    {"QEZG", "QOB|QBA|QGW|QIN|QUO|QNO|QIT"},
    {"VOLUME", "VOL|VM3|VHY"},
    {"AREA", "OBF|WSA"},
    {"LEVEL", "WSP|WPG|DEP"},
    {"BODEN", "BOF|INF|EXX|INT|ITT|GWR|UIS|EXC|RUN|B11|B12|B13|B21|B22|B23|B31|B32|B33"},
    {"PRECIP", "NIE|NEF"},
    {"SNOW", "SCH|SNA|SNE|STA"},
    {"EVAPO", "ETP|EVA|ETR|ETA|INC"},
    {"METEO", "HUM|SUN"},
    {"TEMP", "TEM|T1Z|T1A|T2A|T3A|TVM|TVO|TVU"},
    {"STOFF", "F1Z|F1A|F2A|F3A|FVO|FTW|FQU|FQN|FQO|FQI|FQB|C1Z|C1A|C2A|C3A|CVO|CTW|CQU|CQN|CQO|CQI|CQB"},
    {"CROP", "ETC|KCC|EVA|ETR|IRD|CWD|KYC|CYR|DPL|DRA|SUL|APE|IRA"},
    {"VELOC", "VEL|VEV|VEH"},
}};

constexpr std::array<std::string_view, 9> kKinds = {"FKA", "EZG", "TRS", "RUE", "BEK",
                                                    "EIN", "VER", "URB", "TAL"};

// Steps by four, a key and its separator: "VOL|VM3|VHY" is compared at 0, 4 and 8, and the last
// key needs no separator after it.
bool group_has_key(std::string_view keys, std::string_view key) {
  for (size_t p = 0; p + 3 <= keys.size(); p += 4) {
    if (keys.substr(p, 3) == key) return true;
  }
  return false;
}

}  // namespace

ResultStatesState& result_states_state() { return g_result_states; }
void result_states_reset() { g_result_states = ResultStatesState(); }

void RESULT_SETSTATES(std::string_view states) {
  auto& list = g_result_states.M_CARRSYSTEMSTATES;
  list.clear();
  if (trim_right_blanks(states).empty()) return;
  // One item per separator at most: a text of 512 characters holds fewer.
  for (int32_t k = 1; k <= 512; ++k) {
    bool at_end = false;
    Text512 item = STR_ITEM(states, ",", k, &at_end);
    list.emplace_back(item.view());
    if (at_end) break;
  }
  // A lone empty item would otherwise count as a selection and hold back the results.
  if (list.size() == 1 && list[0].empty()) list.clear();
}

bool RESULT_KINDHASSTATE(std::string_view CSYSELEMTYP, std::string_view CSYSZUST) {
  const auto& list = g_result_states.M_CARRSYSTEMSTATES;
  // Decided before the kind is looked at, so without a selection a kind missing from kKinds also
  // gets true.
  if (list.empty()) return true;
  for (const auto& st : list) {
    if (!RESULT_STATECOVERS(CSYSELEMTYP, st.full(), CSYSZUST)) continue;
    const std::string_view kind = trim_right_blanks(CSYSELEMTYP);
    for (std::string_view k : kKinds) {
      if (k == kind) return true;
    }
    // The kind does not change from entry to entry, so later entries could not give another
    // answer.
    return false;
  }
  return false;
}

bool RESULT_STATECOVERS(std::string_view CSYSELEMTYPE, std::string_view CTOCHECK, std::string_view key) {
  const std::string_view state = trim_right_blanks(CTOCHECK.substr(0, std::min<size_t>(15, CTOCHECK.size())));
  const std::string_view k = trim_right_blanks(key);
  if (INI_TEXT_EQUAL(state, k, true)) return true;
  for (const StateGroup& g : kGroups) {
    if (g.name == state) return group_has_key(g.keys, k);
  }
  // For TAL, NTZ also covers keys beginning with Q, such as QOB; for other kinds it covers just
  // itself, through the equality test above.
  if (state == "NTZ" && trim_right_blanks(CSYSELEMTYPE) == "TAL") return !k.empty() && k[0] == 'Q';
  return false;
}

}  // namespace qx
