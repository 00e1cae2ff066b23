// The checks of one regression, function or flood wave and of their parts.
// Each failure is one ERROR entry; an object's checks stop at its first.
#include <string>

#include "core/file_units.h"
#include "core/numeric.h"
#include "runs/generator/generator.h"
#include "runs/generator/generator_ini_keys.h"

namespace qx::generator {

namespace {

// The missing value within 1e-6.
bool absent(double v) { return std::abs(v - GEN_MISSING) <= 1.0e-6; }

int32_t check_failed(const std::string& text, int32_t rc = GEN_RC_INVALID) {
  gen_error(text);
  return rc;
}

// The first piece with (RegNr, ObjNr) = (reg, position).
const RegObjRecord* find_piece(int32_t reg, int32_t position) {
  const GenContainer<RegObjRecord>& c = generator_state().REGOBJCONT;
  for (int32_t i = 1; i <= c.count(); ++i) {
    const RegObjRecord* o = c.GET(i);
    if (o && o->RegNr == reg && o->ObjNr == position) return o;
  }
  return nullptr;
}

}  // namespace

int32_t REG_CHECK(int32_t reg) {
  const RegRecord* r = REG_GET(reg);
  if (!r) return GEN_RC_INVALID;
  if (r->NOBJ < 1)
    return check_failed("Bei der Regression " + gen_i5(r->ID) + "muss der Parameter \"NObj\" > 0 sein!");
  int32_t rc = GEN_RC_OK;
  for (int32_t j = 1; j <= r->NOBJ; ++j) {
    const int32_t piece = REGOBJ_CHECK(reg, j);
    if (piece < 0) rc = piece;
  }
  return rc;
}

int32_t REGOBJ_CHECK(int32_t reg, int32_t position) {
  // A piece that could not be created is checked with its creation values.
  const RegObjRecord fallback;
  const RegObjRecord* found = find_piece(reg, position);
  const RegObjRecord& o = found ? *found : fallback;
  const std::string head =
      "Bei der Regression " + gen_i5(reg) + " und dem Objekt " + gen_i5(found ? o.ID : position);
  if (o.XWert_von >= o.XWert_bis) return check_failed(head + " ist der XWerte-Bereich sinnlos!");
  const char* name = nullptr;
  if (absent(o.XWert_von)) {
    name = "XWert_von";
  } else if (absent(o.XWert_bis)) {
    name = "XWert_bis";
  } else if (o.Residuen_VertlgID != 1 && o.Residuen_VertlgID != 3) {
    name = "Residuen_VertlgID";
  } else if (absent(o.Regression_Steigung)) {
    name = "Regression_Steigung";
  } else if (absent(o.Regression_Achsenabschnitt)) {
    name = "Regression_Achsenabschnitt";
  } else if (absent(o.Residuen_Mittel)) {
    name = "Residuen_Mittel";
  } else if (absent(o.Residuen_StdAbw)) {
    name = "Residuen_StdAbw";
  } else if (o.Residuen_VertlgID == 3 && absent(o.Residuen_Schiefe)) {
    name = "Residuen_Schiefe";
  }
  if (name)
    return check_failed(head + "ist der Parameter " + gen_quoted(name) + gen_text(" nicht vorhanden bzw. unzulässig!"));
  return GEN_RC_OK;
}

int32_t FKT_CHECK(int32_t fkt, int32_t n_tables) {
  const FktRecord* f = FKT_GET(fkt);
  if (!f) return GEN_RC_INVALID;
  const std::string head = "Bei der Funktion " + gen_i5(f->ID);
  const auto bad = [&](const char* key) {
    return check_failed(head + "ist der Parameter " + gen_quoted(key) + " unzulaessig!");
  };
  const auto bad_percent = [&](const char* key) {
    return check_failed(head + "muss fuer den Parameter " + gen_quoted(key) + " der Wert zwischen 1 und 99 liegen!");
  };
  const auto in_tables = [&](int32_t id) { return id >= 1 && id <= n_tables; };
  switch (f->Berechnungsart) {
    case 0:
      if (!in_tables(f->ObjID)) return bad("ObjID");
      break;
    case 1:
    case 2:
      if (f->MittelProz < 1.0f || f->MittelProz > 99.0f) return bad_percent("MittelProz");
      if (f->StdAbwProz < 1.0f || f->StdAbwProz > 99.0f) return bad_percent("StdAbwProz");
      if (!in_tables(f->ObjID_oben)) return bad("ObjID_oben");
      if (!in_tables(f->ObjID_unten)) return bad("ObjID_unten");
      break;
    default:
      return bad("Berechnungsart");
  }
  int32_t rc = GEN_RC_OK;
  for (int32_t obj : {f->ObjID, f->ObjID_oben, f->ObjID_unten}) {
    if (obj <= 0) continue;
    const int32_t t = FKTOBJ_CHECK(fkt, obj);
    if (t < 0) rc = t;
  }
  return rc;
}

int32_t FKTOBJ_CHECK(int32_t fkt, int32_t obj) {
  const GenContainer<FktObjRecord>& c = generator_state().FKTOBJCONT;
  const FktObjRecord* t = nullptr;
  for (int32_t i = 1; i <= c.count() && !t; ++i) {
    const FktObjRecord* o = c.GET(i);
    if (o && o->FktNr == fkt && o->ObjNr == obj) t = o;
  }
  if (!t) return 0;
  const std::string head = "Bei der Funktion " + gen_i5(fkt) + " und dem Objekt " + gen_i5(t->ObjNr);
  if (t->NStz <= 1) return check_failed(head + gen_text(" muss die Anzahl der Stützstellen > 1 sein!"));
  for (int32_t i = 1; i < t->NStz; ++i)
    if (t->R8X[static_cast<size_t>(i - 1)] >= t->R8X[static_cast<size_t>(i)])
      return check_failed(head + " ist der X-Werte-Bereich nicht aufsteigend!");
  for (int32_t i = 1; i < t->NStz; ++i)
    if (t->R4Y[static_cast<size_t>(i - 1)] >= t->R4Y[static_cast<size_t>(i)])
      return check_failed(head + " ist der Y-Werte-Bereich nicht aufsteigend!");
  return GEN_RC_OK;
}

int32_t WEL_CHECK(int32_t wave, int32_t u) {
  WelRecord* w = WEL_GET(wave);
  if (!w) return GEN_RC_INVALID;
  if (!w->Aktiv) return GEN_RC_OK;
  const std::string head = "Bei der Welle " + gen_i5(w->ID);
  const std::string no_file = head + " kann die Ausgabedatei nicht geöffnet werden!";
  if (w->OutputFile.empty()) return check_failed(gen_text(no_file), GEN_RC_CANNOT_OPEN);
  if (w->OutputUnit <= 0)
    return check_failed(head + " ist zur Ausgabedatei kein Filehandle zugeordnet!", GEN_RC_CANNOT_OPEN);
  // Opened for writing (created when missing, an existing file kept) and
  // closed again at once.
  const int32_t unit = gen_channel_unit(w->OutputUnit);
  if (FILE_OPEN_TEXT(unit, gen_path(w->OutputFile.view()), 2) != 1)
    return check_failed(gen_text(no_file), GEN_RC_CANNOT_OPEN);
  FILE_CLOSE(unit);
  const auto positive = [&](const char* key) {
    return check_failed(head + " muss der Parameter " + gen_quoted(key) + " > 0 sein!");
  };
  const auto above = [&](const char* key) {
    return check_failed(head + " muss der Parameter " + gen_quoted(key) + " <= " + gen_i5(u) + " sein!");
  };
  const auto within = [&](int16_t v, int32_t lo) { return v >= lo && v <= u; };
  if (w->HQ_Rang <= 0) return positive("HQ_Rang");
  if (w->HQ_Rang > u) return above("HQ_Rang");
  if (!within(w->tA_Rang, 1)) return above("tA_Rang");
  if (!within(w->man_Rang, 1)) return above("man_Rang");
  if (!within(w->mab1_Rang, 0)) return above("mab1_Rang");
  // No wave shape belongs to type 2.
  if (w->WellenTyp < 0 || w->WellenTyp > 3 || w->WellenTyp == 2)
    return check_failed(head + " muss der Parameter \"WellenTyp\" entweder 0 (Dyck) oder 1 (Extended) sein");
  if (w->QMax1_m3s <= 0.0f) return positive("QMax1_m3s");
  if (w->QMax2_m3s > 0.0f) {
    w->NScheitel = 2;
    if (!within(w->mab2_Rang, 1)) return above("mab2_Rang");
    if (w->QGrz_m3s <= 0.0f) return positive("QGrz_m3s");
  }
  if (w->RETb_Rang > 0 && w->RETb_Rang > u) return above("RETb_Rang");
  if (w->QsDauer_Rang > 0 && w->QsDauer_Rang > u) return above("QsDauer_Rang");
  if (w->QsVersatz_Rang > 0 && w->QsVersatz_Rang > u) return above("QsVersatz_Rang");
  if (w->Qbas_Rang <= 0 && w->QBasis_m3s <= 0.0f) return positive("QBasis_m3s");
  if (w->Qbas_Rang > u) return above("Qbas_Rang");
  switch (w->WellenTyp) {
    case 0: w->WellenForm = 1; break;
    case 1: w->WellenForm = w->RETb_Rang > 0 ? 5 : 4; break;
    default: w->WellenForm = w->RETb_Rang > 0 ? 6 : 5; break;
  }
  return GEN_RC_OK;
}

}  // namespace qx::generator
