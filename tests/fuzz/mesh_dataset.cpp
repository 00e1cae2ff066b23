// A dataset of a two-dimensional mesh model (SCALAR or VECTOR steps): a task
// whose jobs read it as SMS_MAX does (the maxima and their times), as
// SMS_ZREREAD does (node 2 into a series), and as the depth or the velocity
// of SMS_IMPULS beside a fixed dataset of the other kind. The task stops at
// its first failing job, and a dataset is either a depth (SCALAR) or a
// velocity (VECTOR): the impulse job that fits the input's first word runs
// before the one that must refuse it. The dataset's node count and step
// count may claim anything: what the file cannot hold must fail before it is
// allocated.
#include <fstream>
#include <iterator>

#include "task_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx::fuzz;
  const std::string_view input = as_text(data, size);
  const size_t word = input.find_first_not_of(" \t\r\n");
  const bool vector = word != std::string_view::npos && input.substr(word).starts_with("VECTOR");
  run_task("mesh_task", "Mesh.tsk", "data.dat", input, [vector] {
    if (!vector) return;
    const std::string path = task_folder() + "Mesh.tsk";
    std::ifstream in(path, std::ios::binary);
    std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t d = t.find("3;1;0;IMPD;");
    const size_t v = t.find("4;1;0;IMPV;");
    if (d == std::string::npos || v == std::string::npos) std::abort();
    t.replace(v, 11, "4;1;0;IMPD;");
    t.replace(d, 11, "3;1;0;IMPV;");
    std::ofstream(path, std::ios::binary) << t;
  });
  return 0;
}
