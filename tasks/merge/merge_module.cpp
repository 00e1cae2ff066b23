#include "tasks/merge/merge_module.h"

#include <charconv>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/settings_file.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/merge/merge_job.h"

namespace qx {

const JobContainerTexts TMERG_TEXTS = {"TASK-MERG", "TASK-MERG {Container} konnte nicht allokiert werden {Ini}!",
                                       "alle TASK-MERG Types bereits besetzt {Create}!", ""};

namespace {
MergeModuleState g_merge;

void close_units() {
  if (g_merge.output_unit > 0) FILE_CLOSE(g_merge.output_unit);
  if (g_merge.other_unit > 0) FILE_CLOSE(g_merge.other_unit);
}
void clear_counters() {
  g_merge.value_count = 0;
  g_merge.line_counter = 0;
  g_merge.counters[0] = g_merge.counters[1] = 0;
  g_merge.M_LMATRIXINIT = false;
}

// A decimal integer with blanks ignored; false when the text is none.
bool read_int(std::string_view text, int32_t& out) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

MergeModuleState& merge_state() { return g_merge; }
void merge_reset() { g_merge = MergeModuleState{}; }

float TMERG_VERSION(std::string& text) {
  text = "1.0";
  return 1.0f;
}

bool TMERG_INI(int32_t n) {
  close_units();
  clear_counters();
  g_merge.created = 0;
  return g_merge.TMERG.INI(n > 0 ? n : 0);
}

int32_t TMERG_CREATE() {
  const int32_t slot = g_merge.TMERG.CREATE();
  if (slot < 1) return slot;
  MergeJob* job = g_merge.TMERG.find(slot);
  job->slot = slot;
  job->id = slot;
  ++g_merge.created;
  return slot;
}

MergeJob* TMERG_FIND(int32_t id) {
  for (int32_t i = 1; i <= g_merge.created; ++i) {
    MergeJob* job = g_merge.TMERG.find(i);
    if (job != nullptr && job->id == id) return job;
  }
  return nullptr;
}

MergeJob* TMERG_GET(int32_t i) {
  if (i < 1 || i > g_merge.created) return nullptr;
  return g_merge.TMERG.find(i);
}

void TMERG_TERMINATE() {
  close_units();
  clear_counters();
}

void TMERG_FREE() {
  close_units();
  clear_counters();
  g_merge.TMERG.FREE();
  g_merge.created = 0;
}

void TMERG_RESET() { clear_counters(); }

void TMERG_SETNAME(int32_t id, std::string_view text) {
  if (MergeJob* job = TMERG_FIND(id)) job->name = trim_right_blanks(text);
}

namespace {

enum class Missing { error, warn };

struct ReadStep {
  std::string_view key;
  std::string_view not_read;  // tail after "<section>:"
  Missing missing;
  std::string_view default_value;
  std::string_view warning;  // tail after "<section>:"
};

constexpr ReadStep kSteps[] = {
    {"Input", "Attribut \"Input\" kann nicht gelesen werden!", Missing::error, "", ""},
    {"Output", "Attribut \"Output\" kann nicht gelesen werden!", Missing::error, "", ""},
    {"Key", "Attribut \"Key\" kann nicht gelesen werden!", Missing::warn, "???",
     "Attribut \"Key\" ist nicht angegeben. Wird auf \"???\" gesetzt!"},
    {"Row", "Attribut \"Row\" kann nicht gelesen werden!", Missing::warn, "0",
     "Attribut \"Row\" ist nicht angegeben. Wird auf \"0\" gesetzt!"},
    {"Col", "Attribut \"Col\" kann nicht gelesen werden!", Missing::warn, "0",
     "Attribut \"Col\" ist nicht angegeben. Wird auf \"0\" gesetzt!"},
    {"LenOut", "Attribut \"LenOut\" kann nicht gelesen werden!", Missing::warn, "10",
     "Attribut \"LenOut\" ist nicht angegeben. Wird auf \"10\" gesetzt!"},
    {"DecimalOut", "Attribut \"DecimalOut\" kann nicht gelesen werden!", Missing::warn, "2",
     "Attribut \"DecimalOut\" ist nicht angegeben. Wird auf \"2\" gesetzt!"},
    {"Delimiter", "Attribut \"Delimiter\" kann nicht gelesen werden!", Missing::warn, ",",
     "Attribut Delimiter ist nicht angegeben. Wird auf , gesetzt!"},
    {"InputFormat", "Attribut InputFormat kann nicht gelesen werden!", Missing::warn, "TXT",
     "Attribut InputFormat ist nicht angegeben. Wird auf TXT gesetzt!"},
    {"OutputFormat", "Attribute OutputFormat not found!", Missing::warn, "TXT", ""},
};

int32_t* var_of(MergeJob& j, int i) {
  int32_t* v[] = {&j.input_var, &j.output_var,     &j.key_var,        &j.row_var,          &j.col_var,
                  &j.lenout_var, &j.decimalout_var, &j.delimiter_var, &j.inputformat_var, &j.outputformat_var};
  return v[i];
}
Text512* text_of(MergeJob& j, int i) {
  switch (i) {
    case 2: return &j.Key;
    case 5: return &j.LenOut;
    case 6: return &j.DecimalOut;
    case 7: return &j.Delimiter;
    case 8: return &j.InputFormat;
    case 9: return &j.OutputFormat;
    default: return nullptr;
  }
}

}  // namespace

bool TMERG_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  LOG_WRITE(merge_join(LOG_SEPARATOR(), "{TMERG_READ}"));
  MergeJob* job = TMERG_FIND(id);
  if (job == nullptr) return true;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    merge_error("\"" + std::string(trim_right_blanks(file)) + utf8_to_cp1252(" kann nicht geöffnet werden!"));
    return false;
  }
  job->section = trim_right_blanks(section);
  const std::string sec(job->section.view());
  for (int i = 0; i < 10; ++i) {
    const ReadStep& st = kSteps[i];
    Text512 value;
    int32_t status = 0;
    INI_GET_STRING(unit, file, section, st.key, i == 9 ? "TXT" : "", value, status);
    if (status < 0) {
      merge_error(merge_join(sec + ": ", st.not_read));
      return false;
    }
    const bool io = i < 2;
    if (value.len() == 0) {
      if (st.missing == Missing::error || io) {
        merge_error(merge_join(sec + ": ", st.not_read));
        return false;
      }
      if (!st.warning.empty()) merge_warning(merge_join(sec + ": ", st.warning));
      if (i == 3) job->Row = 0;
      else if (i == 4) job->Col = 0;
      else *text_of(*job, i) = st.default_value;
      continue;
    }
    const int32_t n = TASK_PARAM_NUMBER(value.view());
    if (n >= 1) {
      *var_of(*job, i) = n;
      continue;
    }
    if (io) {
      merge_error(merge_join(sec + ": ", "Attribut \"" + std::string(st.key) + "\" muss eine Variable (%n) sein!"));
      return false;
    }
    if (i == 3 || i == 4) {
      int32_t v = 0;
      if (!read_int(value.view(), v)) {
        merge_error("Falsches Format bei \"" + std::string(st.key));
        return false;
      }
      (i == 3 ? job->Row : job->Col) = v;
      continue;
    }
    if (i == 7 && value.view() != "," && value.view() != "TAB") value = ",";
    *text_of(*job, i) = value.view();
  }
  return true;
}

void register_merge_jobs(JobTypeTable& table) {
  table.at("MERGE") = {TMERG_INI,
                       TMERG_CREATE,
                       TMERG_READ,
                       [](int32_t id, const JobCall& call) {
                         if (call.mode == 1) return TMERG_PROCESS(id, 1, call.n_inputs, call.first, call.last);
                         return TMERG_PROCESS(id, call.mode, call.input, call.input, call.input);
                       },
                       TMERG_TERMINATE,
                       nullptr};
}

void merge_error(std::string_view text) { LOG_WRITE(text, LOG_KIND_ERROR()); }
void merge_warning(std::string_view text) { LOG_WRITE(text, LOG_KIND_WARNING()); }

std::string merge_int(int64_t n) {
  std::string s;
  put_I(s, n, 0);
  return s;
}
std::string merge_i5(int64_t n) {
  std::string s;
  put_I(s, n, 5);
  return s;
}
std::string merge_join(std::string_view a, std::string_view b) {
  std::string s(trim_right_blanks(a));
  s += b;
  return s;
}

}  // namespace qx
