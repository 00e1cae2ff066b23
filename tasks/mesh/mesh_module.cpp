#include "tasks/mesh/mesh_module.h"

#include <algorithm>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "postproc/task_server/task_messages.h"

namespace qx {

namespace {
MeshModuleState g_mesh;
}  // namespace

MeshModuleState& mesh_state() { return g_mesh; }

// The unit table's own reset closes the units.
void mesh_state_reset() { g_mesh = MeshModuleState{}; }

void TSMS_RELEASE() {
  MeshModuleState& s = g_mesh;
  s.SMS_NODES = 0;
  s.M_R8ALLOC = {};
  s.M_R4ALLOC = {};
  s.M_I4ALLOC = {};
  s.M_R8DEPTH = {};
  s.M_R8VELOC = {};
  s.M_ZREBLOCK = {};
  s.SMS_DATATYPE = SMS_TYPE_NONE;
}

void TSMS_TERMINATE() {
  MeshModuleState& s = g_mesh;
  for (int32_t unit : s.opened) FILE_CLOSE(unit);
  s.opened.clear();
  TSMS_RELEASE();
}

float TSMS_VERSION(std::string& text) {
  text = "1.1";
  return 1.1f;
}

void mesh_opened(int32_t unit) { g_mesh.opened.push_back(unit); }

void mesh_close(int32_t unit) {
  std::vector<int32_t>& o = g_mesh.opened;
  // The unit opened last is the one most often closed first.
  const auto it = std::find(o.rbegin(), o.rend(), unit);
  if (it == o.rend()) return;
  FILE_CLOSE(unit);
  o.erase(std::next(it).base());
}

std::string sms_text(std::string_view utf8) { return utf8_to_cp1252(utf8); }
void sms_error(std::string_view text) { task_log_error(text); }
void sms_warning(std::string_view text) { task_log_warning(text); }

void sms_progress(std::string_view text) {
  std::string m(trim_right_blanks(LOG_SEPARATOR()));
  m += text;
  LOG_WRITE(m, LOG_KIND_PROGRESS());
}

std::string sms_int(int64_t n, int w) {
  std::string s;
  if (w > 0) {
    put_I(s, n, w);
    return s;
  }
  put_I(s, n, 0);
  return s;
}

std::string sms_attr_msg(std::string_view section, std::string_view key, std::string_view tail) {
  std::string m(trim_right_blanks(section));
  m += ":Attribut \"";
  m += key;
  m += '"';
  m += tail;
  return m;
}

std::string sms_not_opened(std::string_view file) {
  return "\"" + std::string(trim_right_blanks(file)) + sms_text(" kann nicht geöffnet werden!");
}

bool sms_open_task_file(int32_t unit, std::string_view file) {
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) == 1) return true;
  sms_error(sms_not_opened(file));
  return false;
}


}  // namespace qx
