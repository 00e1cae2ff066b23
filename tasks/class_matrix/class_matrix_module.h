// The CLASSMATRIX task module: its container of job objects, the three file
// units of the running job and the work state of one PROCESS (the series, the
// event list and the lists of the duration classes), which every PROCESS
// releases on its way out.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/work_vector.h"
#include "postproc/task_server/job_types.h"

namespace qx {

inline constexpr int32_t TCLSMATRIX_UNIT_IN = 2210;
inline constexpr int32_t TCLSMATRIX_UNIT_OUT = 2211;
inline constexpr int32_t TCLSMATRIX_UNIT_EVT = 2212;

// One stored period of a duration class.
struct ClassPeriod {
  double begin = 0.0;   // DATE_VALUE of its first crossing
  float bound = 0.0f;   // the value class bound
  int32_t minutes = 0;  // its duration in whole minutes
};

// The work state of one PROCESS. Arrays are indexed from 0 (entry i+1 of the
// description is element i).
struct ClassMatrixWork {
  int32_t NZRE = 0;
  int32_t NVALUES = 0;
  int32_t NEVENTVAL = 0;
  std::vector<double> M_R8ZRE;
  std::vector<float> M_R4ZRE;
  WorkVector<double> M_R8ARR;
  WorkVector<float> M_R4ARR;
  std::vector<int32_t> M_I4ARR;
  std::vector<double> M_R8EVENT;
  std::vector<float> M_R4EVENT;
  std::vector<double> M_R8ARR3;  // crossing dates; per-class series dates
  std::vector<float> M_R4ARR3;   // crossing directions; per-class series values
  // The lists of the duration classes (one growable list per class in place
  // of n x classes arrays).
  std::vector<std::vector<ClassPeriod>> lists;
  std::vector<float> M_R4ARR2D2;  // (k, m) at k + NCLSTN * m: the bound picked for return-period class k
  std::vector<float> M_R4ARRMIN;
  std::vector<float> M_R4ARRMAX;
  std::vector<float> class_prob_b;  // the plotting-position B each class was ranked with
  bool fix_warned = false;          // the warning on too few given bounds is written
  std::string line;                 // the listing's line buffer
  FixedText<32> begin_text;         // the German date texts of a listing line
  FixedText<32> end_text;
};

struct ClassMatrixModuleState {
  int32_t IUNIT_IN = 0;
  int32_t IUNIT_OUT = 0;
  int32_t IUNIT_EVT = 0;
  int32_t NCLSAUTO = 0;
  ClassMatrixWork work;
};

ClassMatrixModuleState& class_matrix_state();
// The module's state as at process start (class_matrix_reset() also empties
// the job type's container).
void class_matrix_state_reset();

// Sets the counts to 0 and releases every work array.
void TCLSMATRIX_RELEASE();
// Closes the units and releases the work arrays; the jobs stay.
void TCLSMATRIX_TERMINATE();
// "1.0" into the text, 1.0 as the result.
float TCLSMATRIX_VERSION(std::string& text);
void register_class_matrix_jobs(JobTypeTable& table);

// --- Helpers of the module's steps ---------------------------------------------
// A literal of the source (UTF-8) as the Windows-1252 bytes of the log and files.
std::string clm_text(std::string_view utf8);
void clm_error(std::string_view text);
void clm_warning(std::string_view text);
// The number right-aligned in w columns, or stripped of blanks (w 0).
std::string clm_int(int64_t n, int w = 0);
// The text right-aligned in w columns (its first w characters when longer).
void clm_put_right(std::string& out, std::string_view s, int w);
// The pieces joined, each after the text's trailing blanks are cut; a piece
// of blanks alone stands between its neighbours as it is.
std::string clm_join(std::string head, std::initializer_list<std::string_view> pieces);
// The German date text DD.MM.YYYY HH:MM:SS of a DATE_VALUE.
void clm_date_into(double date, FixedText<32>& german);
std::string clm_date_text(double date);

}  // namespace qx
