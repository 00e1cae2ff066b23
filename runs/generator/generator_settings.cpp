// The generator's settings: [SETTINGS] of the settings file, the generator
// section it names, and the setters of the simulation environment.
#include <new>
#include <string>

#include "core/file_units.h"
#include "core/settings_file.h"
#include "runs/generator/generator.h"
#include "runs/generator/generator_ini_keys.h"

namespace qx::generator {

namespace {

void section_unreadable(std::string_view section) { gen_error(gen_quoted(section) + std::string(GEN_CANNOT_READ)); }

// n must be at least 1, which the caller checks; a negative count would turn into a huge size_t.
// Counts above GEN_VALUES_MAX are refused before any memory is requested, with the same message
// and code as a failed allocation.
int32_t allocate_work_arrays(int32_t n) {
  GeneratorState& s = generator_state();
  bool ok = n <= GEN_VALUES_MAX;
  if (ok) {
    try {
      // A true answer takes the same path as a real shortage of memory, at either of the two
      // arrays.
      if (gen_allocation_fails()) throw std::bad_alloc();
      s.M_SNGL_ALLOC.assign(static_cast<size_t>(n), 0.0f);
      // Each flag is set right after its own array. If the second allocation fails, the first
      // array stays allocated and flagged.
      s.sngl_allocated = true;
      if (gen_allocation_fails()) throw std::bad_alloc();
      s.M_DBLE_ALLOC.assign(static_cast<size_t>(n), 0.0);
      s.dble_allocated = true;
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (ok) return GEN_RC_OK;
  gen_error(gen_text("\"NValues\" Werte können nicht allokiert werden!"));
  return GEN_RC_ALLOC;
}

// [SETTINGS] gives only the name of the generator section and the mode; the mode then decides
// which reader takes that section. Those readers get true for is_open because the file is already
// open on this channel.
int32_t read_settings(GenRecord& g, int32_t gen, int32_t channel, std::string_view file, int32_t unit) {
  const SectionKeys settings{unit, "SETTINGS"};
  Text512 section;
  if (!settings.text("Section", "", section, true)) {
    section_unreadable("SETTINGS");
    return GEN_RC_BAD_KEY;
  }
  generator_state().section = section.view();
  int32_t mode = 0;
  if (!settings.integer("Mode", 0, mode)) {
    section_unreadable("SETTINGS");
    return GEN_RC_BAD_KEY;
  }
  g.Mode = gen_int16(mode);
  switch (g.Mode) {
    case 1:
      return GEN_READ_SECTION(gen, channel, file, true, section.view());
    case 4:
      return GEN_READ_SETTINGS4(gen, channel, file, true, section.view());
    case 2:
    case 3:
    case 5:
    case 6:
      return gen_read_settings_series(gen, channel, file, true, section.view());
    default:
      // An unlisted mode succeeds with only Mode and the section name set, and the named section
      // is not read.
      return GEN_RC_OK;
  }
}

int32_t read_section(GenRecord& g, const SectionKeys& k) {
  // The chain stops at the first key that cannot be read. The fields before it already hold their
  // new values, so after an error the record is partly updated.
  if (!k.text("OutputFile", "", g.OutputFile, true) || !k.text("Titel", " ", g.Titel, true) ||
      !k.integer("NCount", 0, g.NCount) || !k.integer("NCountProg", 0, g.NCountProg) ||
      !k.integer("NParameter", 0, g.NParameter) || !k.integer("NRegression", 0, g.NRegression) ||
      !k.integer("NRegressionObj", 0, g.NRegressionObj) || !k.integer("NFunktion", 0, g.NFunktion) ||
      !k.integer("NFunktionObj", 0, g.NFunktionObj) || !k.integer("NQMonat", 0, g.NQMonat) ||
      !k.integer("NQJahr", 0, g.NQJahr) || !k.integer("NWellen", 0, g.NWellen) ||
      !k.integer("NPafReader", 0, g.NPafReader) || !k.integer("NValues", 0, g.NValues)) {
    section_unreadable(k.section);
    return GEN_RC_BAD_KEY;
  }
  // The work arrays are allocated between the two groups of keys, so a failure here leaves the
  // keys below unread. NValues of zero or less allocates nothing.
  if (g.NValues >= 1) {
    const int32_t rc = allocate_work_arrays(g.NValues);
    if (rc != GEN_RC_OK) return rc;
  }
  // Three keys pass the field's present value as their default: Faktor_tA_deltaMax,
  // GanglSpreiz_min and Faktor_Volab_Volan, which start at 0.5, 2 and 5.0 in a new record.
  // MaxIteration has 0 as its default, not the 100 of a new record.
  if (!k.integer("Zschr_min", 0, g.Zschr_min) || !k.text("SimStart", "", g.SimStart, true) ||
      !k.text("SimEnd", "", g.SimEnd, true) || !k.integer("tA_MinZeit_min", 0, g.tA_MinZeit_min) ||
      !k.real("tA_Multiplikator", 0.0f, g.tA_Multiplikator) || !k.real("dQ_HQ_QBasis", 0.0f, g.dQ_HQ_QBasis) ||
      !k.logical("QKritAbCheck", false, g.QKritAbCheck) || !k.logical("t90Check", false, g.t90Check) ||
      !k.logical("t50Check", false, g.t50Check) ||
      !k.real("Faktor_tA_deltaMax", g.Faktor_tA_deltaMax, g.Faktor_tA_deltaMax) ||
      !k.integer("GanglSpreiz_min", g.GanglSpreiz_min, g.GanglSpreiz_min) ||
      !k.real("Faktor_Volab_Volan", g.Faktor_Volab_Volan, g.Faktor_Volab_Volan) ||
      !k.logical("WriteErrorWellen", false, g.WriteErrorWellen) || !k.integer("MaxIteration", 0, g.MaxIteration)) {
    section_unreadable(k.section);
    return GEN_RC_BAD_KEY;
  }
  return GEN_RC_OK;
}

// A title or date of the simulation environment stays; a blank one must
// come from the section.
bool keep_or_read(const SectionKeys& k, std::string_view key, std::string_view def, TextOut field) {
  if (!field.view().empty()) return true;
  return k.text(key, def, field, true);
}

// Mode 4 lets the simulation environment win: title, dates and NCountProg set beforehand stay,
// while NCount and NQMonat are always read from the section.
int32_t read_settings4(GenRecord& g, const SectionKeys& k) {
  bool ok = keep_or_read(k, "Titel", " ", g.Titel) && k.integer("NCount", 0, g.NCount);
  // Zero means not set. An NCountProg of 500 from GEN_SET_INT stays, whatever the section says.
  if (ok && g.NCountProg == 0) ok = k.integer("NCountProg", 0, g.NCountProg);
  ok = ok && k.integer("NQMonat", 0, g.NQMonat) && keep_or_read(k, "SimStart", "", g.SimStart) &&
       keep_or_read(k, "SimEnd", "", g.SimEnd);
  if (!ok) {
    section_unreadable(k.section);
    return GEN_RC_BAD_KEY;
  }
  return GEN_RC_OK;
}

// Modes 2, 3, 5 and 6 generate over years: a period in the section
// replaces the one of the simulation environment.
int32_t read_settings_series(GenRecord& g, const SectionKeys& k) {
  // The title follows the opposite rule to the period: one that is already set wins over the
  // section.
  bool ok = keep_or_read(k, "Titel", " ", g.Titel) && k.integer("NCount", 0, g.NCount);
  if (ok && g.NCountProg == 0) ok = k.integer("NCountProg", 0, g.NCountProg);
  // Only the count that fits the mode is read; the other keeps its value. STOCHGEN_READINI later
  // derives the number of parameters from it: NQJahr itself in mode 3, twelve times NQMonat in the
  // others.
  if (ok) ok = g.Mode == 3 ? k.integer("NQJahr", 0, g.NQJahr) : k.integer("NQMonat", 0, g.NQMonat);
  ok = ok && k.integer("Zschr_min", 0, g.Zschr_min) && k.optional_text("SimStart", g.SimStart) &&
       k.optional_text("SimEnd", g.SimEnd) && k.optional_text("OutputFile", g.OutputFile);
  if (!ok) {
    section_unreadable(k.section);
    return GEN_RC_BAD_KEY;
  }
  return GEN_RC_OK;
}

// The frame of the readers: the generator, the file opened when it is not.
template <class Body>
int32_t with_settings_file(int32_t gen, int32_t channel, std::string_view file, bool is_open, Body body) {
  // The generator is looked up before the file is touched, so an invalid number opens nothing.
  // body runs while f is alive and reads through its unit; its result is passed on unchanged.
  GenRecord* g = GEN_GET(gen);
  if (!g) return GEN_RC_INVALID;
  SettingsFile f(channel, file, is_open, gen_text(GEN_CANNOT_OPEN_UTF8));
  if (f.failed()) return GEN_RC_CANNOT_OPEN;
  return body(*g, f.unit());
}

}  // namespace

// Only this entry starts at [SETTINGS]. It reaches the section readers below through their public
// functions, so the frame is entered a second time, then with the file marked open.
int32_t GEN_READ_SETTINGS(int32_t gen, int32_t channel, std::string_view file, bool is_open) {
  return with_settings_file(gen, channel, file, is_open, [&](GenRecord& g, int32_t unit) {
    return read_settings(g, gen, channel, file, unit);
  });
}

// Reads the full mode 1 section. It overwrites the title, dates and NCountProg, so values set
// through GEN_SET_CHAR or GEN_SET_INT do not survive it.
int32_t GEN_READ_SECTION(int32_t gen, int32_t channel, std::string_view file, bool is_open,
                         std::string_view section) {
  return with_settings_file(gen, channel, file, is_open, [&](GenRecord& g, int32_t unit) {
    return read_section(g, SectionKeys{unit, section});
  });
}

int32_t GEN_READ_SETTINGS4(int32_t gen, int32_t channel, std::string_view file, bool is_open,
                           std::string_view section) {
  return with_settings_file(gen, channel, file, is_open, [&](GenRecord& g, int32_t unit) {
    return read_settings4(g, SectionKeys{unit, section});
  });
}

// Serves modes 2, 3, 5 and 6. g.Mode must be set before the call, because it selects between
// NQJahr and NQMonat.
int32_t gen_read_settings_series(int32_t gen, int32_t channel, std::string_view file, bool is_open,
                                 std::string_view section) {
  return with_settings_file(gen, channel, file, is_open, [&](GenRecord& g, int32_t unit) {
    return read_settings_series(g, SectionKeys{unit, section});
  });
}

// Has to be called before the settings are read to have an effect on them. Trailing blanks of the
// key are ignored, but case counts. Returns 1 when the value was stored, 0 for an unknown key or
// generator.
int32_t GEN_SET_CHAR(int32_t gen, std::string_view key, std::string_view value) {
  GenRecord* g = GEN_GET(gen);
  if (!g) return 0;
  const std::string_view k = trim_right_blanks(key);
  if (k == "Titel") {
    g->Titel = value;
  } else if (k == "SimStart") {
    g->SimStart = value;
  } else if (k == "SimEnd") {
    g->SimEnd = value;
  } else {
    return 0;
  }
  return 1;
}

// NCountProg is the one integer that can be set. A value of 0 has no effect in modes 2 to 6, as
// their readers then take the number from the section.
int32_t GEN_SET_INT(int32_t gen, std::string_view key, int32_t value) {
  GenRecord* g = GEN_GET(gen);
  if (!g || trim_right_blanks(key) != "NCountProg") return 0;
  g->NCountProg = value;
  return 1;
}

}  // namespace qx::generator
