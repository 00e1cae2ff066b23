/*
 * Turns the function requests and storage curves collected earlier into stored functions with
 * checked tables. SYS_READFKT loads the statements, builds the curves, and then takes the requests
 * one by one: it fetches the points from a curve or from the statements, creates the function, and
 * passes each variant through sys_check_variant before storing it. The curves come before the
 * requests because a request names its curve by id. Faults in the data are reported by message and
 * let the loop go on, while a failed allocation or creation ends the step at once.
 */
#include "app/sys_read_functions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "model/functions.h"
#include "model/storage_curves.h"

namespace qx {

namespace {

// The single-precision 1e-6 widened to double, about 9.99999997e-7, so it is not equal to the
// double literal 1e-6.
constexpr double kTol = static_cast<double>(1e-6f);
constexpr int32_t kCurvePoints = 26;  // a curve is thinned to 26 points (27 with the last)

void function_box() {
  for (int i = 0; i < 3; ++i) CONSOLE_WRITE("", 0, 0, false, false);
  for (std::string_view t : {"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", "!!!!!                            !!!!!",
                             "!!!!!      Error in file         !!!!!", "!!!!!    Functions  (*.FKT)      !!!!!",
                             "!!!!!                            !!!!!", "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"})
    CONSOLE_WRITE(t, 17, 0, false, false);
}

struct Request {
  int32_t IDREF = 0, IDFKNL = 0, FKTTYP = 0;
  bool LXFAKTOR = false, LINTERPOLSTZ = false, LSAME = false, LVOL = false, LMAX = false;
  double XFAKTOR = 0.0;
  FixedText<4> KENSYS;
  FixedText<3> FKTKNG;
};

}  // namespace

// A failed check does not end the run through the points, so one call reports every bad point.
// Only the shorter length of x and y is checked. A point that fails an end check keeps its value;
// one within the tolerance is set to the exact end value.
bool sys_check_variant(std::string_view kensys, std::string_view fktkng, bool lvol, bool lmax, double reference,
                       std::span<double> x, std::span<const double> y) {
  const std::string key2 = std::string(trim_right_blanks(fktkng)) + " ";
  bool error = false;
  // MSG_ERROR stands before the "or" so that the message is written even when an earlier check has
  // already failed.
  const auto msg = [&](int32_t number, int32_t ival) { error = MSG_ERROR(number, kensys, key2, ival) || error; };
  const int32_t n = static_cast<int32_t>(std::min(x.size(), y.size()));
  for (int32_t j = 1; j <= n; ++j) {
    const size_t k = static_cast<size_t>(j - 1);
    if (lvol && x[k] < 0.0) msg(MSG_FKT_VOLUME_NEGATIVE, j);
    if (lvol && y[k] < 0.0) msg(MSG_FKT_FACTOR_NEGATIVE, j);
    // The negated comparison rejects equal neighbours and NaN as well as falling ones: 0, 5, 5 is
    // reported at point 3.
    if (j >= 2 && !(x[k] > x[k - 1])) msg(MSG_FKT_VOLUME_NOT_ASCENDING, j);
  }
  if (n >= 1 && lvol) {
    // A first volume of 5e-7 passes and becomes exactly 0; 0.001 is reported and stays.
    if (std::fabs(x[0]) > kTol) {
      msg(MSG_FKT_FIRST_VOLUME, 0);
    } else {
      x[0] = 0.0;
    }
  }
  if (n >= 1 && lmax) {
    const size_t last = static_cast<size_t>(n - 1);
    // The deviation is measured after scaling by the reference: with a reference of 1000, a last X
    // of 0.9999 gives 999.9, is off by 0.1 and is reported.
    if (std::fabs(x[last] * reference - reference) > kTol) {
      msg(MSG_FKT_LAST_VOLUME, 0);
    } else {
      x[last] = 1.0;
    }
  }
  return !error;
}

void SYS_READFKT(int32_t system, int32_t unit, bool& error, bool& warning) {
  (void)warning;
  const SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return;
  const int32_t n_refs = FKTTMP_COUNT();
  const int32_t n_curves = FKNLTMP_COUNT();
  int32_t n_statements = 0;
  if (sys->HAS_FKT) {
    n_statements = FKT_READFKTZEILE(unit, error);
    if (error) return;
  } else {
    // Without a function file the shared state must hold no statements from an earlier reading.
    function_state().FKTZEILE.clear();
    function_state().statement_index.clear();
  }
  // Requests and curve definitions are used later by id: they are built
  // (or reported) also without a function file or statements.
  if (n_statements == 0 && n_refs == 0 && n_curves == 0) return;
  sys_heading("         Reading Functions        ");

  // Used as "return stop(...)": it logs the reason, sets the flag and leaves SYS_READFKT, so the
  // message box at the end is not written for these failures.
  const auto stop = [&](std::string_view what) {
    LOG_WRITE(std::string("Functions: ") + std::string(what), LOG_KIND_ERROR());
    error = true;
  };
  if (!FKT_ALLOCATE(n_refs)) return stop("the functions cannot be allocated");
  if (!FKNL_ALLOCATE(n_curves)) return stop("the storage curves cannot be allocated");
  for (int32_t c = 1; c <= n_curves; ++c) {
    if (!FKNL_FROMTMP(c)) {
      // The point count only selects the wording of the log line; both cases end the step.
      if (FKNLTMP_NPOINTS(c) == 0) return stop("storage curve " + std::to_string(c) + " has no points");
      return stop("storage curve " + std::to_string(c) + " cannot be created");
    }
  }

  // These work arrays serve all requests in turn. Only the first nvar variants, and in each the
  // points just copied, belong to the current request; anything beyond may be left from an earlier
  // one.
  std::vector<double> MMTT(FKT_VAR_MAX, 0.0);
  std::vector<int32_t> NSTZ(FKT_VAR_MAX, 0);
  std::vector<FktVariant> XY;
  std::vector<double> XTMP(FKNL_MAX_POINTS), YTMP(FKNL_MAX_POINTS);
  std::vector<float> levels(FKNL_MAX_POINTS);
  const std::string file_name = sim_job_state().Path.str() + sim_job_state().System.str() + ".FKT";

  for (int32_t i = 1; i <= n_refs; ++i) {
    Request q;
    q.IDREF = FKTTMP_GET(i, q.IDFKNL, q.FKTTYP, q.LXFAKTOR, q.XFAKTOR, q.LINTERPOLSTZ, q.LSAME, q.LVOL, q.LMAX,
                         q.KENSYS, q.FKTKNG);
    const std::string key2 = q.FKTKNG.str() + " ";
    bool out = false;
    int32_t nvar = 0;
    // nvar stays 0 here, so FKT_NEW gets an empty list of dates and the variant loop below does
    // not run.
    if (q.IDREF >= 1) {
      // A preset function number fetches no tables.
    } else if (q.IDFKNL > 0) {
      // A storage curve counts as a single variant with a fixed start date.
      nvar = 1;
      MMTT[0] = DATE_TEXT2R8("19900101 00:00");
      const int32_t n = FKNL_GETCURVE(q.IDFKNL, levels, XTMP, YTMP, kCurvePoints);
      NSTZ[0] = n;
      if (q.LMAX && n >= 1) {
        const double factor = FKNL_GETFACTOR(q.IDFKNL);
        // The last X of a curve must equal the curve's own factor: with a factor of 500, a last X
        // of 500 gives 0 and passes, while 499 gives a deviation of 0.002 and is reported.
        if (std::fabs(XTMP[static_cast<size_t>(n - 1)] / factor - 1.0) > kTol)
          error = MSG_ERROR(MSG_FKT_LAST_VOLUME, q.KENSYS.full(), key2, 0) || error;
      }
      // The end was checked above against the curve's factor. Left on, the flag would make
      // sys_check_variant expect a last X of 1, which a curve with another factor does not have.
      q.LMAX = false;
      if (XY.empty()) XY.resize(1);
      XY[0].X.assign(XTMP.begin(), XTMP.begin() + n);
      XY[0].Y.assign(YTMP.begin(), YTMP.begin() + n);
    } else {
      nvar = FKT_READSYS(n_statements, q.KENSYS.full(), q.FKTKNG.full(), q.FKTTYP, out, MMTT, NSTZ, XY, file_name);
      if (nvar <= 0) error = MSG_ERROR(MSG_FKT_MISSING, q.KENSYS.full(), key2, 0) || error;
    }
    // After the first error no further function is created, but the loop still fetches the tables
    // of later requests, so that their missing tables are reported in the same run.
    if (error) continue;

    const int32_t id = FKT_FREESLOT();
    if (id == 0) return stop("no free slot for a function");
    if (!FKT_NEW(id, i, q.IDREF, q.IDFKNL, q.LXFAKTOR, q.XFAKTOR, q.FKTTYP, q.LINTERPOLSTZ, q.LSAME, nvar,
                 std::span<const double>(MMTT).first(static_cast<size_t>(std::max(nvar, 0))), out, q.KENSYS.full(),
                 q.FKTKNG.full()))
      return stop("function " + q.KENSYS.str() + " " + q.FKTKNG.str() + " cannot be created");
    for (int32_t v = 1; v <= nvar; ++v) {
      const size_t vv = static_cast<size_t>(v - 1);
      int32_t n = NSTZ[vv];
      // A variant with too many points is reported and then cut to the limit, so the copying below
      // works with the reduced number.
      if (n > FKT_NSTZ_MAX) {
        error = MSG_ERROR(MSG_FKT_TOO_MANY_NODES, q.KENSYS.full(), key2, FKT_NSTZ_MAX) || error;
        n = FKT_NSTZ_MAX;
      }
      // Compares the counts as read, before any cut: variants of 12 and 10 points are reported
      // when the request demands equal counts.
      if (q.LSAME && v >= 2 && NSTZ[vv] != NSTZ[vv - 1]) {
        error = MSG_ERROR(MSG_FKT_NODE_COUNTS, q.KENSYS.full(), key2, 0) || error;
      }
      // The count may be larger than the number of points really held, so the copy stops at the
      // smaller of the two.
      const size_t held = std::min(static_cast<size_t>(n), XY[vv].X.size());
      std::copy_n(XY[vv].X.begin(), held, XTMP.begin());
      std::copy_n(XY[vv].Y.begin(), held, YTMP.begin());
      // The check corrects XTMP in place, so it must come before FKT_SETTABLE, which stores from
      // the same array; the points in XY stay as read.
      if (!sys_check_variant(q.KENSYS.full(), q.FKTKNG.full(), q.LVOL, q.LMAX, q.XFAKTOR,
                             std::span<double>(XTMP).first(held), std::span<const double>(YTMP).first(held)))
        error = true;
      if (!FKT_SETTABLE(id, v, static_cast<int32_t>(held), XTMP, YTMP))
        return stop("the points of " + q.KENSYS.str() + " " + q.FKTKNG.str() + " cannot be stored");
    }
  }
  FKTTMP_FREE();
  if (error) function_box();
}

void register_functions(SimHooks& hooks) {
  hooks.FKT_RESTORE = [] {
    FunctionState& s = function_state();
    // With functions present but no set-up kept yet, the call keeps the current state; otherwise
    // it restores.
    if (s.setup.empty() && s.NFKT > 0) {
      FKT_KEEP_SETUP();
    } else {
      FKT_RESTORE();
    }
  };
  hooks.FKT_START = [](DATE_VALUE date) { return FKT_START(date); };
  // The folder as held, blanks and all: only a function that writes its
  // current table names a file from it (FKT_STEP trims it there), so that a
  // step trims no 512 characters for nothing.
  hooks.FKT_STEP = [](std::string_view date16, DATE_VALUE date) {
    return FKT_STEP(date16, date, sim_job_state().Path.full());
  };
  hooks.FKT_TEXT_NEEDED = [] { return FKT_ANYAKTOUT(); };
}

}  // namespace qx
