// The removal of a job's outputs before it runs: a task of MOMENT and EXPORT
// jobs whose input and output variables take, element by element, names of
// the folder's own files (the series, the task file, the domain catalogue, a
// FIFO, a folder, files of an earlier run) in the letter case the fuzzer
// chooses. After the run every file that an INPUT variable named is still
// there, the task file and the catalogue too, the FIFO is still a FIFO and
// the folder still a folder.
//
// The input: one byte for the number of input elements (1 to 4) and whether
// EXPORT appends, then per element four pairs of bytes (the name, the
// letter-case pattern) for the MOMENT input, the MOMENT output, the EXPORT
// input and the EXPORT output.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/registry.h"
#include "core/file_units.h"
#include "core/platform/file_names.h"
#include "fuzz_support.h"
#include "postproc/task_server/job_types.h"
#include "postproc/task_server/task_run.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
using namespace qx;

// Inputs are never the FIFO (a reader would wait for a writer) nor the folder.
const std::vector<std::string> kInputs = {"Gauge.bin", "Series.bin", "Outputs.tsk", "OrvelDomain.ini", "missing.bin"};
const std::vector<std::string> kOutputs = {"Gauge.bin",  "Series.bin",    "Outputs.tsk", "OrvelDomain.ini",
                                           "pipe",       "Sub",           "Series.mom",  "stale.zre",
                                           "Gauge.zre",  "new.mom"};

// The name with the letters whose bit of `pattern` (cycled) is set in the
// other case.
std::string spelled(const std::string& name, uint8_t pattern) {
  std::string s = name;
  int bit = 0;
  for (char& c : s) {
    const bool flip = ((pattern >> (bit++ % 8)) & 1u) != 0;
    if (!flip) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

struct Reader {
  const uint8_t* p;
  const uint8_t* e;
  uint8_t next() { return p < e ? *p++ : 0; }
};

void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, data + size};
  const uint8_t head = in.next();
  const int elements = 1 + head % 4;
  const bool append = (head & 0x10u) != 0;
  std::vector<std::vector<std::string>> values(4);  // variables 1..4, one value per element
  for (int e = 0; e < elements; ++e) {
    for (int v = 0; v < 4; ++v) {
      const std::vector<std::string>& names = v % 2 == 0 ? kInputs : kOutputs;
      const uint8_t which = in.next();
      values[static_cast<size_t>(v)].push_back(spelled(names[which % names.size()], in.next()));
    }
  }

  fuzz::reset_modules();
  register_modules();
  *job_type_table().row(34) = JobTypeOps{};
  const fs::path dir = fuzz::folder() + "task";
  std::error_code ec;
  fs::create_directories(dir / "Sub", ec);
  if (::mkfifo((dir / "pipe").c_str(), 0600) != 0) fail("no FIFO");
  fs::copy_file(fs::path(QX_FUZZ_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir / "OrvelDomain.ini", ec);
  const double t0 = DATE_JOIN(2001, 1, 1, 0, 0);
  const std::vector<double> dates = {t0, t0 + 24.0, t0 + 48.0};
  const std::vector<float> series = {1.0f, 2.0f, 3.0f};
  for (const char* name : {"Gauge.bin", "Series.bin"}) {
    BIN_WRITESERIES(71, (dir / name).string(), false, 3, dates, series);
    FILE_CLOSE(71);
  }
  for (const char* name : {"Series.mom", "stale.zre"}) std::ofstream(dir / name) << "earlier run\n";

  std::string task =
      "[SETTINGS]\nCountTask=1\n[TASK1]\nKey=Outputs\nName=outputs\nTemplateFile=Outputs.tsk\nTemplate=JOBS\n"
      "VariablesFile=Outputs.tsk\n[VARIABLES]\nCountVariables=4\n1;INPUT;FILE;m in\n2;OUTPUT;FILE;m out\n"
      "3;INPUT;FILE;e in\n4;OUTPUT;FILE;e out\n[INPUT]\nCount=" +
      std::to_string(elements) + "\nFirst=1\nLast=" + std::to_string(elements) + "\n";
  for (size_t v = 0; v < 4; ++v) {
    task += "[" + std::to_string(v + 1) + "]\nName=v\n";
    for (const std::string& value : values[v]) task += value + "\n";
  }
  task +=
      "[JOBS]\nCountJobs=2\n1;1;0;MOM;MOMENT;m\n2;1;0;ALL;EXPORT;e\n[MOM]\nInput=%1\nOutput=%2\nKey=Q\n"
      "ValueMode=<>\nTimeMode=ALL\nThreshold1=0\nThreshold2=1000\nLog=0\n[ALL]\nInput=%3\nOutput=%4\n"
      "OutputFormat=ZRE\nKey=Q\nAppend=" +
      std::string(append ? "1" : "0") + "\n";
  std::ofstream(dir / "Outputs.tsk", std::ios::binary) << task;

  // The files the task reads, as the readers find them before the run.
  std::vector<std::string> read = {(dir / "Outputs.tsk").string(), (dir / "OrvelDomain.ini").string()};
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  for (size_t v : {0u, 2u})
    for (const std::string& value : values[v])
      if (const std::optional<std::string> p = resolve_existing_path(value)) read.push_back(fs::absolute(*p).string());
  TASK_RUN_FILE(1, dir.string() + "/", "Outputs.tsk");
  fs::current_path(before);

  for (const std::string& f : read)
    if (!fs::exists(f)) fail("the task's input " + f + " is gone");
  if (!fs::is_fifo(dir / "pipe")) fail("the FIFO is no longer one");
  if (!fs::is_directory(dir / "Sub")) fail("the folder is no longer one");
  fuzz::finish();
  return 0;
}
