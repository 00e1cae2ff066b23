/*
 * Describes the flow-time job to the task server as data: a table of its section keys and a kit of
 * functions and member pointers, which the JobLife template turns into the job's life cycle. READ
 * fills a job object from its section by way of the table, and flowtime_bind later goes through
 * the same table to settle the values for the current input. The flow times themselves are
 * computed in TFLOWTIME_PROCESS, which the kit calls by job id. The jobs share one container
 * private to this file. INI and CREATE come before READ, READ before binding and processing, and
 * RELEASE last.
 */
#include "tasks/grids/gis_flowtime_job.h"

#include "core/cp1252.h"
#include "core/file_units.h"
#include "postproc/task_server/job_kit.h"
#include "tasks/grids/grid_attributes.h"
#include "tasks/grids/grids_module.h"

namespace qx {

namespace {

// The container of the job type, with its texts.
const JobContainerTexts kFlowtimeJobsTexts = {
    "TASK-FLOWTIME",
    "TASK-FLOWTIME {Container} konnte nicht allokiert werden {Ini}!",
    "alle TASK-FLOWTIME Types bereits besetzt {Create}!",
    "",
    "TASK-FLOWTIME {ID} konnte nicht allokiert werden {Ini}!",
    "TASK-FLOWTIME {objptr} konnte nicht allokiert werden {Create}!"};
// Holds the jobs of this type for the whole program run. It has internal linkage, so code in other
// files gets at it through flowtime_jobs. The texts must stay defined above it, because objects of
// one file are initialised in the order they are written.
JobContainer<TFLOWTIME> g_flowtime_jobs{kFlowtimeJobsTexts};

}  // namespace

// Returns a reference to the one container, not a copy, so changes made through it are seen by the
// life cycle too. The kit below stores this function rather than the object.
JobContainer<TFLOWTIME>& flowtime_jobs() { return g_flowtime_jobs; }

namespace {

using FLT = TFLOWTIME;

// Has the same three parameters as the other message functions, because they are stored as
// function pointers in the same table fields. The unnamed one is the value, which this text does
// not show.
std::string flowtime_not_read(std::string_view section, std::string_view key, std::string_view) {
  return gis_msg_attribut(section, key, " kann nicht gelesen werden!");
}
// The section name is cut at its trailing blanks so that the colon follows directly; the key goes
// in as it stands. Section "A  " with key "Slope" gives: A: Attribut "Slope" nicht als Variable
// gesetzt!
std::string flowtime_not_variable(std::string_view section, std::string_view key, std::string_view) {
  return std::string(trim_right_blanks(section)) + ": Attribut \"" + std::string(key) +
         "\" nicht als Variable gesetzt!";
}
// Names CountEzg itself and ignores the key it is given, so it fits that one row of the table.
// Another row that used it would report the wrong attribute.
std::string flowtime_count(std::string_view section, std::string_view, std::string_view) {
  return gis_msg_attribut(section, "CountEzg", " ist nicht angegeben.");
}
// The default in F10.3 with its leading blanks, joined to the text with its
// trailing blank: ":     15.000".
std::string flowtime_default(std::string_view section, std::string_view key, std::string_view value) {
  // The default arrives as the row's text, such as "0.01", and is turned into a number first so
  // that the message shows it in a fixed form.
  float x = 0.0f;
  attr_read_real(value, x);
  std::string text = gis_msg_attribut(section, key, " ist nicht angegeben. Wird auf (default): ");
  // Ten characters with three decimals: "0.01" becomes 0.010 after five blanks, "0.25" becomes
  // 0.250. A default with more than three decimals would be shown rounded, although the row's own
  // text keeps them.
  put_F(text, x, 10, 3);
  return text + " gesetzt!";
}
// Belongs to the OutputZfl row alone, whose name is fixed in the text. That row also takes a plain
// file name, so its message speaks of a missing value and not of a missing variable.
std::string flowtime_zfl(std::string_view section, std::string_view, std::string_view) {
  return gis_msg_attribut(section, "OutputZfl", " ist nicht gesetzt!");
}

// Handed to gis_lookup_row with every row of the table below, so a change of wording here reaches
// them all. Rows that need a text of their own for an absent key add it as not_found.
constexpr GisLookupTexts kFLTTexts = {flowtime_not_read, flowtime_not_variable, gis_msg_format};

// At PROCESS a file variable without text ends the job.
constexpr AttrText kFlowtimeUnset = AttrText(attr_head_input_unset, "\" nicht gesetzt! {TFLOWTIME_PROCESS}");

// One row per key, used by both READ and flowtime_bind, so a new attribute needs its members in
// TFLOWTIME and a row here. Key, target member and IVAR_ member must belong together: the compiler
// accepts a row that points at the members of another. Text targets go through a lambda without
// captures, which keeps the table constexpr, while numbers use plain member pointers. The three
// rows with AttrAbsent::go_on carry an absent_value and let the job continue; CountEzg has no
// default. The file rows carry kFlowtimeUnset, and the three files written are marked as output.
constexpr JobAttribute<FLT> kFLTAttributes[] = {
    gis_lookup_row<FLT>({.key = "EzgId",
         .kind = AttrKind::VARIABLE,
         .target = {.text = [](FLT& j) { return TextOut(j.EzgId); }, .variable = &FLT::IVAR_EzgId},
     .unset = kFlowtimeUnset,
     .doc = "The ASCII grid of catchment ids (integers) per cell; each catchment's outlet is its cell of largest flow accumulation. The value must be a task variable (`%n`); a plain value, an empty key or a blank value makes the job fail.",
     .doc_type = "FILE"}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "SystemelementId",
         .kind = AttrKind::VARIABLE,
         .target = {.text = [](FLT& j) { return TextOut(j.SystemelementId); }, .variable = &FLT::IVAR_SystemelementId},
     .unset = kFlowtimeUnset,
     .doc = "The ASCII grid of system-element ids (integers) per cell; the ids of the mapping file pick the cells of each time-area function. The value must be a task variable (`%n`); a plain value, an empty key or a blank value makes the job fail.",
     .doc_type = "FILE"}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "FlowDir",
         .kind = AttrKind::VARIABLE,
         .target = {.text = [](FLT& j) { return TextOut(j.FlowDir); }, .variable = &FLT::IVAR_FlowDir},
     .unset = kFlowtimeUnset,
     .doc = "The ASCII grid of D8 flow directions; its header is the reference every other grid must match (ncols, nrows, cellsize equal, corners and no-data value within 1e-6). Directions that run in a ring end each path before its first cell walked twice (a WARNING names the ring). The value must be a task variable (`%n`); a plain value, an empty key or a blank value makes the job fail.",
     .doc_values = "1: east\n2: south-east\n4: south\n8: south-west\n16: west\n32: north-west\n64: north\n128: north-east\n<no-data value>: no flow (the cell's flow time is no-data)\n<any other>: the path ends at this cell",
     .doc_type = "FILE"}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "FlowAcc",
         .kind = AttrKind::VARIABLE,
         .target = {.text = [](FLT& j) { return TextOut(j.FlowAcc); }, .variable = &FLT::IVAR_FlowAcc},
     .unset = kFlowtimeUnset,
     .doc = "The ASCII grid of flow accumulation (integer cell counts); the cell of largest accumulation of a catchment is its outlet (ties: the upper, then the left cell). The value must be a task variable (`%n`); a plain value, an empty key or a blank value makes the job fail.",
     .doc_type = "FILE"}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "Slope",
         .kind = AttrKind::VARIABLE,
         .target = {.text = [](FLT& j) { return TextOut(j.Slope); }, .variable = &FLT::IVAR_Slope},
     .unset = kFlowtimeUnset,
     .doc = "The ASCII grid of slopes, in percent (divided by 100 in the flow velocity). The value must be a task variable (`%n`); a plain value, an empty key or a blank value makes the job fail.",
     .doc_unit = "%",
     .doc_type = "FILE"}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "MappingSysElemEzgId",
         .kind = AttrKind::VARIABLE,
         .target = {.text = [](FLT& j) { return TextOut(j.MappingSysElemEzgId); }, .variable = &FLT::IVAR_MappingSysElemEzgId},
     .unset = kFlowtimeUnset,
     .doc = "The mapping file of the time-area functions: one line per function, in the order of the blocks written (see the sections below). The value must be a task variable (`%n`); a plain value, an empty key or a blank value makes the job fail.",
     .doc_type = "FILE"}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "CountEzg",
         .kind = AttrKind::INT,
         .target = {.int4 = &FLT::CountEzg, .variable = &FLT::IVAR_CountEzg},
         .not_found = flowtime_count,
     .doc = "The number of catchments (distinct ids of the EzgId grid) the job has room for; must be above 0 when the job runs, and an id beyond that number makes the run fail. A task variable or an integer; empty: the job fails."}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "kst",
         .kind = AttrKind::SNGL,
         .target = {.sngl = &FLT::kst, .variable = &FLT::IVAR_kst},
         .not_found = flowtime_default,
         .absent_value = "15.0",
     .doc = "The Strickler coefficient of the Manning-Strickler velocity v = kst * rhy^(2/3) * (slope/100)^(1/2) of each step of a flow path. A task variable or a number; empty: 15.0 with a WARNING.",
     .doc_unit = "m^(1/3)/s"}, kFLTTexts, AttrAbsent::go_on),
    gis_lookup_row<FLT>({.key = "rhy",
         .kind = AttrKind::SNGL,
         .target = {.sngl = &FLT::rhy, .variable = &FLT::IVAR_rhy},
         .not_found = flowtime_default,
         .absent_value = "0.01",
     .doc = "The hydraulic radius in the flow velocity (see kst). A task variable or a number; empty: 0.01 with a WARNING. Where the velocity is not above 1e-6 m/s a step takes twice its length in seconds (as at 0.5 m/s).",
     .doc_unit = "m"}, kFLTTexts, AttrAbsent::go_on),
    gis_lookup_row<FLT>({.key = "deltaT_h",
         .kind = AttrKind::SNGL,
         .target = {.sngl = &FLT::deltaT_h, .variable = &FLT::IVAR_deltaT_h},
         .not_found = flowtime_default,
         .absent_value = "0.25",
     .doc = "The width of a time class of the time-area functions. A task variable or a number; empty: 0.25 with a WARNING. With 0 or less every function has 500 classes of the same area.",
     .doc_unit = "h"}, kFLTTexts, AttrAbsent::go_on),
    gis_lookup_row<FLT>({.key = "OutputFlowTime",
         .kind = AttrKind::VARIABLE,
         .target = {.text = [](FLT& j) { return TextOut(j.OutputFlowTime); }, .variable = &FLT::IVAR_OutputFlowTime},
         .output = true,
     .unset = kFlowtimeUnset,
     .doc = "The flow-time grid written: for every cell the time its water takes along the flow directions to the next outlet cell. The value must be a task variable (`%n`); a plain value, an empty key or a blank value makes the job fail.",
     .doc_type = "FILE"}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "OutputEzgNodes",
         .kind = AttrKind::VARIABLE,
         .target = {.text = [](FLT& j) { return TextOut(j.OutputEzgNodes); }, .variable = &FLT::IVAR_OutputEzgNodes},
         .output = true,
     .unset = kFlowtimeUnset,
     .doc = "The outlet-node grid written: 1 at the outlet cell of every catchment, the no-data value elsewhere. The value must be a task variable (`%n`); a plain value, an empty key or a blank value makes the job fail.",
     .doc_type = "FILE"}, kFLTTexts),
    gis_lookup_row<FLT>({.key = "OutputZfl",
         .kind = AttrKind::STRING,
         .target = {.text = [](FLT& j) { return TextOut(j.OutputZfl); }, .variable = &FLT::IVAR_OutputZfl},
         .not_found = flowtime_zfl,
         .output = true,
     .unset = kFlowtimeUnset,
     .doc = "The file of the time-area functions written, one block per line of the mapping file. A task variable or a file name; empty: the job fails.",
     .doc_type = "FILE"}, kFLTTexts),
};

}  // namespace

// Call it after READ, which has filled the IVAR_ members that tie attributes to task variables. It
// has to run again for a new input, since the variables may then name other files. On false the
// job must not go on: a file variable had no text and the error is already logged.
bool flowtime_bind(TFLOWTIME& job) { return bind_job_attributes<TFLOWTIME>(kFLTAttributes, job); }

namespace {

// Text for the documentation only; nothing here reads the mapping file. Neighbouring string
// literals are joined without a separator, so the blank at the end of a piece is what keeps two
// words apart.
constexpr JobDocEntry kFlowtimeSections[] = {
    {"mapping file (MappingSysElemEzgId)",
     "A text file; a blank line or one with `#` in column 1 is skipped. Every other line holds, separated by "
     "blanks or commas: the name of the catchment (quoted when it holds blanks), the system-element id that marks "
     "its cells in the SystemelementId grid, and its area in m2."},
};
// Describes the formats in words, so a change to how the files are written has to be repeated here
// by hand. As an example of the limits given, 500 classes of the default width 0.25 h reach up to
// 125 h; a diagonal step over cells of 10 m counts as 14.142135 m.
constexpr JobDocEntry kFlowtimeOutputs[] = {
    {"OutputFlowTime",
     "An ASCII grid of the FlowDir grid's extent: the six header lines of the FlowDir grid (its keywords, ncols, "
     "nrows, the corners with 6 decimals, cellsize, the no-data value), then one line per row, north first, each "
     "value with 2 decimals in 11 characters: the flow time in hours from the cell to the next outlet cell "
     "downstream (0 for a cell that drains straight into an outlet), the no-data value where FlowDir has none. "
     "Each step of a path takes the step's length (cellsize, times 1.4142135 diagonally, in m) divided by the "
     "Manning-Strickler velocity of the cell it enters."},
    {"OutputEzgNodes",
     "An ASCII grid with the same header: 1 at the outlet cell of every catchment, the no-data value elsewhere, "
     "integers in 11 characters."},
    {"OutputZfl",
     "The time-area functions, one block per line of the mapping file, in its order: `ZFL       Fuer das "
     "Teilgebiet: ` and the name (with ` (ohne Elemente)` when no cell carries its id); a line of fixed columns "
     "(the name, the number of classes plus 3 in columns 20-23, deltaT_h in 24-27, 3000.00 in 29-35); "
     "`XY-WERTE T in h     F in m**2`; then pairs of the time T in h (2 decimals) and the area F in m2 (an "
     "integer) of the cells that reach the outlet within T: (0.00, 0), one pair per class of deltaT_h up to the "
     "largest flow time (at most 500), and (3000.00, the whole area). The areas are scaled so that the last class "
     "equals the area of the mapping file; a catchment without cells gets a function of five equal steps."},
};

// Everything JobLife needs to know about this type. It is a template argument below, so each entry
// must be a compile-time constant, and the entries must keep the order of the fields in JobKit.
// The message for a file that cannot be opened is converted from UTF-8 to code page 1252 because
// of its umlaut, which is two bytes in the first and one in the second. The process entry drops
// the JobCall, as TFLOWTIME_PROCESS works from the id alone. The release entry frees the work
// arrays but not the jobs.
constexpr JobKit<TFLOWTIME> kFlowtimeKit = {
    .jobs = flowtime_jobs,
    .terminate = TGIS_TERMINATE,
    .release = TFLOWTIME_RELEASE_WORK,
    .number = &TFLOWTIME::OBJNR,
    .id = &TFLOWTIME::ID,
    .preamble = {gis_progress, [](std::string_view file) { return std::string(utf8_to_cp1252("\"" + std::string(trim_right_blanks(file)) + " kann nicht geöffnet werden!")); }, task_log_error},
    .read_mark = "{TFLOWTIME_READ}",
    .section = &TFLOWTIME::SECTION,
    .attributes = kFLTAttributes,
    .process = [](int32_t id, const JobCall&) { return TFLOWTIME_PROCESS(id); },
    .doc = JobDoc<TFLOWTIME>{
        .summary = "Derives flow times from ASCII raster grids of a river basin: for every cell it follows the D8 "
                   "flow directions downhill to the outlet cell of a catchment and sums the travel time of each "
                   "step from a Manning-Strickler velocity. It writes the flow-time grid, a grid of the catchment "
                   "outlets and a time-area function per catchment of the mapping file. All grids must share the "
                   "header of the FlowDir grid; every file is named by a task variable (OutputZfl may also be "
                   "written as it stands), so that one job serves every input element of the task.",
        .sections = kFlowtimeSections,
        .outputs = kFlowtimeOutputs},
};
using FlowtimeLife = JobLife<TFLOWTIME, kFlowtimeKit>;

}  // namespace

// FlowtimeLife is private to this file, so this function and the wrappers after it are the way in
// from outside. They only forward; a change of behaviour belongs in the kit or the table.
JobTypeOps TFLOWTIME_OPS() { return FlowtimeLife::ops(); }
bool TFLOWTIME_INI(int32_t n) { return FlowtimeLife::INI(n); }
int32_t TFLOWTIME_CREATE() { return FlowtimeLife::CREATE(); }
TFLOWTIME* TFLOWTIME_GET(int32_t slot) { return FlowtimeLife::FIND(slot); }
bool TFLOWTIME_FIND(int32_t id, TFLOWTIME*& job) {
  // The caller's pointer is overwritten even when the search fails, and is then nullptr. A found
  // job still belongs to the container, so the pointer should not be kept beyond
  // TFLOWTIME_RELEASE.
  job = FlowtimeLife::FIND(id);
  return job != nullptr;
}
void TFLOWTIME_RELEASE() {
  // The work arrays go first, while the job objects still exist. This call alone is what the kit
  // names as its release; freeing the container as well happens only in this function.
  TFLOWTIME_RELEASE_WORK();
  flowtime_jobs().FREE();
}

// The job must have been created before, since id picks the object to fill. The file name also
// goes into the message when the file cannot be opened.
bool TFLOWTIME_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file) {
  return FlowtimeLife::READ(id, section, unit, file);
}

}  // namespace qx
