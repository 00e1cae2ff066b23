// The plausibility checks of the generator's input and the preparation of
// the generation: period, steps, parameter files behind their headers and
// the number of sets.
#include <cmath>
#include <string>

#include "core/file_units.h"
#include "core/unit_table.h"
#include "runs/generator/generator.h"
#include "runs/generator/generator_ini_keys.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx::generator {

namespace {

bool gen_absent(double v) { return std::abs(v - GEN_MISSING) <= 1.0e-6; }

// Writes the entry and gives -145.
int32_t gen_invalid(const std::string& text) {
  gen_error(text);
  return GEN_RC_INVALID;
}

}  // namespace

double gen_german_date(std::string_view text) {
  Text512 intern;
  DATE_GER2INTERN(text, intern);
  std::string checked(intern.view());
  checked.resize(17, ' ');
  if (!DATE_CHECK(checked)) return DATE_ERROR_VALUE;
  return DATE_TEXT2R8(checked);
}

double gen_add_months(double date, int32_t months) {
  int32_t y = 0, m = 0, d = 0, h = 0, mi = 0;
  DATE_SPLIT(date, y, m, d, h, mi);
  const int32_t index = y * 12 + (m - 1) + months;
  const int32_t ty = index / 12, tm = index % 12 + 1;
  return DATE_JOIN(ty, tm, std::min(d, DATE_MONTHDAYS(ty, tm)), h, mi);
}

int32_t GEN_CHECK_PAR(int32_t par, int32_t u, int32_t n_readers) {
  const ParRecord* p = PAR_GET(par);
  if (!p) return GEN_RC_INVALID;
  const std::string head = "Beim Parameter " + gen_i5(p->ID);
  if (p->Rang < 0 || p->Rang > 99)
    return gen_invalid(head + " ist der Parameter der Verteilungsfunktion \"Rang\" " +
                       gen_text("unzulässig! Erlaubt sind minimal: 0, maximal: ") + gen_i5(99));
  if (p->MinGrenzwert >= p->MaxGrenzwert)
    return gen_invalid(head + " ist der max. Grenzwert < als der min. Grenzwert!");
  const auto missing = [&](const char* name) {
    return gen_invalid(head + "ist der Parameter der Verteilungsfunktion " + gen_quoted(name) +
                       gen_text(" nicht vorhanden bzw. unzulässig!"));
  };
  switch (p->Berechnungsart) {
    case 1: {
      const int16_t v = p->VerteilungID;
      if (v == 13 || v == 99) return GEN_RC_OK;
      if (v < 1 || v > 12) return missing("VerteilungID");
      switch ((v - 1) % 4) {
        case 0:
          if (gen_absent(p->Mittel)) return missing("Mittel");
          if (gen_absent(p->StdAbw)) return missing("StdAbw");
          break;
        case 1:
          if (gen_absent(p->XGU)) return missing("XGU");
          if (gen_absent(p->XBGU)) return missing("XBGU");
          break;
        case 2:
          if (gen_absent(p->Mittel)) return missing("Mittel");
          if (gen_absent(p->StdAbw)) return missing("StdAbw");
          if (gen_absent(p->Schiefe)) return missing("Schiefe");
          break;
        default:
          if (gen_absent(p->XMIN)) return missing("XMIN");
          if (gen_absent(p->XGAMMA)) return missing("XGAMMA");
          if (p->XGAMMA > p->XMIN) return gen_invalid(head + " muss XMIN > XGAMMA sein!");
          if (gen_absent(p->XUA)) return missing("XUA");
          if (gen_absent(p->XBETA)) return missing("XBETA");
          if (gen_absent(p->XALPHA)) return missing("XALPHA");
      }
      return GEN_RC_OK;
    }
    case 2:
    case 3:
      if (p->MasterRang < 1 || p->MasterRang > u)
        return gen_invalid(head + gen_text(" und {MasterRang} ist die Angabe zu klein oder groeßer als der hoechste Rang!"));
      return GEN_RC_OK;
    case 4:
      if (p->PafReaderID > n_readers)
        return gen_invalid(head + gen_text(" und {PafReaderID} ist die Angabe groeßer als der hoechste PAFReader!"));
      return GEN_RC_OK;
    default:
      return gen_invalid(head + gen_text(" ist eine unzulässige Berechnungsart angegeben!") + " Erlaubt ist entweder " +
                         gen_i5(1) + " (Berechnung mit Verteilungen) oder " + gen_i5(2) +
                         gen_text(" (Berechnung als abhängiger Parameter)."));
  }
}

int32_t GEN_CHECK_QMON(int32_t n, bool lag_model) {
  const QmonRecord* q = QMON_GET(n);
  if (!q) return GEN_RC_INVALID;
  const std::string head = "Beim Monatsobjekt " + gen_i5(q->ID);
  for (int i = 1; i <= 3; ++i)
    if (q->R4QT[static_cast<size_t>(i)] < 0.0f)
      return gen_invalid(head + gen_text(" ist die Angabe Q(t-1) unzulässig (< 0)!"));
  for (int32_t m = 1; m <= 12; ++m) {
    const ParRecord* p = PAR_GET(12 * (q->ID - 1) + m);
    if (!p) return GEN_RC_INVALID;
    if (p->NMarkov < 1 || p->NMarkov > 3)
      return gen_invalid(head + " muss der Wert von NMarkov zwischen 1 und maximal 3 liegen!");
    float sum = 0.0f;
    for (int32_t k = 1; k <= p->NMarkov; ++k) sum += static_cast<float>(p->R8ANTEIL[static_cast<size_t>(k)]);
    if (std::abs(sum - 1.0f) > 1.0e-6f)
      return gen_invalid(head + " bei Monat " + gen_i5(m) + " muss die Summe von AutoKorAnteil(t-1) 1 ergeben!");
    // |r(1)| above 1 leaves no real residual share.
    if (lag_model && std::abs(p->R8AUTOKORREL[1]) > 1.0)
      return gen_invalid(head + " bei Monat " + gen_i5(m) + gen_text(" ist AutoKor(t-1) > 1 unzulässig!"));
  }
  return GEN_RC_OK;
}

int32_t GEN_CHECK(int32_t gen) {
  GenRecord* g = GEN_GET(gen);
  if (!g) return GEN_RC_INVALID;
  GeneratorState& s = generator_state();
  int32_t result = 0;
  bool flag = false;
  const auto fail = [&](const std::string& text) {
    gen_error(text);
    flag = true;
  };
  if (g->NParameter > 99)
    return gen_invalid("Anzahl an Parametern zu hoch! Maximal erlaubt sind: " + gen_i5(99));
  const int16_t mode = g->Mode;
  const bool known = mode >= 1 && mode <= 6;
  if (!known) fail("Der Parameter Mode muss zwischen 1 bis 6 sein!");
  if (mode == 1) {
    if (g->tA_MinZeit_min <= 0) fail("Der Parameter tA_MinZeit_min muss > 0 sein  !");
    if (g->tA_Multiplikator <= 0.0f) fail("Der Parameter tA_Multiplikator muss > 0 sein  !");
    if (g->dQ_HQ_QBasis <= 0.0f) fail("Der Parameter dQ_HQ_QBasis muss > 0 sein  !");
    if (g->Zschr_min <= 0) fail("Der Parameter Zschr_min muss > 0 sein  !");
    if (g->MaxIteration <= 0) fail("Der Parameter MaxIteration muss deutlich > 0 sein!");
  } else if (mode == 3 && g->OutputFile.empty()) {
    // Only the yearly stage writes the generator's own output file.
    fail("Keine Ausgabedatei gesetzt!");
  }
  if ((mode == 4 || mode == 5) && (g->NCountProg < 1 || g->NCountProg > 12))
    fail("Der Parameter NCountProg muss zwischen 1 bis 12 sein!");
  if ((mode == 4 || mode == 5) && g->NCount < 1) fail("Der Parameter NCount muss > 0 sein  !");
  // The set numbers fill five columns of a forecast line (sets up to 99999)
  // and seven, a rejected one with its minus sign, of a flood wave's line.
  if ((mode == 4 || mode == 5) && g->NCount > 99999)
    fail(gen_text("Der Parameter NCount darf höchstens 99999 sein!"));
  if (mode == 1 && g->NCount > 999999) fail(gen_text("Der Parameter NCount darf höchstens 999999 sein!"));
  if (g->SimStart.empty()) fail("Der Parameter SimStart darf nicht leer sein!");
  if (mode != 4 && g->SimEnd.empty()) fail("Der Parameter SimEnd darf nicht leer sein!");
  for (int32_t r = 1; r <= g->NRegression; ++r) {
    const int32_t rc = REG_CHECK(r);
    if (rc < 0) result = rc;
  }
  if (mode == 1) {
    for (int32_t f = 1; f <= g->NFunktion; ++f) {
      const int32_t rc = FKT_CHECK(f, g->NFunktionObj);
      if (rc < 0) result = rc;
    }
  }
  int16_t highest = 0;
  for (int32_t p = 1; p <= g->NParameter; ++p)
    if (const ParRecord* par = PAR_GET(p)) highest = std::max(highest, par->Rang);
  g->NRang = highest;
  if (mode == 1) {
    for (int32_t p = 1; p <= g->NParameter; ++p) {
      const int32_t rc = GEN_CHECK_PAR(p, g->NRang, g->NPafReader);
      if (rc < 0) result = rc;
    }
    if (result < 0) return result;
    g->I2ANZAHLRANG.fill(0);
    for (int32_t p = 1; p <= g->NParameter; ++p) {
      const ParRecord* par = PAR_GET(p);
      if (par && par->Rang >= 1 && par->Rang <= 99) ++g->I2ANZAHLRANG[static_cast<size_t>(par->Rang)];
    }
    for (int32_t p = 1; p <= g->NParameter; ++p) {
      const ParRecord* par = PAR_GET(p);
      if (!par || par->MasterRang <= 0) continue;
      const std::string head = "Beim Parameter " + gen_i5(par->ID);
      if (par->MasterRang > g->NRang) fail(head + gen_text(" ist ein unzulässiger Masterrang eingetragen!"));
      if (par->MasterRang >= par->Rang)
        fail(head + " ist der eigene Rang " + gen_i5(par->Rang) + " im Vergleich zum Masterrang " +
             gen_i5(par->MasterRang) + gen_text(" unzulässig!"));
    }
  }
  for (int32_t p = 1; p <= g->NParameter; ++p) {
    const ParRecord* par = PAR_GET(p);
    if (par && par->RegressionID > g->NRegression)
      fail("Beim Parameter " + gen_i5(par->ID) + " ist die Regressions-ID " + gen_i5(par->RegressionID) +
           gen_text(" unzulässig!"));
  }
  if (mode == 1) {
    for (int32_t wv = 1; wv <= g->NWellen; ++wv) {
      const int32_t rc = wv > s.WELCONT.count() ? GEN_RC_INVALID : WEL_CHECK(wv, g->NRang);
      if (rc < 0) {
        result = rc;
        flag = true;
      }
    }
  }
  // The stages of modes 2, 4, 5, 6 take monthly object 1, that of mode 3
  // yearly object 1.
  if (known && mode != 1 && mode != 3 && g->NQMonat < 1)
    fail(gen_text("Beim gewählten Modus ") + gen_i5(mode) + " ist kein Monatsobjekt angegeben!");
  if (mode == 3 && g->NQJahr < 1) fail(gen_text("Beim gewählten Modus ") + gen_i5(mode) + " ist kein Jahresobjekt angegeben!");
  if (mode == 3) {
    for (int32_t y = 1; y <= g->NQJahr; ++y) {
      const ParRecord* par = PAR_GET(y);
      if (par && std::abs(par->R8AUTOKORREL[1]) > 1.0)
        fail("Beim Jahresobjekt " + gen_i5(y) + gen_text(" ist AutoKor(t-1) > 1 unzulässig!"));
    }
  }
  if (mode == 2 || mode == 4 || mode == 5 || mode == 6) {
    // Every monthly stage works on object 1 alone.
    if (g->NQMonat > 1)
      fail(gen_text("Beim gewählten Modus ") + gen_i5(mode) + gen_text(" ist nur ein Monatsobjekt zulässig!"));
    for (int32_t q = 1; q <= g->NQMonat; ++q) {
      const int32_t rc = GEN_CHECK_QMON(q, mode != 6);
      if (rc < 0) {
        result = rc;
        flag = true;
      }
    }
  }
  if (result < 0) return result;
  return flag ? GEN_RC_INVALID : GEN_RC_OK;
}

int32_t PAF_CHECKFILE(int32_t n) {
  const PafRecord* p = PAF_GET(n);
  if (!p) return GEN_RC_INVALID;
  if (!p->Aktiv) return GEN_RC_OK;
  const int32_t unit = gen_channel_unit(p->ReaderChannel);
  if (!p->PafFile.empty()) {
    // Open already behind its header, or opened for reading only (a
    // mistyped name creates nothing) and closed again.
    if (unit_is_connected(unit)) return GEN_RC_OK;
    if (FILE_OPEN_TEXT(unit, gen_path(p->PafFile.view()), 1) == 1) {
      FILE_CLOSE(unit);
      return GEN_RC_OK;
    }
  }
  gen_error("Beim PafReader " + gen_i5(n) + " kann die Datei " + std::string(p->PafFile.view()) +
            gen_text(" nicht geöffnet werden!"));
  return GEN_RC_CANNOT_OPEN;
}

int32_t GEN_PREPARE(int32_t gen) {
  GenRecord* g = GEN_GET(gen);
  if (!g) return GEN_RC_INVALID;
  GeneratorState& s = generator_state();
  s.rejections.fill(0);
  s.start_date = gen_german_date(g->SimStart.full());
  if (s.start_date == DATE_ERROR_VALUE) return gen_invalid(gen_text("Der Parameter SimStart ist kein gültiges Datum!"));
  if (g->Mode == 4) {
    s.end_date = gen_add_months(s.start_date, g->NCountProg);
  } else {
    s.end_date = gen_german_date(g->SimEnd.full());
    if (s.end_date == DATE_ERROR_VALUE) return gen_invalid(gen_text("Der Parameter SimEnd ist kein gültiges Datum!"));
  }
  s.period_minutes = DATE_DIFF(s.start_date, s.end_date, "n");
  if (s.period_minutes <= 0.0) return GEN_RC_INVALID;
  if (g->Zschr_min >= 1) {
    g->NSteps = static_cast<int32_t>(std::round(s.period_minutes / g->Zschr_min));
  } else if (g->Mode == 4 || g->Mode == 5) {
    g->NSteps = g->NCountProg;
  } else if (g->Mode == 2 || g->Mode == 6) {
    g->NSteps = 60;
  } else {
    return GEN_RC_INVALID;
  }
  // A failed header leaves that reader and every later one marked: their
  // value reads answer with its status.
  s.prepare_status = GEN_RC_OK;
  for (int32_t n = 1; n <= g->NPafReader; ++n) {
    PafRecord* p = PAF_GET(n);
    if (!p) {
      s.prepare_status = GEN_RC_INVALID;
      break;
    }
    const int32_t rc = PAF_READ_HEADER(n);
    if (rc != GEN_RC_OK) {
      s.prepare_status = rc;
      for (int32_t later = n + 1; later <= s.PAFCONT.count(); ++later)
        if (PafRecord* l = PAF_GET(later)) l->header_status = rc;
      break;
    }
  }
  if (g->Mode == 4 || g->Mode == 5) {
    // A failed current inflow leaves the settings' start values.
    for (int32_t m = 1; m <= g->NQMonat; ++m)
      if (GEN_PREPROCESS_INFLOW(m, g->SimStart.full()) != GEN_RC_OK) s.prepare_status = -1;
  }
  if (g->Mode == 2) {
    g->NCount = static_cast<int32_t>(std::round(DATE_DIFF(s.start_date, s.end_date, "m"))) - 1;
  } else if (g->Mode == 3) {
    g->NCount = DATE_YEAR(s.end_date) - DATE_YEAR(s.start_date);
  }
  return GEN_RC_OK;
}

}  // namespace qx::generator
