// The value of one parameter for a Monte-Carlo set: a quantile of its
// distribution, a regression or function of a lower rank's value, or a
// column of a parameter file; then the multiplier and the limits.
#include <algorithm>
#include <array>
#include <string>

#include "core/interpolation.h"
#include "core/unit_table.h"
#include "runs/generator/generator.h"
#include "runs/generator/generator_ini_keys.h"
#include "stats/stat_moments.h"
#include "stats/stat_quantiles.h"
#include "stats/stat_random.h"

namespace qx::generator {

namespace {

// A uniform number in the open interval (0, 1).
float open_uniform() {
  // Both ends are redrawn because callers divide by u, and in FKT_VALUE also by 1 - u.
  for (;;) {
    const float u = stat_rand_draw();
    if (u > 0.0f && u < 1.0f) return u;
  }
}

// The quantile of distribution `id` (1..13) at return period T in mode
// `mode`; `x` is set before the call so that a routine that leaves it
// keeps a defined value.
int32_t quantile(const ParRecord& p, int32_t family, int16_t mode, float T, double& x) {
  const std::array<float, 1> tn{T};
  std::array<double, 1> out{x};
  int32_t rc = GEN_RC_INVALID;
  switch (family) {
    case 1: rc = STAT_XEXTREM_NORMAL(mode, 1.0f, 1, tn, p.Mittel, p.StdAbw, out); break;
    case 2: rc = STAT_XEXTREM_GUMBEL(mode, 1.0f, 1, tn, p.XGU, p.XBGU, out); break;
    case 3: rc = STAT_XEXTREM_PEARSON3(mode, 1.0f, 1, tn, p.Mittel, p.StdAbw, p.Schiefe, out); break;
    case 4: rc = STAT_XEXTREM_WEIBULL(mode, 1.0f, 1, tn, p.XMIN, p.XGAMMA, p.XUA, p.XBETA, out); break;
    case 13: rc = STAT_XEXTREM_EMPIRIC(mode, 1.0f, 1, tn, out); break;
    // An unlisted family calls no routine: the code stays GEN_RC_INVALID and x keeps the value it
    // came in with.
    default: break;
  }
  x = out[0];
  return rc;
}

// Kind 1: a quantile at a uniform probability.
int32_t distribution_value(ParRecord& p, float& out) {
  out = 0.0f;
  const float u = open_uniform();
  // The quantile routines take a return period instead of a probability, so u = 0.25 goes in as T
  // = 4 in minima mode.
  const float T = 1.0f / u;
  const int16_t id = p.VerteilungID;
  // ID 99 is uniform between the limits: 1/T gives u back, so u = 0.25 with limits 10 and 30
  // yields 15.
  if (id == 99) {
    out = static_cast<float>(static_cast<double>(1.0f / T) * (p.MaxGrenzwert - p.MinGrenzwert) + p.MinGrenzwert);
    p.Wert = out;
    return GEN_RC_OK;
  }
  if (id < 1 || id > 13) {
    const int32_t list = generator_state().list_channel;
    if (list > 0)
      unit_write_line(list, gen_text("Keine zulässige ID einer Verteilungsfunktion angegeben! ID muss zwischen 1 und "
                                     "12 liegen."));
    return GEN_RC_INVALID;
  }
  // IDs 1-4, 5-8 and 9-12 run through the same four families, so ID 6 gives (6 - 1) % 4 + 1 = 2,
  // Gumbel. ID 13 keeps its own branch.
  const int32_t family = id == 13 ? 13 : (id - 1) % 4 + 1;
  double x = 0.0;
  int32_t rc = quantile(p, family, STAT_PROBMODE_MINIMA, T, x);
  // On failure `out` stays 0 and p.Wert keeps its earlier value.
  if (rc <= 0) return rc;
  float value = static_cast<float>(x);
  // For IDs 5-8 the quantile is on a logarithmic scale and for 9-12 on a square-root scale, so it
  // must be transformed back before use. IDs 1-4 and 13 are used directly.
  if (id >= 5 && id <= 12) {
    const std::array<double, 1> in{x};
    std::array<float, 1> back{value};
    rc = STAT_BACKTRANSFORM(id <= 8 ? STAT_BACK_LOG : STAT_BACK_SQRT, 1, in, back);
    if (rc <= 0) return rc;
    value = back[0];
  }
  out = value;
  // Wert keeps the drawn value; the multiplier and limits in PAR_VALUE change only `out`.
  p.Wert = out;
  return rc;
}

// The value of the set at rank r (1..n_ranks); false outside.
bool rank_value(int32_t r, int32_t n_ranks, std::span<const float> values, float& x) {
  // The span's size is checked as well as n_ranks, so a count larger than the span cannot cause a
  // read past its end.
  if (r < 1 || r > n_ranks || static_cast<size_t>(r) > values.size()) return false;
  x = values[static_cast<size_t>(r - 1)];
  return true;
}

}  // namespace

// Finds the k-th record of rank r, or the first when k is below 2; 0 means there is none. With
// ranks 2, 1, 2 and r = 2, k = 1 gives index 1, k = 2 gives 3 and k = 3 gives 0.
int32_t PAR_FIND_RANK(int32_t n, int32_t r, int32_t k) {
  int32_t seen = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const ParRecord* p = PAR_GET(i);
    if (!p || p->Rang != r) continue;
    ++seen;
    if (k < 2 || seen == k) return i;
  }
  return 0;
}

int32_t PAR_VALUE(int32_t index, int32_t n_ranks, std::span<const float> values, float& out) {
  out = MISSING_VALUE;
  ParRecord* p = PAR_GET(index);
  if (!p) return GEN_RC_INVALID;
  int32_t rc = GEN_RC_INVALID;
  float x = 0.0f;
  switch (p->Berechnungsart) {
    case 1:
      rc = distribution_value(*p, out);
      break;
    case 2: {
      out = 0.0f;
      double y = 0.0;
      // The caller must have put the master rank's value into `values` beforehand. If the lookup
      // or the regression fails, `out` stays 0 and rc stays invalid.
      if (rank_value(p->MasterRang, n_ranks, values, x) && REG_VALUE(p->RegressionID, x, y) == GEN_RC_OK) {
        out = static_cast<float>(y);
        rc = GEN_RC_OK;
      }
      break;
    }
    case 3:
      out = 0.0f;
      // FKT_VALUE returns GEN_RC_OK even for an unknown function, so its existence is tested here
      // to keep rc invalid in that case.
      if (rank_value(p->MasterRang, n_ranks, values, x) && FKT_GET(p->FunktionID)) {
        rc = FKT_VALUE(p->FunktionID, x, out);
      }
      break;
    case 4: {
      const PafRecord* r = PAF_GET(p->PafReaderID);
      // Takes the number stored by the last successful PAF_READ_VALUES, so the line has to be read
      // before this call. A missing or inactive reader counts as 0 with a good return code.
      out = r && r->Aktiv ? static_cast<float>(PAF_GET_VALUE(p->PafReaderID, p->ParaName.view())) : 0.0f;
      rc = GEN_RC_OK;
      break;
    }
    default:
      break;
  }
  // Scaling comes before limiting: 8 with multiplier 1.5 and maximum 10 ends at 10. These steps
  // also run after a failed calculation, so callers must look at rc and not at `out`.
  out = static_cast<float>(static_cast<double>(out) * p->Multiplikator);
  if (p->MinGrenzwert > out) out = static_cast<float>(p->MinGrenzwert);
  if (out > p->MaxGrenzwert) out = static_cast<float>(p->MaxGrenzwert);
  return rc;
}

int32_t REG_VALUE(int32_t r, double x, double& y) {
  RegRecord* reg = REG_GET(r);
  if (!reg) return GEN_RC_INVALID;
  const int32_t pieces = generator_state().REGOBJCONT.count();
  // The count covers the pieces of all regressions and serves only as an upper bound for k;
  // numbers this regression lacks are simply rejected. The first piece that yields a value wins,
  // and y is untouched if none does.
  for (int32_t k = 1; k <= pieces; ++k) {
    double v = 0.0;
    if (REGOBJ_VALUE(reg->ID, k, x, v) > 0) {
      reg->Wert = v;
      y = v;
      return GEN_RC_OK;
    }
  }
  return GEN_RC_INVALID;
}

int32_t REGOBJ_VALUE(int32_t reg, int32_t obj, double x, double& y) {
  const GenContainer<RegObjRecord>& c = generator_state().REGOBJCONT;
  const RegObjRecord* o = nullptr;
  for (int32_t i = 1; i <= c.count() && !o; ++i) {
    const RegObjRecord* r = c.GET(i);
    if (r && r->RegNr == reg && r->ObjNr == obj) o = r;
  }
  // The range is half open, so with pieces 0-10 and 10-20 an x of 10 belongs to the second alone.
  if (!o || x < o->XWert_von || x >= o->XWert_bis) return GEN_RC_INVALID;
  const double y0 = o->Regression_Steigung * x + o->Regression_Achsenabschnitt;
  const std::array<float, 1> tn{1.0f / open_uniform()};
  std::array<double, 1> e{0.0};
  int32_t rc = GEN_RC_INVALID;
  if (o->Residuen_VertlgID == 1) {
    rc = STAT_XEXTREM_NORMAL(STAT_PROBMODE_MINIMA, 1.0f, 1, tn, o->Residuen_Mittel, o->Residuen_StdAbw, e);
  } else if (o->Residuen_VertlgID == 3) {
    rc = STAT_XEXTREM_PEARSON3(STAT_PROBMODE_MINIMA, 1.0f, 1, tn, o->Residuen_Mittel, o->Residuen_StdAbw,
                               o->Residuen_Schiefe, e);
  }
  if (rc <= 0) return rc;
  const double v = static_cast<double>(static_cast<float>(e[0])) + y0;
  // A negative sum drops the residual instead of being cut to zero: a line value of 2 with
  // residual -5 gives 2.
  y = v < 0.0 ? y0 : v;
  return rc;
}

// Each path returns GEN_RC_OK; a failed table lookup shows only as y = 0.
int32_t FKT_VALUE(int32_t index, float x, float& y) {
  y = 0.0f;
  FktRecord* f = FKT_GET(index);
  if (!f) return GEN_RC_OK;
  switch (f->Berechnungsart) {
    case 0:
      if (FKTOBJ_VALUE(f->ID, f->ObjID, x, y) != GEN_RC_OK) y = 0.0f;
      f->Wert = y;
      break;
    case 1:
    case 2: {
      float lo = 0.0f, hi = 0.0f;
      // Both bounding curves are needed. If either is missing, y stays 0 and f->Wert keeps its
      // earlier value.
      if (FKTOBJ_VALUE(f->ID, f->ObjID_unten, x, lo) != GEN_RC_OK || FKTOBJ_VALUE(f->ID, f->ObjID_oben, x, hi) != GEN_RC_OK)
        return GEN_RC_OK;
      const float u = open_uniform();
      if (f->Berechnungsart == 1) {
        y = (hi - lo) * u + lo;
      } else {
        const double width = static_cast<double>(hi) - lo;
        // Mean and deviation are percentages of the band: between 10 and 30, 50 % and 10 % give
        // mean 20 and deviation 2.
        const double mean = f->MittelProz / 100.0 * width + lo;
        const double sd = f->StdAbwProz / 100.0 * width;
        // Each half of the distribution is addressed from its own tail, which keeps T at 2 or
        // above: u = 0.25 gives T = 4 for minima, u = 0.75 gives T = 4 for maxima.
        const bool lower = u < 0.5f;
        const std::array<float, 1> tn{lower ? 1.0f / u : 1.0f / (1.0f - u)};
        std::array<double, 1> q{mean};
        STAT_XEXTREM_NORMAL(lower ? STAT_PROBMODE_MINIMA : STAT_PROBMODE_MAXIMA, 1.0f, 1, tn, mean, sd, q);
        // The normal curve has no ends, so the result is held between the two curves.
        y = static_cast<float>(std::min(static_cast<double>(hi), std::max(static_cast<double>(lo), q[0])));
      }
      f->Wert = y;
      break;
    }
    default:
      break;
  }
  return GEN_RC_OK;
}

int32_t FKTOBJ_VALUE(int32_t fkt, int32_t obj, float x, float& y) {
  y = 0.0f;
  const GenContainer<FktObjRecord>& c = generator_state().FKTOBJCONT;
  for (int32_t i = 1; i <= c.count(); ++i) {
    const FktObjRecord* t = c.GET(i);
    if (t && t->FktNr == fkt && t->ObjNr == obj) {
      y = NUM_TAB_INTERPOL(t->NStz, t->R4Y, t->R8X, static_cast<double>(x));
      return GEN_RC_OK;
    }
  }
  return GEN_RC_INVALID;
}

// Each call on an open, active reader consumes one line, so the number of calls decides which line
// PAF_GET_VALUE sees.
int32_t PAF_READ_VALUES(int32_t r) {
  PafRecord* p = PAF_GET(r);
  if (!p) return GEN_RC_INVALID;
  if (!p->Aktiv) return GEN_RC_OK;
  // A reader whose header failed, or that stayed closed behind one that
  // failed, has nothing to read.
  if (p->header_status != GEN_RC_OK) return p->header_status;
  const std::string file(p->PafFile.view());
  std::string line;
  if (!p->is_open || !unit_read_line(gen_channel_unit(p->ReaderChannel), line)) {
    gen_error("Dateiende beim Lesen einer Wertezeile in " + file + " !");
    return GEN_RC_END_OF_FILE;
  }
  if (line.size() > 512) line.resize(512);
  // Numbers are collected here first and copied to the columns only once all have been read, so a
  // bad line leaves the previous values whole. NColumns must not exceed PAF_MAX_COLUMNS.
  std::array<double, PAF_MAX_COLUMNS> v{};
  // The values of one line only: a line with fewer numbers is an error.
  TextLines source(line);
  ListReader reader(source);
  bool ok = true;
  for (int32_t k = 0; k < p->NColumns && ok; ++k) ok = reader.read(v[static_cast<size_t>(k)]) == EDIT_OK;
  if (!ok) {
    gen_error("Fehler beim Lesen in Datei " + file + " in Zeile " + std::string(trim_right_blanks(line)));
    return GEN_RC_READ_ERROR;
  }
  for (int32_t k = 0; k < p->NColumns; ++k) p->PTRPARA[static_cast<size_t>(k)].Wert = v[static_cast<size_t>(k)];
  return GEN_RC_OK;
}

// An unknown column returns 0.0, which a caller cannot tell from a stored zero. Trailing blanks of
// the requested name are ignored, and the first matching column wins.
double PAF_GET_VALUE(int32_t r, std::string_view name) {
  const PafRecord* p = PAF_GET(r);
  if (!p || !p->Aktiv) return 0.0;
  const std::string_view n = trim_right_blanks(name);
  for (int32_t k = 0; k < p->NColumns; ++k)
    if (p->PTRPARA[static_cast<size_t>(k)].ColumnName.view() == n) return p->PTRPARA[static_cast<size_t>(k)].Wert;
  return 0.0;
}

}  // namespace qx::generator
