/*
 * Fits a line between two binary series and writes the result as a matrix text file. TREG_PROCESS
 * binds the attributes of kRegRows into the job record, then runs TREG_PROCESS_READBIN,
 * TREG_PROCESS_CALC and TREG_PROCESS_WRITE in that order and releases the buffers with
 * TREG_PROCESS_FREE. The steps pass their data through the buffers in calc_state() and the fitted
 * numbers through the job record, so two runs must not overlap. M_NREG changes meaning on the way:
 * first the length of the X series, then the shorter of both lengths, then the number of pairs
 * used.
 */
#include "tasks/calc/regression_job.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/matrix_header.h"
#include "core/numeric.h"
#include "core/unit_table.h"
#include "core/settings_file.h"
#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/task_info.h"
#include "postproc/task_server/task_variables.h"
#include "stats/stat_regression.h"
#include "stats/stat_single_fit.h"
#include "tasks/common/statistics_rows.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kRegressionJobsTexts = {
    "TASK-REGRESSION",
    "TASK-REGRESSION {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-REGRESSION Types bereits besetzt {Create}!",
    ""};
JobContainer<RegressionJob> g_regression_jobs{kRegressionJobsTexts};

}  // namespace

// The job kit reaches the container through this function; the object itself is visible in this
// file only.
JobContainer<RegressionJob>& regression_jobs() { return g_regression_jobs; }

namespace {

using RJ = RegressionJob;

// The largest finite double, so a comparison against it lets every finite X pass. It is far too
// long for the 15 columns of the result row, which is why an open upper bound shows as asterisks
// there.
constexpr double kRegUnendlich = 1.7976931348623157e308;
constexpr std::string_view kRegFalseTail = " ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!";
// Shared by X0, Y0 and Xvon. The 0.0 it announces has to agree with the absent_value of those
// rows.
constexpr std::string_view kRegZeroTail = " ist nicht angegeben. Es wird auf 0.0 gesetzt!";
constexpr std::string_view kRegZeroReadTail = " kann nicht gelesen werden! Es wird auf 0.0 gesetzt!";

// A row whose unreadable value fails READ with its own tail.
constexpr JobAttribute<RJ> reg_fails(JobAttribute<RJ> row) {
  // The row arrives by value, so clearing the flag changes only the copy that goes into the table.
  // Lag is the one row wrapped this way.
  row.unreadable_warns = false;
  return row;
}

// Xbis left out or unreadable: no upper bound.
bool reg_unbounded(RJ& job, const AttrContext& at) {
  // Xbis has no absent_value in its row; this hook stores the default as a number instead. It acts
  // on the outcome absent alone, leaves Xbis as it is otherwise, and returns true in either case.
  if (at.outcome == AttrOutcome::absent) job.Xbis = kRegUnendlich;
  return true;
}

// The attributes as READ takes them, with the columns of the
// self-description, which lists them in the order of kRegInfoOrder.
constexpr JobAttribute<RJ> kRegRows[] = {
    stat_row<RJ>({.key = "Key",
                  .kind = AttrKind::STRING,
                  .target = {.text = [](RJ& j) { return TextOut(j.Key); }, .variable = &RJ::key_var},
                  .not_found = stat_tail(" ist nicht angegeben."),
                  .info_mark = "%",
                  .info_type = "STRING",
                  .info_description = "Schluesselwort zur Identifikation",
                  .info_group = "Allgemein",
                  .doc = "A text written as `Key=` into the header of the result file. Absent or empty: blank."}),
    stat_row<RJ>({.key = "InputX",
                  .kind = AttrKind::VARIABLE,
                  .target = {.text = [](RJ& j) { return TextOut(j.InputX); }, .variable = &RJ::inputx_var},
                  .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TREG_PROCESS}"),
                  .info_mark = "%",
                  .info_type = "FILE",
                  .info_description = "Zeitreihe fuer X-Werte",
                  .info_group = "Ein-/Ausgabe",
                  .doc = "The binary series of the X values, given as a task variable `%n` whose value is its file name (a file "
                         "name written here is refused and READ fails).",
                  .doc_default = "required"}),
    stat_row<RJ>({.key = "InputY",
                  .kind = AttrKind::VARIABLE,
                  .target = {.text = [](RJ& j) { return TextOut(j.InputY); }, .variable = &RJ::inputy_var},
                  .unset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TREG_PROCESS}"),
                  .info_mark = "%",
                  .info_type = "FILE",
                  .info_description = "Zeitreihe fuer Y-Werte",
                  .info_group = "Ein-/Ausgabe",
                  .doc = "The binary series of the Y values, a task variable `%n` as InputX. The two series are paired by "
                         "position, not by date: the k-th Y value (k + Lag) belongs to the k-th X value and its date; a longer "
                         "series is cut to the shorter.",
                  .doc_default = "required"}),
    stat_row<RJ>({.key = "Output",
                  .kind = AttrKind::VARIABLE,
                  .target = {.text = [](RJ& j) { return TextOut(j.Output); }, .variable = &RJ::output_var},
                  .output = true,
                  .temporary = kCalcTemporary,
                  .info_mark = "%",
                  .info_type = "FILE",
                  .info_description = "Ausgabe-Datei im Orvel-Binaer-Format",
                  .info_group = "Ein-/Ausgabe",
                  .doc = "The matrix result file the job writes anew, given as a task variable `%n` (a file name written here is "
                         "refused and READ fails). A variable without a value makes the job write `%<n>taskcalcOut.tmp$` and give "
                         "the variable that name.",
                  .doc_default = "required"}),
    // The last piece ends in a blank, which the trimmed entry does not show.
    stat_row<RJ>({.key = "CalcMode",
                  .kind = AttrKind::INT2,
                  .target = {.int2 = &RJ::calc_code, .variable = &RJ::calcmode_var},
                  .not_found = stat_tail(" ist nicht angegeben. Wird auf 0=\"Linear\" gesetzt!"),
                  .absent_value = "0",
                  .info_type = "INT",
                  .info_default = "y = m*x + b",
                  .info_list = "REGRESSION+CalcMode",
                  .info_description = "Art der Regression",
                  .info_group = "Berechnung",
                  .doc = "The form of the regression line, fitted by least squares. Above 2: a WARNING, and the job fails.",
                  .doc_values = "0: linear, y = m x + b\n"
                                "1: exponential, ln y = m x + b (pairs with y of 0 or below drop out; the intercept written is e^b)\n"
                                "2: power, log10 y = m log10 x + b (pairs with x or y of 0 or below drop out; the intercept written "
                                "is 10^b)",
                  .doc_default = "0"}),
    stat_row<RJ>({.key = "TimeMode",
                  .kind = AttrKind::INT2,
                  .target = {.int2 = &RJ::time_code, .variable = &RJ::timemode_var},
                  .not_found = stat_tail(" ist nicht angegeben. Wird auf 0=\"alle Werte\" gesetzt!"),
                  .absent_value = "0",
                  .info_type = "STRING",
                  .info_default = "Hydrologisches Jahr",
                  .info_list = "REGRESSION+TimeMode",
                  .info_description = "Zeitintervall der Verarbeitung",
                  .info_group = "Berechnung",
                  .doc = "Which pairs take part, by the calendar month of their date (a code, not a word).",
                  .doc_values = "0: every pair\n1 to 12: only that calendar month\n13, 14: every pair\n15: May to October\n"
                                "16: November to April (with a WARNING)",
                  .doc_type = "INT",
                  .doc_default = "0"}),
    stat_row<RJ>({.key = "KoordTrans",
                  .kind = AttrKind::BOOL,
                  .target = {.boolean = &RJ::KoordTrans, .variable = &RJ::koordtrans_var},
                  .not_found = stat_tail(kRegFalseTail),
                  .absent_value = "0",
                  .info_type = "BOOL",
                  .info_default = "FALSE",
                  .info_description = "Koordinatentransformation",
                  .info_group = "Berechnung",
                  .doc = "1 (any integer above 0): X0 is subtracted from the (transformed) x and Y0 from the (transformed) y "
                         "before the fit. 0: no shift.",
                  .doc_default = "0"}),
    stat_row<RJ>({.key = "WriteInput",
                  .kind = AttrKind::BOOL,
                  .target = {.boolean = &RJ::WriteInput, .variable = &RJ::writeinput_var},
                  .not_found = stat_tail(kRegFalseTail),
                  .absent_value = "0",
                  .info_type = "BOOL",
                  .info_default = "FALSE",
                  .info_description = "Input (mit Residuen) ausgeben",
                  .info_group = "Ein-/Ausgabe",
                  .doc = "1 (any integer above 0): the pairs that take part are written into the result file (the `[Input]` "
                         "block). 0: they are not.",
                  .doc_default = "0"}),
    stat_row<RJ>({.key = "Residuen",
                  .kind = AttrKind::BOOL,
                  .target = {.boolean = &RJ::Residuen, .variable = &RJ::residuen_var},
                  .not_found = stat_tail(kRegFalseTail),
                  .absent_value = "0",
                  .info_type = "BOOL",
                  .info_default = "FALSE",
                  .info_description = "Ausgabe der Residuen",
                  .info_group = "Ein-/Ausgabe",
                  .doc = "1 (any integer above 0): the residuals (y minus the fitted value) are computed, their mean, standard "
                         "deviation and skewness written as a second row, and the Pearson3 distribution fitted to them written "
                         "(the `[ResiduenVerteilung]` block). 0: none.",
                  .doc_default = "0"}),
    stat_row<RJ>({.key = "X0",
                  .kind = AttrKind::DBLE,
                  .target = {.dble = &RJ::X0, .variable = &RJ::x0_var},
                  .not_read = stat_tail(kRegZeroReadTail),
                  .not_found = stat_tail(kRegZeroTail),
                  .absent_value = "0",
                  .info_type = "DBLE",
                  .info_default = "0.0",
                  .info_description = "X-Wert Verschiebung bei Koordinatentransformation",
                  .info_group = "Berechnung",
                  .doc = "With KoordTrans=1: the shift subtracted from the x values (after the transformation of CalcMode).",
                  .doc_unit = "the X series' unit"}),
    stat_row<RJ>({.key = "Y0",
                  .kind = AttrKind::DBLE,
                  .target = {.dble = &RJ::Y0, .variable = &RJ::y0_var},
                  .not_read = stat_tail(kRegZeroReadTail),
                  .not_found = stat_tail(kRegZeroTail),
                  .absent_value = "0",
                  .info_type = "DBLE",
                  .info_default = "0.0",
                  .info_description = "Y-Wert Verschiebung bei Koordinatentransformation",
                  .info_group = "Berechnung",
                  .doc = "With KoordTrans=1: the shift subtracted from the y values (after the transformation of CalcMode).",
                  .doc_unit = "the Y series' unit"}),
    stat_row<RJ>({.key = "Xvon",
                  .kind = AttrKind::DBLE,
                  .target = {.dble = &RJ::Xvon, .variable = &RJ::xvon_var},
                  .not_read = stat_tail(kRegZeroReadTail),
                  .not_found = stat_tail(kRegZeroTail),
                  .absent_value = "0",
                  .info_type = "SNGL",
                  .info_default = "-9000.0",
                  .info_description = "Untere Begrenzung der X-Werte",
                  .info_group = "Berechnung",
                  .doc = "The lower bound of the X values whose pairs take part (with a tolerance of 1e-6). Absent: 0.0, so "
                         "pairs with a negative X drop out; it must lie below Xbis.",
                  .doc_unit = "the X series' unit",
                  .doc_default = "0.0"}),
    stat_row<RJ>({.key = "Xbis",
                  .kind = AttrKind::DBLE,
                  .target = {.dble = &RJ::Xbis, .variable = &RJ::xbis_var},
                  .not_read = stat_tail(" kann nicht gelesen werden! Es wird auf \"Unendlich\" gesetzt!"),
                  .not_found = stat_tail(" ist nicht angegeben. Es wird auf \"Unendlich\" gesetzt!"),
                  .check = reg_unbounded,
                  .info_type = "SNGL",
                  .info_default = "9000.0",
                  .info_description = "Obere Begrenzung der X-Werte",
                  .info_group = "Berechnung",
                  .doc = "The upper bound of the X values whose pairs take part. Absent or unreadable: no bound (the largest "
                         "number, written as asterisks in the result file).",
                  .doc_unit = "the X series' unit",
                  .doc_default = "no bound"}),
    reg_fails(stat_row<RJ>({.key = "Lag",
                            .kind = AttrKind::INT,
                            .target = {.int4 = &RJ::Lag, .variable = &RJ::lag_var},
                            .not_read = stat_tail(" kann nicht gelesen werden! Es wird auf 0 gesetzt!"),
                            .not_found = stat_tail(" ist nicht angegeben. Wird auf 0 gesetzt!"),
                            .absent_value = "0",
                            .info_type = "INT",
                            .info_default = "0",
                            .info_description =
                                "Verschiebung um i-Zeitschritte der Y-Zeitreihe(+ = nach vorne, - = zurueck)",
                            .info_group = "Berechnung",
                            .doc = "The shift of the Y series against the X series in time steps (values): "
                                   "positive pairs the X value at k with the Y value at k + Lag, negative with an "
                                   "earlier one.",
                            .doc_unit = "time steps"})),
};
// Checked while compiling, so a row that breaks the rules of the table stops the build and not a
// job.
static_assert(job_attributes_valid<RJ>(kRegRows));
// Key, InputX, InputY, Output, CalcMode, TimeMode, Lag, Xvon, Xbis,
// KoordTrans, X0, Y0, Residuen, WriteInput.
constexpr uint8_t kRegInfoOrder[] = {0, 1, 2, 3, 4, 5, 13, 11, 12, 6, 9, 10, 8, 7};
// The entries are positions in kRegRows: the seventh, 13, puts Lag right after TimeMode although
// its row comes last. Only the lengths are compared here, so a row inserted in the middle of the
// table means renumbering the entries for the rows behind it.
static_assert(std::size(kRegInfoOrder) == std::size(kRegRows));

// Gives a buffer n zeroed elements and reports a failed allocation as false, so callers can write
// a message instead of meeting an exception. Earlier contents are lost.
template <class T>
bool reg_room(std::vector<T>& v, int32_t n) {
  // The old storage is given up before the new is requested, so that two large series need not fit
  // into memory side by side.
  v.clear();
  v.shrink_to_fit();
  try {
    // A negative n becomes 0 and gives an empty buffer; cast directly to size_t it would turn into
    // an enormous length.
    v.assign(static_cast<size_t>(std::max(n, 0)), T{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Builds one row of the matrix: a blank, the name in 15 columns, then five numbers, each behind a
// tab. The array parameter takes exactly five values, matching the column count given to the
// matrix header. "Linear" has 6 letters, so 9 filling blanks follow the leading one.
std::string reg_row_text(std::string_view name, const double (&v)[5]) {
  // The name right-aligned in its 15 columns.
  std::string line = " ";
  // The test also protects the subtraction, which is unsigned and would wrap for a name of more
  // than 15 characters. Such a name is cut to 15 below.
  if (name.size() < 15) line.append(15 - name.size(), ' ');
  line.append(name.substr(0, 15));
  for (double x : v) {
    line += '\t';
    put_F(line, x, 15, 3);
  }
  return line;
}

// Number of points in the residuals' distribution. It sizes the three tables, the fit and the
// printed block; the divisor 101 in the fallback of reg_residual_table is this number plus one and
// has to change with it.
constexpr int32_t kRegPoints = 100;

// The residuals' fitted distribution: probabilities, values and densities.
void reg_residual_table(const RegressionJob& job) {
  // Needs the three tables already sized to kRegPoints, since it writes them by index, and the
  // residuals of the finished fit in M_R4REGRES. TREG_PROCESS_WRITE sees to the first and
  // TREG_PROCESS_CALC to the second.
  CalcModuleState& s = calc_state();
  std::vector<double> para(4, 0.0);
  // M_NREG is the number of pairs used by now, while M_R4REGRES was allocated for the length of
  // the X series. The span therefore ends at M_NREG and keeps the unused tail out of the fit.
  const int32_t r = STAT_DIST_FIT_PROB(3, s.M_NREG, s.M_NREG,
                                       std::span<const float>(s.M_R4REGRES.data(), static_cast<size_t>(s.M_NREG)),
                                       4, para, kRegPoints, s.M_R4REGRESVERTLG, s.M_R4REGRESPROB);
  // A negative result means that no distribution could be fitted. The tables are still filled, so
  // the block in the result file keeps its 100 lines.
  if (r < 0) {
    // No fit: the probabilities all the same, no values and no densities.
    for (int32_t i = 0; i < kRegPoints; ++i) {
      // Evenly spaced and strictly between 0 and 1: the first is 1/101, about 0.0099, and the last
      // 100/101, about 0.9901.
      s.M_R4REGRESPROB[static_cast<size_t>(i)] = static_cast<float>(i + 1) / 101.0f;
      s.M_R4REGRESVERTLG[static_cast<size_t>(i)] = TCALC_MISSING;
      s.M_R4REGRESFKT[static_cast<size_t>(i)] = 0.0f;
    }
    // Only a warning: the regression itself is valid without this distribution, and the job goes
    // on writing.
    calc_warning(std::string(trim_right_blanks(job.section.view())) +
                 ":Verteilung der Residuen konnte nicht angepasst werden! {TREG_PROCESS_WRITE}");
    return;
  }
  const std::vector<float>& P = s.M_R4REGRESPROB;
  const std::vector<float>& V = s.M_R4REGRESVERTLG;
  // The density needs a neighbour on both sides, which the first and the last point lack, so both
  // are set to 0.
  s.M_R4REGRESFKT[0] = 0.0f;
  s.M_R4REGRESFKT[kRegPoints - 1] = 0.0f;
  for (size_t i = 1; i + 1 < static_cast<size_t>(kRegPoints); ++i) {
    // A missing marker in one of the three values would enter the differences as if it were a real
    // number; the density is 0 at such a point.
    if (REAL_EQUAL(V[i - 1], TCALC_MISSING) || REAL_EQUAL(V[i], TCALC_MISSING) || REAL_EQUAL(V[i + 1], TCALC_MISSING)) {
      s.M_R4REGRESFKT[i] = 0.0f;
      continue;
    }
    // The density is the slope of probability over value, taken as the mean of the slopes to the
    // left and right neighbour. With P = 0.10, 0.20, 0.40 at V = 1, 2, 3 the middle point gets 0.5
    // * (0.10 + 0.20) = 0.15.
    s.M_R4REGRESFKT[i] = 0.5f * ((P[i] - P[i - 1]) / (V[i] - V[i - 1]) + (P[i + 1] - P[i]) / (V[i + 1] - V[i]));
  }
}

}  // namespace

// The value lists of the self-description.
void reg_info_lists(int32_t unit);

// Documentation text only. The layout it describes is produced line by line in TREG_PROCESS_WRITE,
// and nothing ties the two together, so a change to the file format has to be made in both places.
constexpr JobDocEntry kRegOutputs[] = {
    {"Output",
     "A matrix result file (`Job=REGRESSION`, `CountRow=1`, 2 with Residuen=1, `CountCol=5`): the header "
     "`[TASK-SERVER]`, `[MatrixHeader]` and `[MATRIX]` `Start=2`; the heading line `Funktion`, `X-von`, `X-bis`, "
     "`AchsenAb`, `Steigung`, `Korrelation`; the row of the form (`Linear`, `Exponentiell` or `Potenz`) with Xvon, "
     "Xbis, the intercept, the slope and the correlation coefficient, separated by tabs; with Residuen=1 the row "
     "`Residuen` with Xvon, Xbis and the residuals' mean, standard deviation and skewness, then "
     "`[ResiduenVerteilung]`: 100 lines of a non-exceedance probability, the residual at it and the density; with "
     "WriteInput=1 `[Input]`: one line per pair of its date (`DD.MM.YYYY HH:MM`), x and y as fitted (after the "
     "transformation and shift) and, with Residuen=1, its residual."},
};

namespace {

// Binds the attribute table, the container and the processing function into one description of the
// job type. JobLife takes it as a template argument, so its members must be constant expressions.
// The process entry drops the JobCall, because TREG_PROCESS finds what it needs through the id.
constexpr JobKit<RegressionJob> kRegressionKit = {
    .jobs = regression_jobs,
    .terminate = TCALC_TERMINATE,
    .release = TCALC_RELEASE_REG,
    .number = &RegressionJob::slot,
    .id = &RegressionJob::id,
    .preamble = {stat_progress, calc_not_opened, calc_error},
    .read_mark = "{TREG_READ}",
    .section = &RegressionJob::section,
    .attributes = kRegRows,
    .process = [](int32_t id, const JobCall&) { return TREG_PROCESS(id); },
    .info = {.keyword = "REGRESSION",
             .description = "Regression zwischen zwei Zeitreihen (Orvel-Binaer-Format)",
             .lists = reg_info_lists,
             .order = kRegInfoOrder},
    .doc = JobDoc<RegressionJob>{
        .summary = "Fits a regression line between two binary series, the X values of InputX and the Y values of "
                   "InputY paired by position: linear, exponential or power (CalcMode), over the pairs of the months "
                   "of TimeMode whose X lies between Xvon and Xbis. It writes the intercept, the slope and the "
                   "correlation coefficient, and on request the residuals and the pairs.",
        .outputs = kRegOutputs},
};
using RegressionLife = JobLife<RegressionJob, kRegressionKit>;

}  // namespace

JobTypeOps TREG_OPS() { return RegressionLife::ops(); }
bool TREG_INI(int32_t n) { return RegressionLife::INI(n); }
int32_t TREG_CREATE() { return RegressionLife::CREATE(); }
RegressionJob* TREG_FIND(int32_t id) { return RegressionLife::FIND(id); }
RegressionJob* TREG_GET(int32_t slot) { return RegressionLife::FIND(slot); }
// An id that TREG_FIND does not know is passed over without a message. Trailing blanks are removed
// before the name is stored.
void TREG_SET_SECTION(int32_t id, std::string_view text) {
  if (RegressionJob* j = TREG_FIND(id)) j->section = trim_right_blanks(text);
}

bool TREG_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return RegressionLife::READ(id, section, unit, file);
}

// clear() alone would keep the capacity, so shrink_to_fit() follows to ask for the memory back.
// Calling this on buffers that are already empty does no harm, which lets TREG_PROCESS use it on
// its early exits too. M_NREG keeps its last value.
void TREG_PROCESS_FREE() {
  CalcModuleState& s = calc_state();
  for (std::vector<double>* v : {&s.M_R8REGDATE, &s.M_R8REGX, &s.M_R8REGY, &s.M_R8REGDATEOUT, &s.M_R8REGXOUT,
                                 &s.M_R8REGYOUT}) {
    v->clear();
    v->shrink_to_fit();
  }
  for (std::vector<float>* v : {&s.M_R4REGRES, &s.M_R4REGRESVERTLG, &s.M_R4REGRESPROB, &s.M_R4REGRESFKT}) {
    v->clear();
    v->shrink_to_fit();
  }
}

// Loads both series through the same reader, which leaves its result in M_R8ARR, M_R4ARR and
// M_NARR. The X series must therefore be copied away before the Y series is read. On failure the
// buffers stay as they are; TREG_PROCESS releases them.
bool TREG_PROCESS_READBIN(RegressionJob& job) {
  CalcModuleState& s = calc_state();
  if (!TCALC_PROCESS_READBIN("", "", job.InputX.view())) return false;
  s.M_NREG = s.M_NARR;
  // Input and output buffers get the length of the X series. That is enough for Y too, because the
  // number of pairs is cut to the shorter series below and can only shrink from here.
  if (!reg_room(s.M_R8REGDATE, s.M_NREG) || !reg_room(s.M_R8REGX, s.M_NREG) || !reg_room(s.M_R8REGY, s.M_NREG) ||
      !reg_room(s.M_R8REGDATEOUT, s.M_NREG) || !reg_room(s.M_R8REGXOUT, s.M_NREG) ||
      !reg_room(s.M_R8REGYOUT, s.M_NREG) || !reg_room(s.M_R4REGRES, s.M_NREG)) {
    calc_error("Fehler beim Allokieren der Zeitreihenwerte aus Datei \"" +
               std::string(trim_right_blanks(job.InputX.view())) + "\" {TREG_PROCESS_READBIN}!");
    return false;
  }
  // Keeps the X values and their dates, which the next read overwrites. The dates of the pairs
  // come from this series.
  for (int32_t i = 0; i < s.M_NREG; ++i) {
    s.M_R8REGDATE[static_cast<size_t>(i)] = s.M_R8ARR[static_cast<size_t>(i)];
    s.M_R8REGX[static_cast<size_t>(i)] = s.M_R4ARR[static_cast<size_t>(i)];
  }
  if (!TCALC_PROCESS_READBIN("", "", job.InputY.view())) return false;
  // With 1000 X values and 900 Y values, 900 pairs remain; with 1200 Y values it stays at 1000, so
  // the loop below never passes the end of either series.
  s.M_NREG = std::min(s.M_NREG, s.M_NARR);
  int32_t differs = 0;
  for (int32_t i = 0; i < s.M_NREG; ++i) {
    s.M_R8REGY[static_cast<size_t>(i)] = s.M_R4ARR[static_cast<size_t>(i)];
    // Remembers the first differing date only, counted from 1 so that 0 can mean "none": a
    // mismatch at index 4 is reported as position 5. The tolerance absorbs rounding in the date
    // numbers.
    if (differs == 0 && std::fabs(s.M_R8ARR[static_cast<size_t>(i)] - s.M_R8REGDATE[static_cast<size_t>(i)]) > 1e-6)
      differs = i + 1;
  }
  // Pairing stays by position; a Y series whose dates run otherwise (leading
  // gaps are not read) is told to the user.
  if (differs > 0)
    calc_warning(std::string(trim_right_blanks(job.section.view())) + ":Zeitreihen \"" +
                 std::string(trim_right_blanks(job.InputX.view())) + "\" und \"" +
                 std::string(trim_right_blanks(job.InputY.view())) + "\" haben ab Position " +
                 calc_int_text(differs) + " verschiedene Daten! Werte werden nach Position gepaart. "
                 "{TREG_PROCESS_READBIN}");
  return true;
}

// Hands selection, transformation, shift and fit to TSALGO_PAIR_XY in one call. The pairs used
// come back in the OUT buffers and their residuals in M_R4REGRES, while the statistics go straight
// into the job record, where TREG_PROCESS_WRITE picks them up.
bool TREG_PROCESS_CALC(RegressionJob& job) {
  CalcModuleState& s = calc_state();
  const int32_t r = TSALGO_PAIR_XY(job.calc_code, job.time_code, job.Residuen, job.Xvon, job.Xbis, job.KoordTrans,
                                   job.X0, job.Y0, job.Lag, s.M_NREG, s.M_R8REGDATE, s.M_R8REGX, s.M_R8REGY,
                                   s.M_R8REGDATEOUT, s.M_R8REGXOUT, s.M_R8REGYOUT, job.mean_x, job.mean_y,
                                   job.correlation, job.intercept, job.slope, job.res_mean, job.res_std,
                                   job.res_variance, job.res_skew, job.res_count_flag, s.M_R4REGRES);
  // Covers a result of 0 as well as negative ones: without a pair there is no line to write.
  if (r < 1) {
    calc_error("Fehler beim Berechnen der Regression {TREG_PROCESS_CALC}");
    return false;
  }
  // From here on M_NREG counts the pairs that took part. The residual fit and the [Input] block
  // rely on that, since only so many entries of the OUT buffers are filled.
  s.M_NREG = r;
  return true;
}

// Writes the result file from the job record and the buffers, so it has to run after
// TREG_PROCESS_CALC and before TREG_PROCESS_FREE.
bool TREG_PROCESS_WRITE(RegressionJob& job) {
  CalcModuleState& s = calc_state();
  const int32_t unit = s.M_IUNITOUT;
  const std::string file(trim_right_blanks(job.Output.view()));
  if (FILE_OPEN_TEXT(unit, file, 3) != 1) {
    calc_error("Datei \"" + file + utf8_to_cp1252("\" konnte nicht geöffnet werden!"));
    FILE_CLOSE(unit);
    return false;
  }
  const std::string fail = "Fehler beim Schreiben der Werte in Datei \"" + file + "\" {TREG_PROCESS_WRITE}!";
  // Reports, closes the unit and yields false, so that an error exit after the opening is a plain
  // "return failed();" and does not leave the unit open.
  auto failed = [&] {
    calc_error(fail);
    FILE_CLOSE(unit);
    return false;
  };
  auto put = [&](std::string_view line) { return unit_write_line(unit, line) == UnitError::None; };
  // The counts announced here, one row or two with Residuen and five columns, must match the rows
  // written by reg_row_text below.
  if (!MATRIX_WRITE_HEADER(unit, "REGRESSION", job.Key.view(), "TAB", 1, 1, job.Residuen ? 2 : 1, 5, "STRING",
                           "STRING", "SNGL", 2))
    return failed();
  // With Residuen the second row reuses the columns of the first: the mean stands under the
  // intercept, the standard deviation under the slope and the skewness under the correlation. The
  // heading therefore names both meanings.
  put(job.Residuen ? " Funktion (Residuen)\tX-von\tX-bis\tAchsenAb (Res=Mittel)\tSteigung (Res=StdAbw)\t"
                     "Korrelation (Res=Schiefe)\t"
                   : " Funktion\tX-von\tX-bis\tAchsenAb\tSteigung\tKorrelation\t");
  constexpr std::string_view kForms[] = {"Linear", "Exponentiell", "Potenz"};
  // A code outside 0 to 2 gives an empty name instead of an index beyond the three forms.
  const std::string_view form = job.calc_code >= 0 && job.calc_code <= 2 ? kForms[job.calc_code] : "";
  if (!put(reg_row_text(form, {job.Xvon, job.Xbis, job.intercept, job.slope, job.correlation}))) return failed();
  if (job.Residuen) {
    if (!put(reg_row_text("Residuen", {job.Xvon, job.Xbis, job.res_mean, job.res_std, job.res_skew}))) return failed();
    // The tables are sized only now because a job without Residuen has no use for them. It must
    // happen before reg_residual_table, which stores by index.
    if (!reg_room(s.M_R4REGRESVERTLG, kRegPoints) || !reg_room(s.M_R4REGRESPROB, kRegPoints) ||
        !reg_room(s.M_R4REGRESFKT, kRegPoints))
      return failed();
    reg_residual_table(job);
    put("");
    put("[ResiduenVerteilung]");
    for (size_t i = 0; i < static_cast<size_t>(kRegPoints); ++i) {
      std::string line = " ";
      // Eight decimals in ten columns leave room for a leading zero and the point: 1/101 prints as
      // 0.00990099.
      put_F(line, s.M_R4REGRESPROB[i], 10, 8);
      line += ' ';
      put_F(line, s.M_R4REGRESVERTLG[i], 12, 3);
      line += ' ';
      put_F(line, s.M_R4REGRESFKT[i], 12, 3);
      put(line);
    }
  }
  // Lists the pairs as they entered the fit, after transformation and shift, not the values read
  // from the files.
  if (job.WriteInput) {
    put("");
    put("[Input]");
    for (size_t i = 0; i < static_cast<size_t>(s.M_NREG); ++i) {
      // The date number goes through the internal date text first, which date_german_text then
      // turns into the German form.
      DateText17 intern;
      DATE_R82TEXT(s.M_R8REGDATEOUT[i], intern);
      std::string line = " " + date_german_text(intern.view());
      line += ' ';
      put_F(line, s.M_R8REGXOUT[i], 12, 3);
      line += ' ';
      put_F(line, s.M_R8REGYOUT[i], 12, 3);
      // Residual i belongs to pair i of the OUT buffers, so the same index serves all columns of
      // the line.
      if (job.Residuen) {
        line += ' ';
        put_F(line, s.M_R4REGRES[i], 12, 3);
      }
      put(line);
    }
  }
  FILE_CLOSE(unit);
  return true;
}

// Runs one job from binding to result file. An unknown id counts as nothing to do and returns
// true, after the shared buffers have been emptied.
bool TREG_PROCESS(int32_t id) {
  RegressionJob* found = TREG_FIND(id);
  if (found == nullptr) {
    TREG_PROCESS_FREE();
    return true;
  }
  RegressionJob& job = *found;
  const std::string sec(trim_right_blanks(job.section.view()));
  calc_info("REGRESSION;" + sec);
  CalcModuleState& s = calc_state();
  // The units follow from the slot: slot 4 gets TREG_UNIT_BASE + 4 for input and TREG_UNIT_BASE +
  // 5 for output. They are set before the steps below, as TREG_PROCESS_WRITE takes its unit from
  // the module state.
  s.M_IUNITIN = job.slot + TREG_UNIT_BASE;
  s.M_IUNITOUT = job.slot + TREG_UNIT_BASE + 1;
  auto fail = [] {
    TREG_PROCESS_FREE();
    return false;
  };
  // Comes before the single-precision reads below, so that their values are the ones that stand in
  // the end.
  if (!bind_job_attributes<RJ>(kRegRows, job)) return fail();
  // The coordinates a variable gives are its single-precision value.
  if (job.x0_var > 0) job.X0 = TVARIA_GET_SNGL(job.x0_var);
  // Only a variable number above 0 triggers the read; otherwise the value already in the record is
  // kept. A variable holding 0.1 arrives here as about 0.1000000015, the nearest float widened to
  // double.
  if (job.y0_var > 0) job.Y0 = TVARIA_GET_SNGL(job.y0_var);
  if (job.xvon_var > 0) job.Xvon = TVARIA_GET_SNGL(job.xvon_var);
  if (job.xbis_var > 0) job.Xbis = TVARIA_GET_SNGL(job.xbis_var);
  if (job.calc_code > 2)
    calc_warning(sec + ":Attribut \"CalcMode\" ist zu " + utf8_to_cp1252("groß") + "Maximal erlaubt ist  2");
  // A warning only: a code of 16 is passed on unchanged and still selects its months.
  if (job.time_code > 15)
    calc_warning(sec + ":Attribut \"TimeMode\" ist zu " + utf8_to_cp1252("groß") + "Maximal erlaubt ist 15");
  // The || stops at the first failing step, so the fit never runs on half-loaded series.
  if (!TREG_PROCESS_READBIN(job) || !TREG_PROCESS_CALC(job)) return fail();
  // The result is held back until the buffers are released; freeing them any earlier would take
  // away the data being written.
  const bool ok = TREG_PROCESS_WRITE(job);
  TREG_PROCESS_FREE();
  return ok;
}

// The section names must equal the info_list texts of the CalcMode and TimeMode rows, which refer
// to these lists. The three CalcMode lines stand in the order of the codes 0, 1 and 2.
void reg_info_lists(int32_t unit) {
  TASK_INFO_SECTION(unit, "REGRESSION+CalcMode");
  TASK_INFO_LINE(unit, "y = m*x + b|Linear");
  TASK_INFO_LINE(unit, "LOG(y) = m*x + b|Exponentiell");
  TASK_INFO_LINE(unit, "LOG(y) = m*LOG(x) + b|Potentiell");
  TASK_INFO_STOP(unit);
  TASK_INFO_SECTION(unit, "REGRESSION+TimeMode");
  TASK_INFO_LIST_PERIOD(unit);
  TASK_INFO_STOP(unit);
}

void TREG_INFO(int32_t unit) { RegressionLife::INFO(unit); }

}  // namespace qx
