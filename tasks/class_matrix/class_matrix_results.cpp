#include "tasks/class_matrix/class_matrix_results.h"

#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/matrix_header.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "stats/stat_plotpos.h"
#include "tasks/class_matrix/class_matrix_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

std::string write_error(std::string_view name) {
  return "Fehler beim Schreiben der Werte in Datei \"" + std::string(name) + "\" {TCLSMATRIX_PROCESS_WRITE}!";
}

// A row head of twelve characters (a longer text cut, a shorter one padded).
void put_head(std::string& line, std::string_view head) { put_A(line, head.substr(0, 12), 12); }

}  // namespace

bool TCLSMATRIX_PROCESS_WRITE_SERIES(ClassMatrixJob& job) {
  ClassMatrixModuleState& s = class_matrix_state();
  ClassMatrixWork& w = s.work;
  const DATE_VALUE start = DATE_JOIN(1990, 1, 1, 0, 0, 0);
  bool ok = true;
  for (int32_t j = 1; ok && j <= job.NCLSTIME_H; ++j) {
    const int32_t n = job.NCOUNTTIME[static_cast<size_t>(j - 1)];
    if (n <= 0) continue;
    const std::string name = std::string(job.OutputClsResults.view()) + ".result" + clm_int(j) + ".bin";
    try {
      w.M_R8ARR3.assign(static_cast<size_t>(n), 0.0);
      w.M_R4ARR3.assign(static_cast<size_t>(n), 0.0f);
    } catch (const std::bad_alloc&) {
      clm_error(clm_text("Fehler beim Allokieren der Werte für Datei \"" + name + "\" {TCLSMATRIX_PROCESS_WRITE}!"));
      ok = false;
      break;
    }
    const std::vector<ClassPeriod>& list = w.lists[static_cast<size_t>(j - 1)];
    for (int32_t k = 1; k <= n; ++k) {
      w.M_R8ARR3[static_cast<size_t>(k - 1)] = start + 24.0 * static_cast<double>(k);
      w.M_R4ARR3[static_cast<size_t>(k - 1)] = list[static_cast<size_t>(k - 1)].bound;
    }
    if (BIN_WRITESERIES(s.IUNIT_OUT, name, false, n, w.M_R8ARR3, w.M_R4ARR3) < 0) {
      clm_error(write_error(name));
      ok = false;
    }
    FILE_CLOSE(s.IUNIT_OUT);
  }
  FILE_CLOSE(s.IUNIT_OUT);
  return ok;
}

bool TCLSMATRIX_PROCESS_WRITE(ClassMatrixJob& job) {
  ClassMatrixModuleState& s = class_matrix_state();
  ClassMatrixWork& w = s.work;
  const int32_t unit = s.IUNIT_OUT;
  const std::string name(job.OutputClsProbability.view());
  FILE_DELETE(name);
  if (FILE_OPEN_TEXT(unit, name, 3) != 1) {
    clm_error(clm_text("Datei \"" + name + "\" konnte nicht geöffnet werden!"));
    FILE_CLOSE(unit);
    return false;
  }
  const std::string failed = write_error(name);
  const int32_t nt = job.NCLSTIME_H;
  const int32_t d = job.DecimalOut;
  bool ok = MATRIX_WRITE_HEADER(unit, "CLASSMATRIX", job.Key.view(), "|", 1, 1, job.NCLSTN + 3, nt, "STRING",
                                "STRING", "SNGL", 2, 1);
  const auto put = [&](const std::string& line) {
    ok = ok && unit_write_line(unit, line) == UnitError::None;
  };
  std::string line;
  clm_put_right(line, "N [-]", 12);
  for (int32_t j = 0; j < job.NCLSTIMETXT; ++j) {
    line += '|';
    put_A(line, job.CCLSTIMETXT[static_cast<size_t>(j)].full().substr(0, 20));
  }
  put(line);
  line.clear();
  put_head(line, "Number");
  for (int32_t j = 0; j < nt; ++j) {
    line += '|';
    put_I(line, job.NCOUNTTIME[static_cast<size_t>(j)], 20);
  }
  put(line);
  for (int32_t j = 0; j < nt; ++j) {
    float& lo = w.M_R4ARRMIN[static_cast<size_t>(j)];
    float& hi = w.M_R4ARRMAX[static_cast<size_t>(j)];
    if (lo >= 1.0e15f) lo = MISSING_VALUE;
    if (hi <= -1.0e15f) hi = MISSING_VALUE;
  }
  const auto value_row = [&](std::string_view head, auto value_of) {
    line.clear();
    put_head(line, head);
    for (int32_t j = 0; j < nt; ++j) {
      line += '|';
      put_F(line, value_of(j), 20, d);
    }
    put(line);
  };
  value_row("Min", [&](int32_t j) { return w.M_R4ARRMIN[static_cast<size_t>(j)]; });
  value_row("Max", [&](int32_t j) { return w.M_R4ARRMAX[static_cast<size_t>(j)]; });
  for (int32_t i = 0; i < job.NCLSTN; ++i) {
    value_row(job.CCLSTNTXT[static_cast<size_t>(i)].full(),
              [&](int32_t j) { return w.M_R4ARR2D2[static_cast<size_t>(i + job.NCLSTN * j)]; });
  }
  put("");
  put("[KLASSEN]");
  line = " ";
  put_A(line, "Klasse", 6);
  line += ' ';
  clm_put_right(line, "Wert", 10);
  put(line);
  for (int32_t i = 1; i <= job.NCLSUSED; ++i) {
    line = " ";
    put_I(line, i, 6);
    line += ' ';
    put_F(line, job.R4CLS[static_cast<size_t>(i - 1)], 20, d);
    put(line);
  }
  if (job.OutputWithClsZre) {
    put("");
    put("[Input]");
    line = "Anzahl der Jahre fuer emp. Vertlg.: ";
    put_I(line, job.NYEARS, 5);
    put(line);
    const bool high = job.QualTarget.view() == "HIGH";
    for (int32_t j = 0; j < nt; ++j) {
      const int32_t N = job.NCOUNTTIME[static_cast<size_t>(j)];
      put("");
      line = "Key=" + std::string(job.CCLSTIMETXT[static_cast<size_t>(j)].view()) + ", Werte: ";
      put_I(line, N, 10);
      put(line);
      line.clear();
      clm_put_right(line, "Tn [a]", 8);
      line += ' ';
      clm_put_right(line, "Cls", 20);
      line += ' ';
      put_A(line, "D [min]", 7);
      line += " Datum";
      put(line);
      const std::vector<ClassPeriod>& list = w.lists[static_cast<size_t>(j)];
      const float B = w.class_prob_b.empty() ? job.PROB_B : w.class_prob_b[static_cast<size_t>(j)];
      for (int32_t k = 1; k <= N; ++k) {
        const ClassPeriod& p = list[static_cast<size_t>(k - 1)];
        const int32_t rank = high ? N - k + 1 : k;
        line.clear();
        put_F(line, STAT_TN_FROM_RANK(rank, N, job.PROB_A, B, job.NYEARS), 8, d);
        line += ' ';
        put_F(line, p.bound, 20, d);
        line += ' ';
        put_I(line, p.minutes, 6);
        line += ' ';
        line += clm_date_text(p.begin).substr(0, 16);
        put(line);
      }
    }
  }
  if (!ok) clm_error(failed);
  FILE_CLOSE(unit);
  return ok;
}

}  // namespace qx
