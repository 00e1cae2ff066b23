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
#include "postproc/task_server/task_info.h"
#include "postproc/task_server/task_variables.h"
#include "stats/stat_regression.h"
#include "stats/stat_single_fit.h"
#include "tasks/statistics/statistics_attributes.h"
#include "timeseries/date_text.h"

namespace qx {

namespace {

enum class RegKind : uint8_t { VARIABLE, TEXT, INT2, INT, SWITCH, DBLE };

// One attribute of the section: how it converts, where it lands, and what
// an empty value or a read failure does. An empty read_error_tail makes a
// read failure an ERROR with " kann nicht gelesen werden!".
struct RegRow {
  std::string_view key;
  RegKind kind;
  int32_t RegressionJob::*variable;
  std::string_view empty_tail = {};
  std::string_view read_error_tail = {};
  bool read_error_fails = true;
};

constexpr std::string_view kRegFalseTail = " ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!";

constexpr RegRow kRegRows[] = {
    {"Key", RegKind::TEXT, &RegressionJob::key_var, " ist nicht angegeben."},
    {"InputX", RegKind::VARIABLE, &RegressionJob::inputx_var},
    {"InputY", RegKind::VARIABLE, &RegressionJob::inputy_var},
    {"Output", RegKind::VARIABLE, &RegressionJob::output_var},
    // The last piece ends in a blank, which the trimmed entry does not show.
    {"CalcMode", RegKind::INT2, &RegressionJob::calcmode_var, " ist nicht angegeben. Wird auf 0=\"Linear\" gesetzt!"},
    {"TimeMode", RegKind::INT2, &RegressionJob::timemode_var,
     " ist nicht angegeben. Wird auf 0=\"alle Werte\" gesetzt!"},
    {"KoordTrans", RegKind::SWITCH, &RegressionJob::koordtrans_var, kRegFalseTail},
    {"WriteInput", RegKind::SWITCH, &RegressionJob::writeinput_var, kRegFalseTail},
    {"Residuen", RegKind::SWITCH, &RegressionJob::residuen_var, kRegFalseTail},
    {"X0", RegKind::DBLE, &RegressionJob::x0_var, " ist nicht angegeben. Es wird auf 0.0 gesetzt!",
     " kann nicht gelesen werden! Es wird auf 0.0 gesetzt!", false},
    {"Y0", RegKind::DBLE, &RegressionJob::y0_var, " ist nicht angegeben. Es wird auf 0.0 gesetzt!",
     " kann nicht gelesen werden! Es wird auf 0.0 gesetzt!", false},
    {"Xvon", RegKind::DBLE, &RegressionJob::xvon_var, " ist nicht angegeben. Es wird auf 0.0 gesetzt!",
     " kann nicht gelesen werden! Es wird auf 0.0 gesetzt!", false},
    {"Xbis", RegKind::DBLE, &RegressionJob::xbis_var, " ist nicht angegeben. Es wird auf \"Unendlich\" gesetzt!",
     " kann nicht gelesen werden! Es wird auf \"Unendlich\" gesetzt!", false},
    {"Lag", RegKind::INT, &RegressionJob::lag_var, " ist nicht angegeben. Wird auf 0 gesetzt!",
     " kann nicht gelesen werden! Es wird auf 0 gesetzt!", true},
};

struct RegInfoRow {
  std::string_view name, mark, type, def, list, description, group;
};
constexpr RegInfoRow kRegInfo[] = {
    {"Key", "%", "STRING", "", "", "Schluesselwort zur Identifikation", "Allgemein"},
    {"InputX", "%", "FILE", "", "", "Zeitreihe fuer X-Werte", "Ein-/Ausgabe"},
    {"InputY", "%", "FILE", "", "", "Zeitreihe fuer Y-Werte", "Ein-/Ausgabe"},
    {"Output", "%", "FILE", "", "", "Ausgabe-Datei im Orvel-Binaer-Format", "Ein-/Ausgabe"},
    {"CalcMode", "N", "INT", "y = m*x + b", "REGRESSION+CalcMode", "Art der Regression", "Berechnung"},
    {"TimeMode", "N", "STRING", "Hydrologisches Jahr", "REGRESSION+TimeMode", "Zeitintervall der Verarbeitung",
     "Berechnung"},
    {"Lag", "N", "INT", "0", "", "Verschiebung um i-Zeitschritte der Y-Zeitreihe(+ = nach vorne, - = zurueck)",
     "Berechnung"},
    {"Xvon", "N", "SNGL", "-9000.0", "", "Untere Begrenzung der X-Werte", "Berechnung"},
    {"Xbis", "N", "SNGL", "9000.0", "", "Obere Begrenzung der X-Werte", "Berechnung"},
    {"KoordTrans", "N", "BOOL", "FALSE", "", "Koordinatentransformation", "Berechnung"},
    {"X0", "N", "DBLE", "0.0", "", "X-Wert Verschiebung bei Koordinatentransformation", "Berechnung"},
    {"Y0", "N", "DBLE", "0.0", "", "Y-Wert Verschiebung bei Koordinatentransformation", "Berechnung"},
    {"Residuen", "N", "BOOL", "FALSE", "", "Ausgabe der Residuen", "Ein-/Ausgabe"},
    {"WriteInput", "N", "BOOL", "FALSE", "", "Input (mit Residuen) ausgeben", "Ein-/Ausgabe"},
};
constexpr double kRegUnendlich = 1.7976931348623157e308;

// The default of an attribute that is empty or cannot be read.
void reg_default(RegressionJob& job, std::string_view key) {
  if (key == "Key") job.Key = Text512("");
  else if (key == "CalcMode") job.calc_code = 0;
  else if (key == "TimeMode") job.time_code = 0;
  else if (key == "KoordTrans") job.KoordTrans = false;
  else if (key == "WriteInput") job.WriteInput = false;
  else if (key == "Residuen") job.Residuen = false;
  else if (key == "X0") job.X0 = 0.0;
  else if (key == "Y0") job.Y0 = 0.0;
  else if (key == "Xvon") job.Xvon = 0.0;
  else if (key == "Xbis") job.Xbis = kRegUnendlich;
  else if (key == "Lag") job.Lag = 0;
}

// The literal value of an attribute; false when it does not convert.
bool reg_assign(RegressionJob& job, std::string_view key, RegKind kind, std::string_view text) {
  int32_t i = 0;
  double x = 0.0;
  switch (kind) {
    case RegKind::VARIABLE:
      return true;
    case RegKind::TEXT:
      job.Key = Text512(text);
      return true;
    case RegKind::INT2:
      if (!attr_read_int(text, i) || i < -32768 || i > 32767) return false;
      (key == "CalcMode" ? job.calc_code : job.time_code) = static_cast<int16_t>(i);
      return true;
    case RegKind::INT:
      if (!attr_read_int(text, i)) return false;
      job.Lag = i;
      return true;
    case RegKind::SWITCH:
      if (!attr_read_int(text, i)) return false;
      (key == "KoordTrans" ? job.KoordTrans : key == "WriteInput" ? job.WriteInput : job.Residuen) = i > 0;
      return true;
    case RegKind::DBLE:
      if (!attr_read_real(text, x)) return false;
      (key == "X0" ? job.X0 : key == "Y0" ? job.Y0 : key == "Xvon" ? job.Xvon : job.Xbis) = x;
      return true;
  }
  return false;
}

template <class T>
bool reg_room(std::vector<T>& v, int32_t n) {
  v.clear();
  v.shrink_to_fit();
  try {
    v.assign(static_cast<size_t>(std::max(n, 0)), T{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::string reg_row_text(std::string_view name, const double (&v)[5]) {
  // The name right-aligned in its 15 columns.
  std::string line = " ";
  if (name.size() < 15) line.append(15 - name.size(), ' ');
  line.append(name.substr(0, 15));
  for (double x : v) {
    line += '\t';
    put_F(line, x, 15, 3);
  }
  return line;
}

constexpr int32_t kRegPoints = 100;

// The residuals' fitted distribution: probabilities, values and densities.
void reg_residual_table(const RegressionJob& job) {
  CalcModuleState& s = calc_state();
  std::vector<double> para(4, 0.0);
  const int32_t r = STAT_DIST_FIT_PROB(3, s.M_NREG, s.M_NREG,
                                       std::span<const float>(s.M_R4REGRES.data(), static_cast<size_t>(s.M_NREG)),
                                       4, para, kRegPoints, s.M_R4REGRESVERTLG, s.M_R4REGRESPROB);
  if (r < 0) {
    // No fit: the probabilities all the same, no values and no densities.
    for (int32_t i = 0; i < kRegPoints; ++i) {
      s.M_R4REGRESPROB[static_cast<size_t>(i)] = static_cast<float>(i + 1) / 101.0f;
      s.M_R4REGRESVERTLG[static_cast<size_t>(i)] = TCALC_MISSING;
      s.M_R4REGRESFKT[static_cast<size_t>(i)] = 0.0f;
    }
    calc_warning(std::string(trim_right_blanks(job.section.view())) +
                 ":Verteilung der Residuen konnte nicht angepasst werden! {TREG_PROCESS_WRITE}");
    return;
  }
  const std::vector<float>& P = s.M_R4REGRESPROB;
  const std::vector<float>& V = s.M_R4REGRESVERTLG;
  s.M_R4REGRESFKT[0] = 0.0f;
  s.M_R4REGRESFKT[kRegPoints - 1] = 0.0f;
  for (size_t i = 1; i + 1 < static_cast<size_t>(kRegPoints); ++i) {
    if (REAL_EQUAL(V[i - 1], TCALC_MISSING) || REAL_EQUAL(V[i], TCALC_MISSING) || REAL_EQUAL(V[i + 1], TCALC_MISSING)) {
      s.M_R4REGRESFKT[i] = 0.0f;
      continue;
    }
    s.M_R4REGRESFKT[i] = 0.5f * ((P[i] - P[i - 1]) / (V[i] - V[i - 1]) + (P[i + 1] - P[i]) / (V[i + 1] - V[i]));
  }
}

}  // namespace

bool TREG_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  stat_progress("{TREG_READ}");
  RegressionJob* job = TREG_FIND(id);
  if (job == nullptr) return true;
  if (!stat_open_task_file(unit, file)) {
    calc_error("\"" + std::string(trim_right_blanks(file)) + utf8_to_cp1252(" kann nicht geöffnet werden!"));
    return false;
  }
  job->section = Text512(section);
  for (const RegRow& row : kRegRows) {
    Text512 value;
    int32_t status = 0;
    INI_GET_STRING(unit, file, section, row.key, "", value, status);
    if (status < 0) {
      if (row.read_error_tail.empty()) {
        calc_error(stat_attr_msg(section, row.key, " kann nicht gelesen werden!"));
        return false;
      }
      reg_default(*job, row.key);
      if (row.read_error_fails) {
        calc_error(stat_attr_msg(section, row.key, row.read_error_tail));
        return false;
      }
      calc_warning(stat_attr_msg(section, row.key, row.read_error_tail));
      continue;
    }
    const int32_t var = TASK_PARAM_NUMBER(value.view());
    if (row.kind == RegKind::VARIABLE) {
      if (var < 1) {
        calc_error(stat_attr_msg(section, row.key, " ist nicht als Variable gesetzt!"));
        return false;
      }
      (*job).*(row.variable) = var;
      continue;
    }
    if (value.len() == 0) {
      reg_default(*job, row.key);
      calc_warning(stat_attr_msg(section, row.key, row.empty_tail));
      continue;
    }
    if (var >= 1) {
      (*job).*(row.variable) = var;
      continue;
    }
    if (!reg_assign(*job, row.key, row.kind, value.view())) {
      calc_error("Falsches Format bei \"" + std::string(row.key));
      return false;
    }
  }
  return true;
}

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

bool TREG_PROCESS_READBIN(RegressionJob& job) {
  CalcModuleState& s = calc_state();
  if (!TCALC_PROCESS_READBIN("", "", job.InputX.view())) return false;
  s.M_NREG = s.M_NARR;
  if (!reg_room(s.M_R8REGDATE, s.M_NREG) || !reg_room(s.M_R8REGX, s.M_NREG) || !reg_room(s.M_R8REGY, s.M_NREG) ||
      !reg_room(s.M_R8REGDATEOUT, s.M_NREG) || !reg_room(s.M_R8REGXOUT, s.M_NREG) ||
      !reg_room(s.M_R8REGYOUT, s.M_NREG) || !reg_room(s.M_R4REGRES, s.M_NREG)) {
    calc_error("Fehler beim Allokieren der Zeitreihenwerte aus Datei \"" +
               std::string(trim_right_blanks(job.InputX.view())) + "\" {TREG_PROCESS_READBIN}!");
    return false;
  }
  for (int32_t i = 0; i < s.M_NREG; ++i) {
    s.M_R8REGDATE[static_cast<size_t>(i)] = s.M_R8ARR[static_cast<size_t>(i)];
    s.M_R8REGX[static_cast<size_t>(i)] = s.M_R4ARR[static_cast<size_t>(i)];
  }
  if (!TCALC_PROCESS_READBIN("", "", job.InputY.view())) return false;
  s.M_NREG = std::min(s.M_NREG, s.M_NARR);
  int32_t differs = 0;
  for (int32_t i = 0; i < s.M_NREG; ++i) {
    s.M_R8REGY[static_cast<size_t>(i)] = s.M_R4ARR[static_cast<size_t>(i)];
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

bool TREG_PROCESS_CALC(RegressionJob& job) {
  CalcModuleState& s = calc_state();
  const int32_t r = TSALGO_PAIR_XY(job.calc_code, job.time_code, job.Residuen, job.Xvon, job.Xbis, job.KoordTrans,
                                   job.X0, job.Y0, job.Lag, s.M_NREG, s.M_R8REGDATE, s.M_R8REGX, s.M_R8REGY,
                                   s.M_R8REGDATEOUT, s.M_R8REGXOUT, s.M_R8REGYOUT, job.mean_x, job.mean_y,
                                   job.correlation, job.intercept, job.slope, job.res_mean, job.res_std,
                                   job.res_variance, job.res_skew, job.res_count_flag, s.M_R4REGRES);
  if (r < 1) {
    calc_error("Fehler beim Berechnen der Regression {TREG_PROCESS_CALC}");
    return false;
  }
  s.M_NREG = r;
  return true;
}

bool TREG_PROCESS_WRITE(RegressionJob& job) {
  CalcModuleState& s = calc_state();
  const int32_t unit = s.M_IUNITOUT;
  const std::string file(trim_right_blanks(job.Output.view()));
  FILE_DELETE(file);
  if (FILE_OPEN_TEXT(unit, file, 3) != 1) {
    calc_error("Datei \"" + file + utf8_to_cp1252("\" konnte nicht geöffnet werden!"));
    FILE_CLOSE(unit);
    return false;
  }
  const std::string fail = "Fehler beim Schreiben der Werte in Datei \"" + file + "\" {TREG_PROCESS_WRITE}!";
  auto failed = [&] {
    calc_error(fail);
    FILE_CLOSE(unit);
    return false;
  };
  auto put = [&](std::string_view line) { return unit_write_line(unit, line) == UnitError::None; };
  if (!MATRIX_WRITE_HEADER(unit, "REGRESSION", job.Key.view(), "TAB", 1, 1, job.Residuen ? 2 : 1, 5, "STRING",
                           "STRING", "SNGL", 2))
    return failed();
  put(job.Residuen ? " Funktion (Residuen)\tX-von\tX-bis\tAchsenAb (Res=Mittel)\tSteigung (Res=StdAbw)\t"
                     "Korrelation (Res=Schiefe)\t"
                   : " Funktion\tX-von\tX-bis\tAchsenAb\tSteigung\tKorrelation\t");
  constexpr std::string_view kForms[] = {"Linear", "Exponentiell", "Potenz"};
  const std::string_view form = job.calc_code >= 0 && job.calc_code <= 2 ? kForms[job.calc_code] : "";
  if (!put(reg_row_text(form, {job.Xvon, job.Xbis, job.intercept, job.slope, job.correlation}))) return failed();
  if (job.Residuen) {
    if (!put(reg_row_text("Residuen", {job.Xvon, job.Xbis, job.res_mean, job.res_std, job.res_skew}))) return failed();
    if (!reg_room(s.M_R4REGRESVERTLG, kRegPoints) || !reg_room(s.M_R4REGRESPROB, kRegPoints) ||
        !reg_room(s.M_R4REGRESFKT, kRegPoints))
      return failed();
    reg_residual_table(job);
    put("");
    put("[ResiduenVerteilung]");
    for (size_t i = 0; i < static_cast<size_t>(kRegPoints); ++i) {
      std::string line = " ";
      put_F(line, s.M_R4REGRESPROB[i], 10, 8);
      line += ' ';
      put_F(line, s.M_R4REGRESVERTLG[i], 12, 3);
      line += ' ';
      put_F(line, s.M_R4REGRESFKT[i], 12, 3);
      put(line);
    }
  }
  if (job.WriteInput) {
    put("");
    put("[Input]");
    for (size_t i = 0; i < static_cast<size_t>(s.M_NREG); ++i) {
      DateText17 intern;
      DATE_R82TEXT(s.M_R8REGDATEOUT[i], intern);
      std::string line = " " + date_german_text(intern.view());
      line += ' ';
      put_F(line, s.M_R8REGXOUT[i], 12, 3);
      line += ' ';
      put_F(line, s.M_R8REGYOUT[i], 12, 3);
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
  s.M_IUNITIN = job.slot + TREG_UNIT_BASE;
  s.M_IUNITOUT = job.slot + TREG_UNIT_BASE + 1;
  auto fail = [] {
    TREG_PROCESS_FREE();
    return false;
  };
  job.InputX = TVARIA_GET_STRING(job.inputx_var);
  if (job.InputX.len() == 0) {
    calc_error(utf8_to_cp1252("Input für Variable \"%") + calc_int_text(job.inputx_var) +
               "\" nicht gesetzt! {TREG_PROCESS}");
    return fail();
  }
  job.InputY = TVARIA_GET_STRING(job.inputy_var);
  if (job.InputY.len() == 0) {
    calc_error(utf8_to_cp1252("Input für Variable \"%") + calc_int_text(job.inputy_var) +
               "\" nicht gesetzt! {TREG_PROCESS}");
    return fail();
  }
  job.Output = calc_output_name(job.output_var);
  if (job.key_var > 0) job.Key = TVARIA_GET_STRING(job.key_var);
  job.calc_code = attr_int2(job.calc_code, job.calcmode_var);
  job.time_code = attr_int2(job.time_code, job.timemode_var);
  if (job.x0_var > 0) job.X0 = TVARIA_GET_SNGL(job.x0_var);
  if (job.y0_var > 0) job.Y0 = TVARIA_GET_SNGL(job.y0_var);
  if (job.xvon_var > 0) job.Xvon = TVARIA_GET_SNGL(job.xvon_var);
  if (job.xbis_var > 0) job.Xbis = TVARIA_GET_SNGL(job.xbis_var);
  job.Lag = attr_int(job.Lag, job.lag_var);
  job.KoordTrans = attr_bool(job.KoordTrans, job.koordtrans_var);
  job.WriteInput = attr_bool(job.WriteInput, job.writeinput_var);
  job.Residuen = attr_bool(job.Residuen, job.residuen_var);
  if (job.calc_code > 2)
    calc_warning(sec + ":Attribut \"CalcMode\" ist zu " + utf8_to_cp1252("groß") + "Maximal erlaubt ist  2");
  if (job.time_code > 15)
    calc_warning(sec + ":Attribut \"TimeMode\" ist zu " + utf8_to_cp1252("groß") + "Maximal erlaubt ist 15");
  if (!TREG_PROCESS_READBIN(job) || !TREG_PROCESS_CALC(job)) return fail();
  const bool ok = TREG_PROCESS_WRITE(job);
  TREG_PROCESS_FREE();
  return ok;
}

void TREG_INFO(int32_t unit) {
  TASK_INFO_JOBSTART(unit, "REGRESSION");
  TASK_INFO_KEYVALUE(unit, "Description", "Regression zwischen zwei Zeitreihen (Orvel-Binaer-Format)");
  for (const RegInfoRow& r : kRegInfo) TASK_INFO_ATTR(unit, r.name, r.mark, r.type, r.def, r.list, r.description, r.group);
  TASK_INFO_STOP(unit);
  TASK_INFO_SECTION(unit, "REGRESSION+CalcMode");
  TASK_INFO_LINE(unit, "y = m*x + b|Linear");
  TASK_INFO_LINE(unit, "LOG(y) = m*x + b|Exponentiell");
  TASK_INFO_LINE(unit, "LOG(y) = m*LOG(x) + b|Potentiell");
  TASK_INFO_STOP(unit);
  TASK_INFO_SECTION(unit, "REGRESSION+TimeMode");
  TASK_INFO_LIST_PERIOD(unit);
  TASK_INFO_STOP(unit);
  TASK_INFO_JOBEND(unit);
  TASK_INFO_BLANK(unit);
}

}  // namespace qx
