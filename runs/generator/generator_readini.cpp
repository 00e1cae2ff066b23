// The settings file as a whole: the objects of an earlier generation
// released, the settings read, then every object the settings announce,
// created and read kind by kind in a fixed order.
#include <string>

#include "core/file_units.h"
#include "runs/generator/generator.h"
#include "runs/generator/generator_ini_keys.h"

namespace qx::generator {

namespace {

// Reports the messages in order and hands rc back unchanged, so a failing step can log and leave
// in one return statement.
int32_t readini_failed(std::initializer_list<const char*> messages, int32_t rc) {
  for (const char* m : messages) gen_error(m);
  return rc;
}

// Creates objects 1..n of a kind; each must get the next number. Returns
// false at the first that does not (the caller reports it).
template <class Create, class Read>
bool create_all(int32_t n, Create create, Read read) {
  // A count of zero or less creates nothing and counts as success, so callers need no test for
  // empty kinds.
  for (int32_t k = 1; k <= n; ++k) {
    // The number has to match because read(k) addresses the object by it. If an object of the kind
    // were still left over and create() gave 4 where k is 1, the section of object 1 would be read
    // into the wrong object.
    if (create() != k) return false;
    // Whatever the read returns is dropped here. A caller that cares about failed reads keeps the
    // code in a variable its lambda captures.
    read(k);
  }
  return true;
}

// Each kind follows the same steps: make room for the announced count, then create and read the
// objects one by one. The first failed allocation or creation ends the whole read, and what was
// created before it stays until the next release. Regressions, functions and parameter-file
// readers come before the parameters, which hold their numbers in RegressionID, FunktionID and
// PafReaderID.
int32_t read_objects(GenRecord& g, int32_t channel, std::string_view file) {
  GeneratorState& s = generator_state();
  const auto ignore = [](int32_t) {};
  if (g.NRegression >= 1) {
    if (REG_INI(g.NRegression) != GEN_RC_OK)
      return readini_failed({"Fehler beim Allokieren der Regressionen!"}, GEN_RC_ALLOC);
    if (REGOBJ_INI(g.NRegressionObj) < 0)
      return readini_failed({"Fehler beim Allokieren der Regressionen!"}, GEN_RC_ALLOC);
    gen_progress("Regressionen allokiert ...");
    if (!create_all(g.NRegression, REG_CREATE, [&](int32_t k) { REG_READ(k, channel, file, true); }))
      return readini_failed({"Fehler beim Erzeugen der Regressions-Objekte!"}, GEN_RC_INVALID);
    gen_progress("Regressionen erzeugt und gelesen ...");
  }
  // Functions belong to mode 1 alone. Unlike the regressions above, they are allocated even when
  // their count is zero.
  if (g.Mode == 1) {
    if (FKT_INI(g.NFunktion) != GEN_RC_OK)
      return readini_failed({"Fehler beim Allokieren der Funktionen!"}, GEN_RC_ALLOC);
    if (FKTOBJ_INI(g.NFunktionObj) < 0)
      return readini_failed({"Fehler beim Allokieren der Funktionen!"}, GEN_RC_ALLOC);
    if (!create_all(g.NFunktion, FKT_CREATE, [&](int32_t k) { FKT_READ(k, channel, file, true); }))
      return readini_failed({"Fehler beim Erzeugen der Funktions-Objekte!"}, GEN_RC_INVALID);
    gen_progress("Funktionen erzeugt und gelesen ...");
  }
  if (g.NPafReader >= 1) {
    if (PAF_INI(g.NPafReader) < 1) return readini_failed({"Fehler beim Allokieren der PafReader!"}, GEN_RC_ALLOC);
    gen_progress("PafReader allokiert ...");
    // create_all calls create without arguments, so the lambda supplies the readers' base from the
    // shared state.
    if (!create_all(g.NPafReader, [&] { return PAF_CREATE(s.paf_base); },
                    [&](int32_t k) { PAF_READ(k, channel, file, true); }))
      return readini_failed({"Fehler beim Erzeugen der PafReader-Objekte!"}, GEN_RC_INVALID);
    gen_progress("PafReader erzeugt und gelesen ...");
  }
  // Twelve parameters per monthly object: NQMonat 3 gives 36, and a negative count gives 0. The
  // comparison divides the limit instead of multiplying the count, so the product cannot overflow.
  // Every count that is too large becomes GEN_CONTAINER_MAX + 1. Mode 1 keeps the NParameter read
  // from its section.
  if (g.Mode == 2 || g.Mode == 4 || g.Mode == 5 || g.Mode == 6) {
    g.NParameter = g.NQMonat > GEN_CONTAINER_MAX / 12 ? GEN_CONTAINER_MAX + 1 : 12 * std::max(g.NQMonat, 0);
  } else if (g.Mode == 3) {
    g.NParameter = g.NQJahr;
  }
  if (PAR_INI(g.NParameter) != GEN_RC_OK) return readini_failed({"Fehler beim Allokieren der Parameter!"}, GEN_RC_ALLOC);
  gen_progress("Parameter allokiert ...");
  const char* create_failed = "Fehler beim Erzeugen der Parameter-Objekte!";
  switch (g.Mode) {
    case 1: {
      int32_t rc = GEN_RC_OK;
      // A parameter that fails to read does not stop the loop, so the others are still read. The
      // last negative code is kept and returned once all exist, before any wave is allocated.
      if (!create_all(g.NParameter, PAR_CREATE, [&](int32_t k) {
            const int32_t r = PAR_READ(k, channel, file, true);
            if (r < 0) rc = r;
          }))
        return readini_failed({create_failed}, GEN_RC_INVALID);
      if (rc < 0) return rc;
      gen_progress("Parameter erzeugt und gelesen ...");
      // Wave channels above the readers' base would meet the readers'.
      if (g.NWellen > GEN_WAVES_MAX) {
        gen_error("Anzahl an Wellen zu hoch! Maximal erlaubt sind: " + gen_i5(GEN_WAVES_MAX));
        return GEN_RC_INVALID;
      }
      // A result of zero or less goes to the caller as it is, with no message added here.
      const int32_t w = WEL_INI(g.NWellen);
      if (w <= 0) return w;
      gen_progress("Wellen allokiert ...");
      if (!create_all(g.NWellen, [&] { return WEL_CREATE(s.wave_base); },
                      [&](int32_t k) { WEL_READ(k, channel, file, true); }))
        return readini_failed({create_failed}, GEN_RC_INVALID);
      gen_progress("Wellen erzeugt und gelesen ...");
      return GEN_RC_OK;
    }
    case 2:
    case 4:
    case 5:
    case 6: {
      if (QMON_INI(g.NQMonat) <= 0) return readini_failed({"Fehler beim Allokieren der Monatsobjekte!"}, GEN_RC_ALLOC);
      gen_progress("QMON allokiert ...");
      // In these modes the parameters are only created, with ignore as the read step. They have to
      // exist before QMON_READ runs below, as it supplies their monthly values.
      if (!create_all(g.NParameter, PAR_CREATE, ignore)) return readini_failed({create_failed}, GEN_RC_INVALID);
      gen_progress("Parameter erzeugt ...");
      // A discharge object without its twelve months would run on the
      // parameters' creation values: the last failure is the result.
      int32_t rc = GEN_RC_OK;
      if (!create_all(g.NQMonat, QMON_CREATE, [&](int32_t k) {
            const int32_t r = QMON_READ(k, channel, file, true, GEN_QMON_BASE_CHANNEL);
            if (r < 0) rc = r;
          }))
        return readini_failed({create_failed}, GEN_RC_INVALID);
      gen_progress("QMON erzeugt und gelesen ...");
      return rc;
    }
    case 3: {
      // One parameter and one object per year here, so NParameter equals NQJahr. As with the
      // waves, a result of zero or less is passed on without a message.
      const int32_t q = QMON_INI(g.NQJahr);
      if (q <= 0) return q;
      if (!create_all(g.NParameter, PAR_CREATE, ignore)) return readini_failed({create_failed}, GEN_RC_INVALID);
      int32_t rc = GEN_RC_OK;
      if (!create_all(g.NQJahr, QMON_CREATE, [&](int32_t k) {
            const int32_t r = QJAHR_READ(k, channel, file, true, GEN_QMON_BASE_CHANNEL);
            if (r < 0) rc = r;
          }))
        return readini_failed({create_failed}, GEN_RC_INVALID);
      return rc;
    }
    default:
      // For any other mode the parameters have been allocated but none is created, and the read
      // still succeeds.
      return GEN_RC_OK;
  }
}

}  // namespace

// Returns GEN_RC_OK or a negative code. The file is opened once here, and the readers below get
// true for is_open so that they use the open channel; f therefore has to live until read_objects
// has returned.
int32_t STOCHGEN_READINI(int32_t gen, int32_t channel, std::string_view file) {
  GenRecord* g = GEN_GET(gen);
  if (!g) return readini_failed({"GEN-Objekt unzulaessig!"}, GEN_RC_INVALID);
  GeneratorState& s = generator_state();
  // The release comes before the file is opened, so a file that cannot be opened also leaves the
  // earlier objects gone. The generator record itself stays, which keeps g usable below.
  PAR_RELEASE();
  GEN_REG_FREE();
  GEN_FKT_FREE();
  GEN_WEL_FREE();
  GEN_QMON_FREE();
  s.M_SNGL_ALLOC.clear();
  // clear() keeps the capacity; shrink_to_fit() asks for the memory back as well. The settings
  // fill the array again when NValues is at least 1.
  s.M_SNGL_ALLOC.shrink_to_fit();
  s.sngl_allocated = false;
  const std::string name(trim_right_blanks(file));
  gen_progress("Ini-Datei \"" + name + gen_text("\" öffnen  ..."));
  SettingsFile f(channel, name, false, gen_text(GEN_CANNOT_OPEN_UTF8));
  if (f.failed()) return GEN_RC_CANNOT_OPEN;
  gen_progress("Ini-Datei \"" + name + gen_text("\" geöffnet  ..."));
  // The specific code of the settings reader is replaced by GEN_RC_INVALID for the caller.
  if (GEN_READ_SETTINGS(gen, channel, name, true) < 1)
    return readini_failed({"Fehler beim Lesen der Settings!"}, GEN_RC_INVALID);
  gen_progress("Settings gelesen ...");
  return read_objects(*g, channel, name);
}

}  // namespace qx::generator
