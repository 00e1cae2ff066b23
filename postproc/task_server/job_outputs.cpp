#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/fixed_text.h"
#include "core/platform/file_names.h"
#include "postproc/task_server/job_kit.h"

namespace qx {

bool job_names_file(const std::string& path, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    const std::optional<std::string> other = resolve_existing_path(trim_right_blanks(text));
    std::error_code ec;
    if (other && std::filesystem::equivalent(path, *other, ec)) return true;
  }
  return false;
}

}  // namespace qx
