/*
 * Describes the soil-loss job to the task server: a table of section keys, documentation texts and
 * a kit from which JobLife builds the life cycle. READ stores the section's values in a job object
 * through the table, musle_bind takes the same table to settle them for the current input, and the
 * kit starts the computation in TMUSLE_PROCESS by job id. Most keys must name a task variable, so
 * two macros write those rows. The jobs live in one container private to this file. A job is
 * created before it is read, and read before it is bound and processed.
 */
#include "tasks/grids/gis_musle_job.h"

#include "core/file_units.h"
#include "postproc/task_server/job_kit.h"
#include "tasks/grids/grid_attributes.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kMusleJobsTexts = {
    "TASK-MUSLE",
    "Unable to allocate TASK-MUSLE {Container} {Ini}!",
    "all TASK-MUSLE Types occupied {Create}!",
    "",
    "Unable to allocate TASK-MUSLE {ID} {Ini}!",
    "Unable to allocate TASK-MUSLE {objptr} {Create}!"};
// One container for all jobs of this type, living as long as the program. Its texts stand above it
// because they are needed when it is constructed.
JobContainer<TMUSLE> g_musle_jobs{kMusleJobsTexts};

}  // namespace

// Gives out the container itself by reference; the unnamed namespace hides the variable from other
// files. TMUSLE_RELEASE and the kit both go through here, so they act on the same jobs.
JobContainer<TMUSLE>& musle_jobs() { return g_musle_jobs; }

namespace {

using MUS = TMUSLE;

// M-VAR: the key must name a task variable.
std::string musle_variable(std::string_view section, std::string_view key, std::string_view) {
  // Only the section name can end in blanks that would part it from the colon, so only it is
  // trimmed. Section "B  " with key "Slope" gives: B: Attribute {Slope} is not set as variable!
  return std::string(trim_right_blanks(section)) + ": Attribute {" + std::string(key) +
         "} is not set as variable!";
}
// Shared by the two yes/no keys, hence the key is passed on. It only builds the text; the row
// decides which value is set, so the 0 named here has to agree with it.
std::string musle_false(std::string_view section, std::string_view key, std::string_view) {
  return gis_msg_notfound(section, key, " Set to 0=FALSE!");
}
// The unit in this text repeats the absent_value "ha" of the OutUnitOfArea row. The value
// parameter is not used, so a new default must be changed in both places.
std::string musle_ha(std::string_view section, std::string_view, std::string_view) {
  return gis_msg_notfound(section, "OutUnitOfArea", " Set to ha!");
}

// At PROCESS a grid variable without text ends the job.
constexpr AttrText kMusleUnset = AttrText(attr_head_input_unset_en, "\" not set! {TMUSLE_PROCESS}");
// A key that must name a task variable: its file name.
#define MUSLE_GRID(name, what)                                                                        \
  JobAttribute<MUS> {                                                                                 \
    .key = #name, .kind = AttrKind::VARIABLE,                                                         \
    .target = {.text = [](MUS& j) { return TextOut(j.name); }, .variable = &MUS::IVAR_##name},        \
    .not_found = musle_variable, .absent = AttrAbsent::fail_error, .absent_sets = true,               \
    .unset = kMusleUnset,                                                                             \
    .doc = what " Must be a task variable (`%n`); a plain value, an empty key or a blank value makes the job fail.", .doc_type = "FILE"                                                             \
  }
// A grid the job writes anew.
#define MUSLE_OUTPUT_GRID(name, what)                                                                 \
  JobAttribute<MUS> {                                                                                 \
    .key = #name, .kind = AttrKind::VARIABLE,                                                         \
    .target = {.text = [](MUS& j) { return TextOut(j.name); }, .variable = &MUS::IVAR_##name},        \
    .not_found = musle_variable, .absent = AttrAbsent::fail_error, .absent_sets = true, .output = true, \
    .unset = kMusleUnset,                                                                             \
    .doc = what " Must be a task variable (`%n`); a plain value, an empty key or a blank value makes the job fail.", .doc_type = "FILE"                                                             \
  }

// The macros use one name for the key, the text member and the IVAR_ member, so these cannot drift
// apart; rows written by hand must be kept in step. Macro rows fail when the key is absent. The
// rainfall factor and its grid replace each other, which a single row cannot express, so neither
// has fail_error. Examples of the values described: with FlowDirToArcGis code 1 is 45 degrees,
// north-east, 128 in D8, and code 8 is 360 degrees, east, 1. A trap value of 0.3 lets 0.7 of the
// load pass, and a slope of 10 % gives a steepness term of 1.165.
constexpr JobAttribute<MUS> kMUSAttributes[] = {
    MUSLE_GRID(FlowDir, "The ASCII grid of flow directions (integers), D8 coded (1 east, 2 south-east, 4 south, 8 south-west, 16 west, 32 north-west, 64 north, 128 north-east; any other value has no downstream cell), or 1 to 8 with FlowDirToArcGis. It must have the extent of the FlowAcc grid; a cell holding the no-data value gives no-data results."),
    MUSLE_GRID(FlowAcc, "The ASCII grid of flow accumulation (integers: the number of cells draining into the cell); the slope length of the LS factor is this number times the cell size. Its header is the reference every other grid must match and the header of the grids written; a negative value makes the run fail."),
    MUSLE_GRID(Slope, "The ASCII grid of slopes in percent (real cells); it picks the LS exponent (0.2 up to 1 %, 0.3 up to 3 %, 0.4 up to 5 %, 0.5 above) and enters the steepness term 0.065 + 0.045 s + 0.0065 s^2."),
    {.key = "RainfallErosivityFactor",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &MUS::RainfallErosivityFactor, .variable = &MUS::IVAR_RainfallErosivityFactor},
     .not_found = musle_variable,
     .absent_sets = true,
     .doc = "The rainfall erosivity factor R of every cell, used when no RainfallErosivityGrid is given; then it must be above 0, or the job fails. A task variable or a number.",
     .doc_default = "0.0"},
    {.key = "RainfallErosivityGrid",
     .kind = AttrKind::STRING,
     .target = {.text = [](MUS& j) { return TextOut(j.RainfallErosivityGrid); }, .variable = &MUS::IVAR_RainfallErosivityGrid},
     .not_found = musle_variable,
     .absent_sets = true,
     .doc = "The ASCII grid of the rainfall erosivity factor R per cell (real cells), in place of RainfallErosivityFactor; a cell holding the no-data value gives no-data results. A task variable or a file name; absent or empty: RainfallErosivityFactor stands for every cell.",
     .doc_type = "FILE"},
    MUSLE_GRID(SoilErodibilityGrid, "The ASCII grid of the soil erodibility factor K per cell (real cells)."),
    MUSLE_GRID(LanduseCoverGrid, "The ASCII grid of the cover and management factor C per cell (real cells)."),
    MUSLE_GRID(PracticeGrid, "The ASCII grid of the support practice factor P per cell (real cells)."),
    MUSLE_GRID(SedimentTrapsGrid, "The ASCII grid of sediment traps (real cells): at a cell with a value the load carried downstream is reduced to the share 1 - value (limited to 0..1), which holds until the next trap; the no-data value where there is no trap."),
    MUSLE_OUTPUT_GRID(OutLSGrid, "The grid written of the LS factor of every cell."),
    MUSLE_OUTPUT_GRID(OutErosionGrid, "The grid written of the soil loss of every cell, per unit of OutUnitOfArea."),
    MUSLE_OUTPUT_GRID(OutAccumulatedErosionGrid, "The grid written of the soil load of every cell accumulated along the flow paths: its own loss plus what arrives from upstream."),
    {.key = "FlowDirToArcGis",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &MUS::FlowDirToArcGis, .variable = &MUS::IVAR_FlowDirToArcGis},
     .not_found = musle_false,
     .absent_sets = true,
     .doc = "Whether the FlowDir grid is coded 1 to 8 (counter-clockwise from north-east, the direction in degrees from east being the code times 45; a negative code the same direction) and is recoded to the D8 coding before use.",
     .doc_values = "0: FlowDir is D8 coded\n1: FlowDir is coded 1 to 8 and recoded",
     .doc_default = "0"},
    {.key = "IgnoreHeaderCoord",
     .kind = AttrKind::BOOL,
     .target = {.boolean = &MUS::IgnoreHeaderCoord, .variable = &MUS::IVAR_IgnoreHeaderCoord},
     .not_found = musle_false,
     .absent_sets = true,
     .doc = "Whether the headers of the grids are compared with the FlowAcc grid's without cell size and corner coordinates (the numbers of rows and columns and the no-data value must still agree).",
     .doc_values = "0: cell size and corners must agree too\n1: cell size and corners are not compared",
     .doc_default = "0"},
    {.key = "OutUnitOfArea",
     .kind = AttrKind::STRING,
     .target = {.text = [](MUS& j) { return TextOut(j.OutUnitOfArea); }, .variable = &MUS::IVAR_OutUnitOfArea},
     .not_found = musle_ha,
     .absent_value = "ha",
     .absent_sets = true,
     .doc = "The area unit of the soil loss written to OutErosionGrid (its first 5 characters, letter case as listed); the accumulated grid is not converted.",
     .doc_values = "ha: per hectare, R*K*LS*C*P itself (also HA)\nkm2: per square kilometre, 100 times as much (also KM2)\n<any other>: the soil loss of the whole cell, unconverted"},
};

#undef MUSLE_GRID
#undef MUSLE_OUTPUT_GRID

}  // namespace

// Run it after READ and before the grids are opened, once for each input, because a task variable
// can name another file each time. Rows made by the macros carry kMusleUnset, so a variable
// without text ends the job there; RainfallErosivityGrid has no such text, as the constant factor
// can stand in for it.
bool musle_bind(TMUSLE& job) { return bind_job_attributes<TMUSLE>(kMUSAttributes, job); }

namespace {

// One entry covers the three grids because they share header and layout. The units differ: with
// cells of 50 m, a cell is 0.25 ha, so a loss of 8 per hectare adds 2 to the accumulated load,
// while OutErosionGrid shows 8 for ha and 800 for km2.
constexpr JobDocEntry kMusleOutputs[] = {
    {"OutErosionGrid, OutAccumulatedErosionGrid, OutLSGrid",
     "ASCII grids written anew, in this order, with the header of the FlowAcc grid (its keywords as read, the "
     "values from column 15: ncols, nrows, the corners with 6 decimals, the cell size, or dx and dy, with 3, the "
     "no-data value ending in a point), then one line per row, north first. The soil loss and the LS factor with "
     "2 decimals in 11 characters, the accumulated load with 1 decimal in 16. The soil loss of a cell is "
     "A = R * K * LS * C * P in the units of R and K per hectare, converted to OutUnitOfArea; the accumulated "
     "load is the cell's own loss (the loss per hectare times the cell's area in ha) plus the loads that arrive "
     "from upstream. A cell with a missing input holds the no-data value in all three grids."},
};

// Ties the type to JobLife, which takes this object as a template argument; the entries therefore
// have to be constants, and the lambdas can capture nothing. The member pointers tell the shared
// code where this type keeps its number, id and section. The text for a file that cannot be opened
// is plain ASCII and needs no code page conversion. The documentation has no sections entry, since
// the job reads grids and no file with a layout of its own to explain.
constexpr JobKit<TMUSLE> kMusleKit = {
    .jobs = musle_jobs,
    .terminate = TGIS_TERMINATE,
    .release = TMUSLE_RELEASE_WORK,
    .number = &TMUSLE::OBJNR,
    .id = &TMUSLE::ID,
    .preamble = {gis_progress, [](std::string_view file) { return std::string("Unable to open \"" + std::string(trim_right_blanks(file))); }, task_log_error},
    .read_mark = "{TMUSLE_READ}",
    .section = &TMUSLE::SECTION,
    .attributes = kMUSAttributes,
    .process = [](int32_t id, const JobCall&) { return TMUSLE_PROCESS(id); },
    .doc = JobDoc<TMUSLE>{
        .summary = "Computes soil loss by water erosion cell by cell on ASCII raster grids with the universal "
                   "soil-loss equation A = R * K * LS * C * P, the LS factor taken from the flow accumulation "
                   "and the slope. The loss of every cell is then carried down its flow path, reduced at sediment "
                   "traps, and summed into an accumulated soil load per cell. All input grids must share the "
                   "header of the FlowAcc grid; every file is named by a task variable.",
        .outputs = kMusleOutputs},
};
using MusleLife = JobLife<TMUSLE, kMusleKit>;

}  // namespace

// Bundles the life cycle for callers that handle job types alike, without knowing TMUSLE. The
// named functions after it lead to the same MusleLife.
JobTypeOps TMUSLE_OPS() { return MusleLife::ops(); }
bool TMUSLE_INI(int32_t n) { return MusleLife::INI(n); }
int32_t TMUSLE_CREATE() { return MusleLife::CREATE(); }
TMUSLE* TMUSLE_GET(int32_t slot) { return MusleLife::FIND(slot); }
bool TMUSLE_FIND(int32_t id, TMUSLE*& job) {
  // Sets job in either case: to the object in the container, or to nullptr when no job has this
  // id. The caller must check the result before using the pointer and must not delete it.
  job = MusleLife::FIND(id);
  return job != nullptr;
}
void TMUSLE_RELEASE() {
  // Drops the work arrays before the jobs themselves. The kit's release entry stops after this
  // step and leaves the container filled.
  TMUSLE_RELEASE_WORK();
  musle_jobs().FREE();
}

// Needs a job already created under this id. A key that names a variable is only tied to it here;
// the text it stands for is fetched by musle_bind.
bool TMUSLE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return MusleLife::READ(id, section, unit, file);
}

}  // namespace qx
