#include "tasks/class_matrix/class_matrix_module.h"

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "postproc/task_server/task_messages.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {
ClassMatrixModuleState g_class_matrix;
}  // namespace

ClassMatrixModuleState& class_matrix_state() { return g_class_matrix; }
void class_matrix_state_reset() { g_class_matrix = ClassMatrixModuleState{}; }

void TCLSMATRIX_RELEASE() { g_class_matrix.work = ClassMatrixWork{}; }

void TCLSMATRIX_TERMINATE() {
  ClassMatrixModuleState& s = g_class_matrix;
  if (s.IUNIT_IN > 0) FILE_CLOSE(s.IUNIT_IN);
  if (s.IUNIT_OUT > 0) FILE_CLOSE(s.IUNIT_OUT);
  TCLSMATRIX_RELEASE();
}

float TCLSMATRIX_VERSION(std::string& text) {
  text = "1.0";
  return 1.0f;
}

std::string clm_text(std::string_view utf8) { return utf8_to_cp1252(utf8); }
void clm_error(std::string_view text) { task_log_error(text); }
void clm_warning(std::string_view text) { task_log_warning(text); }

std::string clm_int(int64_t n, int w) {
  std::string s;
  if (w > 0) {
    put_I(s, n, w);
    return s;
  }
  put_I(s, n, 12);
  const size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

void clm_put_right(std::string& out, std::string_view s, int w) {
  if (static_cast<int>(s.size()) >= w) {
    out.append(s.substr(0, static_cast<size_t>(w)));
  } else {
    out.append(static_cast<size_t>(w) - s.size(), ' ');
    out.append(s);
  }
}

std::string clm_join(std::string head, std::initializer_list<std::string_view> pieces) {
  bool after_blank = false;
  for (std::string_view p : pieces) {
    if (!after_blank) head.resize(trim_right_blanks(head).size());
    head.append(p);
    after_blank = !p.empty() && trim_right_blanks(p).empty();
  }
  return head;
}

void clm_date_into(double date, FixedText<32>& german) {
  FixedText<32> internal;
  DATE_R82TEXT(date, internal);
  DATE_INTERN2GER(internal.view(), german);
}

std::string clm_date_text(double date) {
  FixedText<32> german;
  clm_date_into(date, german);
  return std::string(german.view());
}

}  // namespace qx
