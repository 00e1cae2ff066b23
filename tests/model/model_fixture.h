// Common set-up of the model tests: fresh module states, the message files
// in a temporary folder, and a small owner of one storage's tables.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/log_file.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "model/run_error.h"
#include "model/storage_curves.h"
#include "model/storage_puls.h"
#include "model/storage_solver.h"
#include "model/table_interpolation.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx::test {

class ModelTest : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    messages_to_files();
  }
  // The next case of a test: units, messages, settings, log, run error and
  // the storage modules afresh; what a derived fixture set up stays.
  void reset() {
    unit_table_reset();
    message_reset();
    settings_reset();
    log_reset();
    run_error_reset();
    storage_curve_reset();
    storage_puls_reset();
    storage_solver_reset();
    messages_to_files();
  }
  void messages_to_files() {
    err_ = dir_.file("Sys.err");
    msg_set_file_names(err_, dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
    MSG_SET_LANGUAGE(true);
  }
  // The error file's text (the units are closed to flush it).
  std::string errors() {
    unit_table_reset();
    return TempDir::read(err_);
  }
  TempDir dir_;
  std::string err_;
};

// One function of a storage: its points (x, y) and slopes as FUN_SLOPES
// gives them.
struct Fun {
  std::vector<double> X, Y, M;
  Fun(std::initializer_list<std::array<double, 2>> points) {
    for (const auto& p : points) {
      X.push_back(p[0]);
      Y.push_back(p[1]);
    }
    M.assign(X.size(), 0.0);
    FUN_SLOPES(static_cast<int32_t>(X.size()), X, Y, M);
  }
};

// The step record of a call with the choices the kind's own call makes: at
// most 5 reversals and the form of seven functions for a soil layer (20),
// no test of the slope's square for reaches and surface flow (3),
// reservoirs (10) and soil layers, the jump test and the pulse mode for
// reservoirs.
inline StorageStep kind_choices(StorageStep s) {
  const bool reach = s.kind == 3, reservoir = s.kind == 10, layer = s.kind == 20;
  s.substep_limit = layer ? 5 : 75;
  s.slope_square_test = !(reach || reservoir || layer);
  s.jump_test = reservoir;
  s.pulse_mode = reservoir;
  s.layer_form = layer;
  return s;
}

// The arguments of one storage call, with everything the solver writes.
struct Storage {
  std::vector<Fun> funs;
  std::array<int32_t, 20> ANZSTZ{}, VORZFUN{};
  std::array<double, 20> sign_values{};  // VORZFUN as doubles (StorageTerms::sign_values)
  std::array<int32_t, 5> VORZZREI{1, 1, 1, 1, 1};
  std::array<double, 25> BELA{}, BELAX{};
  StorageTables tables;
  int32_t NB = 0, kind = 2, dt = 3600;
  bool load = false, explicit_flag = false;
  double capacity = 1e12, S = 0.0;
  const StorageLayout* layout = nullptr;  // the tables' layout handed to the call
  bool sums = true;                       // the call forms the sums and the residual
  // Outputs.
  double S_end = 0.0, fun_sum = 0.0, load_sum = 0.0, residual = 0.0;
  int32_t limit = 0;
  std::array<double, 20> PROZMIT{};

  // Loads first (rates), then the functions with their signs.
  Storage(std::vector<double> loads, std::vector<Fun> f, std::vector<int32_t> signs) : funs(std::move(f)) {
    NB = static_cast<int32_t>(loads.size());
    load = NB > 0;
    for (size_t k = 0; k < loads.size(); ++k) BELA[k] = loads[k];
    BELAX.fill(1.0);
    for (size_t i = 0; i < funs.size(); ++i) {
      BELA[loads.size() + i] = 1.0;
      ANZSTZ[i] = static_cast<int32_t>(funs[i].X.size());
      VORZFUN[i] = signs[i];
      sign_values[i] = signs[i];
    }
    bind();
  }
  void bind() {
    for (size_t i = 0; i < funs.size(); ++i)
      tables.set(static_cast<int32_t>(i + 1), funs[i].X, funs[i].Y, funs[i].M);
  }
  int32_t nfun() const { return static_cast<int32_t>(funs.size()); }
  int32_t route(double s0) {
    S = s0;
    S_end = s0;
    const StorageStep step{.KENSYS = "S001",
                           .kind = kind,
                           .AKTDATUM = "01.01.2001 00:00 ",
                           .dt = dt,
                           .capacity = capacity,
                           .explicit_flag = explicit_flag};
    const StorageTerms terms{.load_flag = load,
                             .NB = NB,
                             .VORZZREI = VORZZREI,
                             .NFUN = nfun(),
                             .ANZSTZ = ANZSTZ,
                             .VORZFUN = VORZFUN,
                             .tables = &tables,
                             .BELA = BELA,
                             .BELAX = BELAX,
                             .layout = layout,
                             .sign_values = sign_values.data()};
    return route_with(kind_choices(step), terms);
  }
  // One call with the caller's step and terms; the results land in the
  // members as a call by parts would leave them.
  int32_t route_with(const StorageStep& step, const StorageTerms& terms) {
    StorageResults out{limit, PROZMIT, fun_sum, load_sum, residual, sums};
    const int32_t rc = STORAGE_ROUTE(step, terms, S, S_end, out);
    limit = out.limit_flag;
    fun_sum = out.fun_volume_sum;
    load_sum = out.load_volume_sum;
    residual = out.residual;
    return rc;
  }
  double volfun_sum() const {
    double s = 0.0;
    for (int32_t i = 0; i < nfun(); ++i) s += PROZMIT[static_cast<size_t>(i)] * dt;
    return s;
  }
};

}  // namespace qx::test
