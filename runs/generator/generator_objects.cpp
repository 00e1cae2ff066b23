// The readers of the generator's objects in its settings file: regressions
// and their pieces, functions and their support-point tables, parameter-file
// readers and their headers, parameters, flood waves, monthly and yearly
// discharge objects with their parameter files.
#include <string>
#include <utility>

#include "core/file_units.h"
#include "core/text_items.h"
#include "core/unit_table.h"
#include "runs/generator/generator.h"
#include "runs/generator/generator_ini_keys.h"

namespace qx::generator {

namespace {

// The frame of an object reader: the settings file opened when it is not
// (an open failure: -101 after the plain file name and `tail`), then the
// body.
template <class Body>
int32_t with_object_file(int32_t channel, std::string_view file, bool is_open, std::string_view tail, Body body) {
  SettingsFile f(channel, file, is_open, tail, false);
  if (f.failed()) return GEN_RC_CANNOT_OPEN;
  return body(f.unit());
}

std::string cannot_read_tail() { return std::string(GEN_CANNOT_READ); }

// Reads the keys of one section in turn; the first that fails writes its
// key message and makes the result -125.
class KeyRun {
 public:
  KeyRun(int32_t unit, std::string section) : section_(std::move(section)), keys_{unit, section_} {}
  KeyRun(const KeyRun&) = delete;
  KeyRun& operator=(const KeyRun&) = delete;
  bool ok() const { return ok_; }
  int32_t result() const { return ok_ ? GEN_RC_OK : GEN_RC_BAD_KEY; }

  KeyRun& text(std::string_view key, TextOut out, bool required = true) {
    return step(key, [&] { return keys_.text(key, "", out, required); });
  }
  KeyRun& integer(std::string_view key, int32_t def, int32_t& out) {
    return step(key, [&] { return keys_.integer(key, def, out); });
  }
  KeyRun& int16(std::string_view key, int32_t def, int16_t& out) {
    return step(key, [&] { return keys_.int16(key, def, out); });
  }
  template <class T>
  KeyRun& real(std::string_view key, float def, T& out) {
    return step(key, [&] { return keys_.real(key, def, out); });
  }
  KeyRun& logical(std::string_view key, bool def, bool& out) {
    return step(key, [&] { return keys_.logical(key, def, out); });
  }

 private:
  template <class Read>
  KeyRun& step(std::string_view key, Read read) {
    if (ok_ && !read()) {
      gen_key_unreadable(keys_.section, key);
      ok_ = false;
    }
    return *this;
  }
  std::string section_;
  SectionKeys keys_;
  bool ok_ = true;
};

// A file of the settings opened on a generator channel; 1 or -101.
int32_t open_settings_file(int32_t channel, std::string_view name, int32_t mode, int32_t access = 1) {
  if (is_blank_text(name)) return GEN_RC_CANNOT_OPEN;
  return FILE_OPEN_UNIT(gen_channel_unit(channel), gen_path(name), mode, access, 2) == 1 ? GEN_RC_OK
                                                                                        : GEN_RC_CANNOT_OPEN;
}

// "QMON 1_ 3": the word, the object and the month in 2 columns each.
std::string qmon_label(std::string_view word, int32_t n, int32_t m) {
  std::string s(word);
  put_I(s, n, 2);
  s += "_";
  put_I(s, m, 2);
  return s;
}

// The further values of a parameter filled from a discharge object's file.
void discharge_parameter(ParRecord& p, std::string_view label) {
  p.Berechnungsart = 1;
  p.VerteilungID = 3;
  p.Rang = gen_int16(p.ID);
  p.Dezimalstellen = 3;
  p.MinGrenzwert = -1.0e15;
  p.MaxGrenzwert = 1.0e15;
  p.Multiplikator = 1.0;
  p.Name = label;
  p.FormelName = label;
}

// The output files of a discharge object: each opened on its channel
// (created when absent, kept when present) and closed again.
bool check_output_file(int32_t channel, std::string_view name) {
  if (open_settings_file(channel, name, 2) != GEN_RC_OK) return false;
  FILE_CLOSE(gen_channel_unit(channel));
  return true;
}

}  // namespace

// --- Regressions -----------------------------------------------------------------

int32_t REG_READ(int32_t k, int32_t channel, std::string_view file, bool is_open) {
  RegRecord* r = REG_GET(k);
  if (!r) return GEN_RC_INVALID;
  return with_object_file(channel, file, is_open, cannot_read_tail(), [&](int32_t unit) {
    const std::string section = gen_section("REGRESSION", k);
    int32_t nobj = 0;
    KeyRun keys(unit, section);
    keys.text("Name", r->Name).integer("NOBJ", 0, nobj);
    if (!keys.ok()) return keys.result();
    // More pieces than the container holds would each log a failed creation.
    if (nobj > generator_state().REGOBJCONT.capacity()) {
      gen_key_unreadable(section, "NOBJ");
      r->NOBJ = 0;
      return GEN_RC_BAD_KEY;
    }
    r->NOBJ = nobj;
    int32_t rc = GEN_RC_OK;
    for (int32_t j = 1; j <= nobj; ++j) {
      const int32_t slot = REGOBJ_CREATE(k, j);
      if (slot < 1) continue;
      const int32_t piece = REGOBJ_READ(slot, j, channel, file, true);
      if (piece < 0) rc = piece;
    }
    return rc;
  });
}

int32_t REGOBJ_READ(int32_t slot, int32_t position, int32_t channel, std::string_view file, bool is_open) {
  RegObjRecord* o = REGOBJ_GET(slot);
  if (!o) return GEN_RC_INVALID;
  return with_object_file(channel, file, is_open, cannot_read_tail(), [&](int32_t unit) {
    const std::string section = gen_section("REGRESSION", o->RegNr, position);
    const float m = MISSING_VALUE;
    return KeyRun(unit, section)
        .int16("Residuen_VertlgID", 0, o->Residuen_VertlgID)
        .real("XWert_von", m, o->XWert_von)
        .real("XWert_bis", m, o->XWert_bis)
        .real("Regression_Steigung", m, o->Regression_Steigung)
        .real("Regression_Achsenabschnitt", m, o->Regression_Achsenabschnitt)
        .real("Residuen_Mittel", m, o->Residuen_Mittel)
        .real("Residuen_StdAbw", m, o->Residuen_StdAbw)
        .real("Residuen_Schiefe", m, o->Residuen_Schiefe)
        .result();
  });
}

// --- Functions -------------------------------------------------------------------

int32_t FKT_READ(int32_t k, int32_t channel, std::string_view file, bool is_open) {
  FktRecord* f = FKT_GET(k);
  if (!f) return GEN_RC_INVALID;
  return with_object_file(channel, file, is_open, cannot_read_tail(), [&](int32_t unit) {
    KeyRun keys(unit, gen_section("FUNKTION", k));
    keys.text("Name", f->Name)
        .int16("Berechnungsart", 0, f->Berechnungsart)
        .integer("ObjID", 0, f->ObjID)
        .integer("ObjID_oben", 0, f->ObjID_oben)
        .integer("ObjID_unten", 0, f->ObjID_unten)
        .real("MittelProz", 50.0f, f->MittelProz)
        .real("StdAbwProz", 25.0f, f->StdAbwProz);
    if (!keys.ok()) return keys.result();
    int32_t rc = GEN_RC_OK;
    for (int32_t obj : {f->ObjID, f->ObjID_unten, f->ObjID_oben}) {
      if (obj <= 0) continue;
      const int32_t slot = FKTOBJ_CREATE(k, obj);
      if (slot < 1) continue;
      const int32_t table = FKTOBJ_READ(slot, channel, file, true);
      if (table < 0) rc = table;
    }
    return rc;
  });
}

int32_t FKTOBJ_READ(int32_t slot, int32_t channel, std::string_view file, bool is_open) {
  FktObjRecord* t = FKTOBJ_GET(slot);
  if (!t) return GEN_RC_INVALID;
  return with_object_file(channel, file, is_open, cannot_read_tail(), [&](int32_t unit) {
    const std::string section = gen_section("FUNKTION", t->FktNr, t->ObjNr);
    int32_t n = 0;
    KeyRun keys(unit, section);
    keys.text("Name", t->Name).integer("NStz", 0, n);
    if (!keys.ok()) return keys.result();
    // A refused or negative count reads nothing and leaves no count behind.
    if (n > FKTOBJ_MAX_POINTS) {
      gen_error(section + ": " + " Zu viele X-Y Nodes (" + gen_i5(n) + "). Maximale Anzahl is : " +
                gen_i5(FKTOBJ_MAX_POINTS));
      t->NStz = 0;
      return GEN_RC_BAD_KEY;
    }
    t->NStz = n < 0 ? 0 : n;
    // The look-up left the unit behind the NStz line: the points follow.
    std::string line;
    for (int32_t i = 0; i < t->NStz; ++i) {
      double x = 0.0;
      float y = 0.0f;
      if (!unit_read_line(unit, line) || !gen_read_line_values(line, x, y)) {
        gen_error(section + " " + gen_i5(t->NStz) + gen_text(" X-Y Werte können nicht gelesen werden!"));
        return GEN_RC_BAD_KEY;
      }
      t->R8X[static_cast<size_t>(i)] = x;
      t->R4Y[static_cast<size_t>(i)] = y;
    }
    return GEN_RC_OK;
  });
}

// --- Parameter-file readers ----------------------------------------------------

int32_t PAF_READ(int32_t k, int32_t channel, std::string_view file, bool is_open) {
  PafRecord* p = PAF_GET(k);
  if (!p) return GEN_RC_INVALID;
  return with_object_file(channel, file, is_open, cannot_read_tail(), [&](int32_t unit) {
    KeyRun keys(unit, gen_section("PAFREADER", k));
    keys.text("PafFile", p->PafFile);
    if (!keys.ok()) return keys.result();  // the reader stays inactive
    return keys.logical("Aktiv", true, p->Aktiv).result();
  });
}

int32_t PAF_READ_HEADER(int32_t j) {
  PafRecord* p = PAF_GET(j);
  if (!p) return GEN_RC_INVALID;
  if (!p->Aktiv) return GEN_RC_OK;
  const std::string name(p->PafFile.view());
  const int32_t unit = gen_channel_unit(p->ReaderChannel);
  // The file must exist: it is only read.
  if (open_settings_file(p->ReaderChannel, name, 1) != GEN_RC_OK) {
    gen_error(name + gen_text(GEN_CANNOT_OPEN_UTF8));
    p->header_status = GEN_RC_CANNOT_OPEN;
    return GEN_RC_CANNOT_OPEN;
  }
  std::string line;
  for (;;) {
    if (!unit_read_line(unit, line)) {
      gen_error("Dateiende erreicht bevor Header *SCE1ZU in Datei " + name + " gefunden wurde!");
      FILE_CLOSE(unit);
      p->header_status = GEN_RC_END_OF_FILE;
      return GEN_RC_END_OF_FILE;
    }
    if (line.size() > 512) line.resize(512);
    if (line.compare(0, 7, "*SCE1ZU") == 0) break;
  }
  // The names behind the marker, left-adjusted, split at runs of blanks;
  // a tenth name ends the splitting.
  p->NColumns = 0;
  std::string_view names = std::string_view(line).substr(7);
  names.remove_prefix(std::min(names.find_first_not_of(' '), names.size()));
  bool at_end = names.empty();
  for (int32_t n = 1; !at_end; ++n) {
    const Text512 item = STR_ITEM(names, " ", n, &at_end);
    if (item.empty()) continue;
    if (n >= 10) break;
    p->PTRPARA[static_cast<size_t>(p->NColumns)].ColumnName = item.view();
    ++p->NColumns;
  }
  p->is_open = true;
  p->header_status = GEN_RC_OK;
  return GEN_RC_OK;
}

// --- Parameters --------------------------------------------------------------------

int32_t PAR_READ(int32_t n, int32_t channel, std::string_view file, bool is_open) {
  ParRecord* p = PAR_GET(n);
  if (!p) return GEN_RC_INVALID;
  return with_object_file(channel, file, is_open, gen_text(GEN_CANNOT_OPEN_UTF8), [&](int32_t unit) {
    KeyRun keys(unit, gen_section("PARAMETER", n));
    keys.text("Name", p->Name)
        .text("FormelName", p->FormelName)
        .int16("Berechnungsart", 0, p->Berechnungsart)
        .int16("Rang", 0, p->Rang)
        .int16("Dezimalstellen", 0, p->Dezimalstellen)
        .real("Multiplikator", 1.0f, p->Multiplikator)
        .real("MinGrenzwert", 0.0f, p->MinGrenzwert)
        .real("MaxGrenzwert", 0.0f, p->MaxGrenzwert);
    if (!keys.ok()) return keys.result();
    const float m = MISSING_VALUE;
    switch (p->Berechnungsart) {
      case 1: {
        if (!keys.int16("VerteilungID", 0, p->VerteilungID).ok()) return keys.result();
        const int16_t v = p->VerteilungID;
        if (v < 1 || (v > 13 && v != 99)) {
          gen_error("VerteilungID nicht bekannt!");
          return GEN_RC_CANNOT_OPEN;
        }
        if (v == 13 || v == 99) break;
        switch ((v - 1) % 4) {
          case 0: keys.real("Mittel", m, p->Mittel).real("StdAbw", m, p->StdAbw); break;
          case 1: keys.real("XGU", m, p->XGU).real("XBGU", m, p->XBGU); break;
          case 2:
            keys.real("Mittel", m, p->Mittel)
                .real("StdAbw", m, p->StdAbw)
                .real("Schiefe", m, p->Schiefe)
                .real("GrenzWert", m, p->GrenzWert);
            break;
          default:
            keys.real("XMIN", m, p->XMIN)
                .real("XGAMMA", m, p->XGAMMA)
                .real("XUA", m, p->XUA)
                .real("XBETA", m, p->XBETA)
                .real("XALPHA", m, p->XALPHA);
        }
        break;
      }
      case 2: keys.int16("MasterRang", 0, p->MasterRang).integer("RegressionID", 0, p->RegressionID); break;
      case 3: keys.int16("MasterRang", 0, p->MasterRang).integer("FunktionID", 0, p->FunktionID); break;
      case 4: keys.text("ParaName", p->ParaName).integer("PafReaderID", 0, p->PafReaderID); break;
      default:
        gen_error("Berechnungsart nicht bekannt!");
        return GEN_RC_BAD_KEY;
    }
    return keys.result();
  });
}

// --- Flood waves ---------------------------------------------------------------------

int32_t WEL_READ(int32_t n, int32_t channel, std::string_view file, bool is_open) {
  WelRecord* w = WEL_GET(n);
  if (!w) return GEN_RC_INVALID;
  return with_object_file(channel, file, is_open, cannot_read_tail(), [&](int32_t unit) {
    const float m = MISSING_VALUE;
    return KeyRun(unit, gen_section("WELLE", n))
        .text("OutputFile", w->OutputFile)
        .text("Name", w->Name)
        .logical("Aktiv", true, w->Aktiv)
        .int16("WellenTyp", 0, w->WellenTyp)
        .real("QMax1_m3s", m, w->QMax1_m3s)
        .real("QMax2_m3s", m, w->QMax2_m3s)
        .real("QGrz_m3s", m, w->QGrz_m3s)
        .real("QBasis_m3s", m, w->QBasis_m3s)
        .int16("HQ_Rang", 0, w->HQ_Rang)
        .int16("tA_Rang", 0, w->tA_Rang)
        .int16("man_Rang", 0, w->man_Rang)
        .int16("mab1_Rang", 0, w->mab1_Rang)
        .int16("mab2_Rang", 0, w->mab2_Rang)
        .int16("RETb_Rang", 0, w->RETb_Rang)
        .int16("Qbas_Rang", 0, w->Qbas_Rang)
        .int16("QsDauer_Rang", 0, w->QsDauer_Rang)
        .int16("QsVersatz_Rang", 0, w->QsVersatz_Rang)
        .result();
  });
}

// --- Discharge objects ----------------------------------------------------------------

int32_t QMON_READ(int32_t n, int32_t channel, std::string_view file, bool is_open, int32_t base) {
  QmonRecord* q = QMON_GET(n);
  if (!q) return GEN_RC_INVALID;
  return with_object_file(channel, file, is_open, cannot_read_tail(), [&](int32_t unit) {
    KeyRun keys(unit, gen_section("QMONAT", n));
    keys.text("InputFile", q->InputFile).text("InputBinFile", q->InputBinFile);
    if (!keys.ok()) return keys.result();
    // Three channels of its own per object.
    q->Unit = base + 3 * n - 2;
    q->UnitBin = base + 3 * n - 1;
    q->UnitStatFile = base + 3 * n;
    const float m = MISSING_VALUE;
    keys.logical("IsLog", false, q->IsLog)
        .real("QMin", m, q->QMin)
        .text("OutputFile", q->OutputFile)
        .text("OutputStatFile", q->OutputStatFile)
        .int16("Interpretation", 0, q->Interpretation)
        .real("Q(t-1)", m, q->R4QT[1])
        .real("Q(t-2)", m, q->R4QT[2])
        .real("Q(t-3)", m, q->R4QT[3]);
    if (!keys.ok()) return keys.result();
    const auto cannot_open = [&](std::string_view name) {
      gen_error("Bei Monat " + gen_i5(n) + " kann die Datei " + gen_quoted(name) + gen_text(" nicht geöffnet werden!"));
      return GEN_RC_CANNOT_OPEN;
    };
    if (!check_output_file(q->Unit, q->OutputFile.view())) return cannot_open(q->OutputFile.view());
    if (!check_output_file(q->UnitStatFile, q->OutputStatFile.view())) return cannot_open(q->OutputStatFile.view());
    if (open_settings_file(q->UnitBin, q->InputBinFile.view(), 1, 3) != GEN_RC_OK)
      return cannot_open(q->InputBinFile.view());
    FILE_CLOSE(gen_channel_unit(q->UnitBin));
    if (open_settings_file(q->Unit, q->InputFile.view(), 1) != GEN_RC_OK) return cannot_open(q->InputFile.view());
    const int32_t in = gen_channel_unit(q->Unit);
    int32_t lines = 0;
    std::string line;
    while (unit_read_line(in, line)) {
      int32_t month = 0, markov = 0;
      float mean = 0, sd = 0, skew = 0, r0 = 0, r1 = 0, r2 = 0, r3 = 0, a1 = 0, a2 = 0, a3 = 0;
      if (!gen_read_line_values(line, month, mean, sd, skew, r0, r1, r2, r3, a1, a2, a3, markov)) continue;
      // A month outside the year would reach another object's parameters.
      if (month < 1 || month > 12) continue;
      ++lines;
      ParRecord* p = PAR_GET(12 * (n - 1) + month);
      if (!p) continue;
      p->Mittel = mean;
      p->StdAbw = sd;
      p->Schiefe = skew;
      p->R8AUTOKORREL = {r0, r1, r2, r3};
      p->R8ANTEIL[1] = a1;
      p->R8ANTEIL[2] = a2;
      p->R8ANTEIL[3] = a3;
      p->NMarkov = markov;
      discharge_parameter(*p, qmon_label("QMON", n, month));
    }
    FILE_CLOSE(in);
    if (lines != 12) {
      gen_error("In " + std::string(q->InputFile.view()) +
                gen_text(" konnten keine Parameter für 12 Monate gelesen werden!"));
      return GEN_RC_INVALID;
    }
    return GEN_RC_OK;
  });
}

int32_t QJAHR_READ(int32_t n, int32_t channel, std::string_view file, bool is_open, int32_t base) {
  QmonRecord* q = QMON_GET(n);
  if (!q) return GEN_RC_INVALID;
  return with_object_file(channel, file, is_open, cannot_read_tail(), [&](int32_t unit) {
    q->Unit = base + 3 * n - 2;
    q->UnitBin = base + 3 * n - 1;
    q->UnitStatFile = base + 3 * n;
    const float m = MISSING_VALUE;
    KeyRun keys(unit, gen_section("QJAHR", n));
    keys.text("InputFile", q->InputFile)
        .logical("IsLog", false, q->IsLog)
        .real("QMin", m, q->QMin)
        .text("OutputFile", q->OutputFile)
        .text("OutputStatFile", q->OutputStatFile);
    if (!keys.ok()) return keys.result();
    const std::string head = "Bei QJahr " + gen_i5(n);
    const std::string tail = gen_text(" nicht geöffnet werden!");
    if (!check_output_file(q->Unit, q->OutputFile.view())) {
      gen_error(head + " kann die Datei " + gen_quoted(q->OutputFile.view()) + tail);
      return GEN_RC_CANNOT_OPEN;
    }
    if (!check_output_file(q->UnitStatFile, q->OutputStatFile.view())) {
      gen_error(head + " kann die Datei " + gen_quoted(q->OutputStatFile.view()) + tail);
      return GEN_RC_CANNOT_OPEN;
    }
    if (open_settings_file(q->Unit, q->InputFile.view(), 1) != GEN_RC_OK) {
      gen_error(head + " kkann die Datei \"!" + std::string(q->InputFile.view()) + "\"" + tail);
      return GEN_RC_CANNOT_OPEN;
    }
    const int32_t in = gen_channel_unit(q->Unit);
    std::string line;
    bool found = false;
    while (!found && unit_read_line(in, line)) {
      int32_t k = 0;
      float mean = 0, sd = 0, skew = 0, r0 = 0, r1 = 0, r2 = 0, r3 = 0;
      if (!gen_read_line_values(line, k, mean, sd, skew, r0, r1, r2, r3)) continue;
      found = true;
      if (ParRecord* p = PAR_GET(n)) {
        p->Mittel = mean;
        p->StdAbw = sd;
        p->Schiefe = skew;
        p->R8AUTOKORREL = {r0, r1, r2, r3};
        discharge_parameter(*p, qmon_label("QJAHR", n, k));
      }
    }
    FILE_CLOSE(in);
    if (!found) {
      gen_error("In " + std::string(q->InputFile.view()) +
                gen_text(" konnten keine Parameter für 1 Jahr gelesen werden!"));
      return GEN_RC_INVALID;
    }
    return GEN_RC_OK;
  });
}

}  // namespace qx::generator
