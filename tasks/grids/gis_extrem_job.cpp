#include "tasks/grids/gis_extrem_job.h"

#include "core/cp1252.h"
#include "core/file_units.h"
#include "core/unit_table.h"
#include "tasks/grids/grid_attributes.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

using EXT = TEXTREM;

std::string extrem_not_read(std::string_view section, std::string_view key, double) {
  return gis_msg_attribut(section, key, " kann nicht gelesen werden!");
}
std::string extrem_count(std::string_view section, std::string_view, double) {
  return gis_msg_attribut(section, "CountGrids", " ist nicht angegeben. Wird auf \"1\" gesetzt!");
}
std::string extrem_false(std::string_view section, std::string_view key, double) {
  return gis_msg_attribut(section, key, " ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!");
}
std::string extrem_output(std::string_view section, std::string_view, double) {
  return gis_msg_attribut(section, "Output", " ist nicht gesetzt!");
}
std::string extrem_grd(std::string_view section, std::string_view, double) {
  return gis_msg_attribut(section, "RelatedFormat", " ist nicht gesetzt. Wird zu \"GRD\" gesetzt!");
}

constexpr GisLookupTexts kEXTTexts = {extrem_not_read, extrem_not_read, gis_msg_format};

constexpr GisLookupRow<EXT> kEXTAttributes[] = {
    {.key = "CountGrids", .form = GisForm::integer, .variable = &EXT::IVAR_CountGrids, .int4 = &EXT::CountGrids,
     .absent = GisAbsent::go_on, .absent_message = extrem_count, .default_number = 1.0},
    {.key = "UseRelatedGrid", .form = GisForm::flag, .variable = &EXT::IVAR_UseRelatedGrid,
     .boolean = &EXT::UseRelatedGrid, .absent = GisAbsent::go_on, .absent_message = extrem_false},
    {.key = "UseMin", .form = GisForm::flag, .variable = &EXT::IVAR_UseMin, .boolean = &EXT::UseMin,
     .absent = GisAbsent::go_on, .absent_message = extrem_false},
    {.key = "Output", .form = GisForm::text, .variable = &EXT::IVAR_Output,
     .text = [](EXT& j) { return TextOut(j.Output); }, .absent_message = extrem_output},
    {.key = "RelatedFormat", .form = GisForm::text, .variable = &EXT::IVAR_RelatedFormat,
     .text = [](EXT& j) { return TextOut(j.RelatedFormat); }, .absent = GisAbsent::go_on,
     .absent_message = extrem_grd, .default_text = "GRD"},
};

bool extrem_fail(const std::string& message) {
  task_log_error(message);
  return false;
}

}  // namespace

bool TEXTREM_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  gis_progress("{TEXTREM_READ}");
  TEXTREM* job = nullptr;
  if (!TEXTREM_FIND(id, job)) return true;
  GridsModuleState& s = grids_state();
  s.extrem_unit = unit;
  s.extrem_file = file;
  if (FILE_OPEN_TEXT_ONCE(unit, file, 1) != 1) {
    return extrem_fail(utf8_to_cp1252("\"" + std::string(trim_right_blanks(file)) + " kann nicht geöffnet werden!"));
  }
  job->SECTION = trim_right_blanks(section);
  if (!gis_read_by_lookup<EXT>(kEXTAttributes, kEXTTexts, *job, unit, section, file)) return false;
  if (job->CountGrids > TEXTREM_MAX_GRIDS) {
    // The last two pieces are joined in one step: the blank before the
    // limit stays.
    std::string m = gis_msg_attribut(section, "CountGrids", utf8_to_cp1252(" ist zu groß!"));
    m += " Maximal erlaubt sind: ";
    put_I(m, TEXTREM_MAX_GRIDS, 2);
    return extrem_fail(m);
  }
  if (job->IVAR_RelatedFormat == 0) {
    const std::string_view format = job->RelatedFormat.view();
    if (format != "GRD" && format != "XYZ") {
      return extrem_fail(utf8_to_cp1252(std::string(trim_right_blanks(section)) +
                                 ":Formatangabe bei Attribut \"RelatedFormat\" ist unbekannt! Möglich sind: "
                                 "\"GRD\", \"XYZ\"."));
    }
  }
  if (job->CountGrids >= 1 && !TEXTREM_READ_GRID(*job, unit, "SOURCE")) return false;
  if (job->CountGrids >= 1 && job->UseRelatedGrid && !TEXTREM_READ_GRID(*job, unit, "RELATED")) return false;
  return true;
}

bool TEXTREM_READ_GRID(TEXTREM& job, int32_t unit, std::string_view mode) {
  gis_progress("{TEXTREM_READ_GRID}");
  const GridsModuleState& s = grids_state();
  if (!unit_of_file(s.extrem_file.view())) {
    if (FILE_OPEN_TEXT(s.extrem_unit, s.extrem_file.view(), 1) != 1) {
      return extrem_fail(utf8_to_cp1252("Fehler beim Öffnen der Datei \"" + std::string(s.extrem_file.view()) +
                                 "\" {TEXTREM_READ_GRID}!"));
    }
  }
  if (job.CountGrids < 1) return true;
  const bool source = mode == "SOURCE";
  if (!source && mode != "RELATED") return false;
  // The list never runs beyond the nine entries the job holds.
  const int32_t n = job.CountGrids < TEXTREM_MAX_GRIDS ? job.CountGrids : TEXTREM_MAX_GRIDS;
  bool ok = true;
  for (int32_t i = 1; i <= n; ++i) {
    std::string key = source ? "SourceGrid" : "RelatedGrid";
    put_I(key, i, 1);
    const size_t k = static_cast<size_t>(i - 1);
    Text512 value;
    if (!gis_lookup(unit, "", job.SECTION.view(), key, value)) {
      task_log_error(extrem_not_read(job.SECTION.view(), key, 0.0));
      ok = false;
      continue;
    }
    const std::string_view v = value.view();
    if (v.empty()) {
      task_log_error(gis_msg_attribut(job.SECTION.view(), key, " ist nicht angegeben!"));
      ok = false;
      continue;
    }
    const int32_t var = TASK_PARAM_NUMBER(v);
    if (var >= 1) {
      (source ? job.IDSOURCEGRID : job.IDRELATEDGRID)[k] = var;
    } else {
      (source ? job.CSOURCEGRID : job.CRELATEDGRID)[k] = v;
    }
  }
  return ok;
}

bool TEXTREM_PROCESS(int32_t id) {
  TEXTREM* job = nullptr;
  const bool found = TEXTREM_FIND(id, job);
  const bool ok = gis_process_not_built("GIS_EXTREM", "TEXTREM_PROCESS", found);
  TGIS_FREE_GRIDS();
  return ok;
}

}  // namespace qx
