#include "postproc/post_driver.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/text_items.h"
#include "core/unit_table.h"
#include "postproc/post_convert.h"
#include "postproc/post_extreme.h"

namespace qx {
namespace {

PostState g_post;

// Step numbers of the list.
constexpr int32_t kStepStatistics = 1;
constexpr int32_t kStepConvert = 2;
constexpr int32_t kStepReports = 4;
constexpr int32_t kStepTasks = 5;

constexpr std::string_view kSettings = "SETTINGS";
constexpr std::string_view kConvertSettings = "ZRE_CONVERT";

// The step number of an item: the integer of its first two characters
// (blanks ignored); -1 when they read as no integer.
int32_t step_number(std::string_view item) {
  int32_t v = 0;
  if (read_I(field_at(item, 1, 2), v) != EDIT_OK) return -1;
  return v;
}

// [ZRE_CONVERT] Inputfile and Count, read before step 2.
int32_t read_convert_settings(int32_t unit, std::string_view file_name) {
  PostState& s = g_post;
  if (FILE_OPEN_TEXT(unit, file_name, 1) < 0) return FILE_RC_CANNOT_OPEN;
  int32_t result = FILE_RC_LOOKUP_FAILED;
  int32_t status = 0;
  Text512 value;
  INI_GET_STRING(unit, file_name, kConvertSettings, "Inputfile", " ", value, status);
  if (status >= 0 && !value.empty()) {
    s.Inputfile = value.view();
    const int32_t count = INI_GET_INT(unit, file_name, kConvertSettings, "Count", 0, status);
    if (status >= 0 && count >= 1) {
      s.conversion_count = count;
      result = 1;
    }
  }
  FILE_CLOSE(unit);
  return result;
}

// A step whose operation this program lacks.
int32_t missing_step(std::string_view what) {
  post_console(std::string(what) + " is not available in this program.");
  return 0;
}

// First call: the step list of [SETTINGS] Mode. 1, -101 or -125.
int32_t read_step_list(int32_t unit, std::string_view file_name) {
  PostState& s = g_post;
  post_console("Start reading: " + std::string(trim_right_blanks(file_name)));
  s.pop_file = trim_right_blanks(file_name);
  if (FILE_OPEN_TEXT_ONCE(unit, file_name, 1) < 0) return FILE_RC_CANNOT_OPEN;
  int32_t status = 0;
  Text512 mode;
  INI_GET_STRING(unit, file_name, kSettings, "Mode", "", mode, status);
  FILE_CLOSE(unit);
  if (status < 0) return FILE_RC_LOOKUP_FAILED;
  if (!is_blank_text(mode.view())) s.step_list = mode.view();
  return 1;
}

}  // namespace

PostState& post_state() { return g_post; }

void post_reset() { g_post = PostState{}; }

PostStepOps& post_step_ops() { return g_post.ops; }

bool post_conversion_pending() { return g_post.conversion_pending; }

void POST_FREE_WORK() {
  PostState& s = g_post;
  if (!s.work_allocated) return;
  s.POST_R8DATE_ALLOC = {};
  s.POST_R4VAL_ALLOC = {};
  s.work_allocated = false;
}

bool post_alloc_work(size_t n, size_t values) {
  PostState& s = g_post;
  POST_FREE_WORK();
  try {
    s.POST_R8DATE_ALLOC.assign(n, 0.0);
    s.POST_R4VAL_ALLOC.assign(values, 0.0f);
  } catch (const std::bad_alloc&) {
    s.POST_R8DATE_ALLOC = {};
    s.POST_R4VAL_ALLOC = {};
    return false;
  }
  s.work_allocated = true;
  return true;
}

Text512 POST_VERSION(float* number) {
  if (number != nullptr) *number = 2.0f;
  return Text512("2.0");
}

void post_console(std::string_view text, int32_t blank_lines) { CONSOLE_WRITE(text, 17, blank_lines, false, false); }

int32_t POST_RUN(int32_t unit, std::string_view file_name, int32_t counter, int32_t& run_state) {
  PostState& s = g_post;
  s.conversion_pending = false;
  int32_t status = 0;
  if (counter < 2) {
    POST_FREE_WORK();
    // A new post-processing reads its conversion columns anew.
    post_convert_release();
    status = read_step_list(unit, file_name);
    if (status < 1) {
      POST_FREE_WORK();
      return status;
    }
  }
  for (int32_t n = 1;; ++n) {
    s.item_index = n;
    s.item = STR_ITEM(s.step_list.view(), "|", n);
    if (s.item.empty()) break;
    s.step = step_number(s.item.view());
    // Settings pass.
    switch (s.step) {
      case kStepStatistics: status = POST_READ_STAT_EXTREM(unit, file_name, false); break;
      case kStepConvert: status = read_convert_settings(unit, file_name); break;
      case kStepReports:
      case kStepTasks: break;
      // Step 3, the return-period table, has no settings of its own and
      // is no step of the list.
      default: status = POST_RC_BAD_STEP; break;
    }
    if (status < 1) break;
    // Run pass.
    switch (s.step) {
      case kStepStatistics: status = POST_CALC_EXTREM(); break;
      case kStepConvert:
        status = POST_ZRE_CONVERT(counter, run_state);
        if (counter >= s.conversion_count || run_state == POST_RUNSTATE_CANCELLED ||
            run_state == POST_RUNSTATE_FINISHED) {
          POST_FREE_WORK();
          post_convert_release();
        }
        s.conversion_pending = status > 0 && run_state == POST_RUNSTATE_RUNNING;
        break;
      case kStepReports:
        status = s.ops.REPORT_SERVER ? s.ops.REPORT_SERVER(unit, file_name) : missing_step("The report server");
        break;
      case kStepTasks:
        status = s.ops.TASK_RUN ? s.ops.TASK_RUN(unit, file_name) : missing_step("The task server");
        break;
      default: break;
    }
    if (status < 1) break;
  }
  POST_FREE_WORK();
  return status;
}

std::vector<std::string> POST_OUTPUT_FILES(int32_t unit, std::string_view file_name, bool* runs_tasks) {
  std::vector<std::string> files;
  if (runs_tasks != nullptr) *runs_tasks = false;
  const std::string pop(trim_right_blanks(file_name));
  if (FILE_OPEN_TEXT(unit, pop, 1) < 0) {
    FILE_CLOSE(unit);
    return files;
  }
  int32_t status = 0;
  Text512 steps;
  INI_GET_STRING(unit, pop, kSettings, "Mode", "", steps, status);
  const auto add = [&](std::string_view section, std::string_view key) {
    Text512 value;
    int32_t st = 0;
    INI_GET_STRING(unit, pop, section, key, " ", value, st);
    if (st >= 0 && !is_blank_text(value.view())) files.emplace_back(trim_right_blanks(value.view()));
  };
  bool reports = false, tasks = false;
  for (int32_t n = 1; status >= 0; ++n) {
    const Text512 item = STR_ITEM(steps.view(), "|", n);
    if (item.empty()) break;
    switch (step_number(item.view())) {
      case kStepStatistics:
        add("STAT_EXTREM", "OutputfileDetail");
        add("STAT_EXTREM", "OutputfileSum");
        break;
      case kStepConvert: {
        int32_t st = 0;
        const int32_t count = INI_GET_INT(unit, pop, kConvertSettings, "Count", 0, st);
        // Every section needs lines of its own in the file.
        const int32_t sections = st < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(unit_line_count(unit))));
        for (int32_t k = 1; k <= sections; ++k) add(std::string(kConvertSettings) + std::to_string(k), "Outputfile");
        break;
      }
      case kStepReports: reports = true; break;
      case kStepTasks: tasks = true; break;
      default: break;
    }
  }
  FILE_CLOSE(unit);
  if (runs_tasks != nullptr) *runs_tasks = tasks;
  for (const auto& [wanted, ops] : {std::pair{reports, &g_post.ops.REPORT_OUTPUTS}, {tasks, &g_post.ops.TASK_OUTPUTS}}) {
    if (!wanted || !*ops) continue;
    const std::vector<std::string> more = (*ops)(unit, pop);
    files.insert(files.end(), more.begin(), more.end());
  }
  return files;
}

void POST_DELETE_OUTPUTS(int32_t unit, std::string_view file_name) {
  bool tasks = false;
  for (const std::string& f : POST_OUTPUT_FILES(unit, file_name, &tasks)) FILE_DELETE(f);
  if (tasks && g_post.ops.TASK_REMOVE_OUTPUTS) g_post.ops.TASK_REMOVE_OUTPUTS(unit, file_name);
}

}  // namespace qx
