// The module-wide objects that parameter updates and the system-state file
// reach besides the element kinds (controls, snow, groundwater, temperature,
// water quality, ...). The network owns one table with a slot per module;
// app fills the slots of the modules that are built at start-up. An empty
// slot is skipped.
//
// The modules write and read their state blocks with the record routines of
// the system-state file, which reach them through the second table here so
// that a module needs no link to where the state file lives.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// The modules in the order in which the step results close their step and
// write their blocks.
enum class ModuleObject : int32_t { KTR = 0, SNOW, GRW, TEMP, QUAL, COUNT };

// The result columns of a module's objects 1..COUNT in a further output of
// their own: the number of values of one object, the names and units of
// object n with its name (23 characters), and its values of the step.
struct ModuleResultColumns {
  std::function<int32_t()> NOUTVALUES;
  std::function<int32_t(int32_t n, int32_t limit, std::span<FixedText<15>> names, std::span<FixedText<15>> units,
                        FixedText<23>& object_name)>
      OUTPUT;
  std::function<int32_t(int32_t n, std::span<float> values)> OUTVALUES;
};

struct ModuleObjectOps {
  // A parameter update of the module: kind text, parameter key, count of
  // values, value. A result below 0 is a failure.
  std::function<int32_t(std::string_view kind, std::string_view key, int32_t n_values, double value)> UPDATE;
  // The step advance of the module's states and, when write_now is true,
  // its block of the system-state file; the two values of state
  // definition 1 are handed on.
  std::function<bool(bool write_now, double state_value1, double state_value2)> STATE_WRITE;
  // Reads the module's block of the system-state file.
  std::function<bool()> STATE_READ;
  // Number of the module's objects.
  std::function<int32_t()> COUNT;
  // The module's start before every run and the release of its objects at
  // the end of the job.
  std::function<bool()> START;
  std::function<void()> FREE;
  // The module's own step around every pass of the element pass: before it
  // (its inflows reset) and after it (its objects advanced); and what it
  // delivers into element i (its position in the flow network) in the pass.
  std::function<bool()> PRESTEP;
  std::function<bool()> STEP;
  std::function<float(int32_t element)> INFLOW;
  ModuleResultColumns columns;
};

// What the set-up and the start of a run call of a module beyond its row
// above: one table beside that one, so that the row the element pass reads
// at every step keeps its layout. An empty slot is skipped.
struct ModuleSetupOps {
  // The module's file, read at set-up: the system's base name (project
  // folder and system name) and the number of elements in the network.
  // False on an error of the input; `on` comes back false when the file
  // leaves nothing to compute (the module has said why in the log).
  std::function<bool(std::string_view base_name, int32_t elements, bool& on)> READ;
  // The module's part of the reading of element `element`'s parameters
  // (key: the element's key); false on failure.
  std::function<bool(int32_t element, std::string_view key)> READ_ELEMENT;
  // The module's result keys: their slots in the state vector, and which
  // of them the run writes.
  std::function<void()> STATEIDX;
  std::function<void()> OUTFLAGS;
  // Switches the module's computation on or off for the run.
  std::function<void(bool on)> SWITCH;
  // The key of object n (1..COUNT).
  std::function<FixedText<4>(int32_t n)> KEY;
  // What the module keeps in the storage elements, formed from their start
  // volumes once those are set; state_was_read: a system state read
  // brought it instead.
  std::function<void(bool state_was_read)> START_STORED;
};

ModuleObjectOps& module_object_ops(ModuleObject m);
ModuleSetupOps& module_setup_ops(ModuleObject m);
void module_objects_reset();

// What parameter updates reach of the modules besides the UPDATE slots
// above (snow and temperature take theirs there): the controls, the annual
// cycles, the function-file reader, the soil calibration and the state of
// the temperature calculation. An empty slot means the module is not built.
struct ModuleUpdateOps {
  // A control's parameter: object id, database id, the length of the
  // parameter kind, the parameter kind, the parameter key and the value;
  // true when the control exists.
  std::function<bool(int32_t object_id, int32_t database_id, int32_t kind_length, std::string_view kind,
                     std::string_view key, double value)>
      KTR_UPDATE;
  // The number (1..) of the control with the object id, 0 when none.
  std::function<int32_t(int32_t object_id)> KTR_FINDID;
  // The function id of control number i.
  std::function<int32_t(int32_t i)> KTR_GETFKTID;
  // Sets values k of the annual cycle with the id where flags(k) > 0; false
  // when there is no such cycle or it holds fewer values.
  std::function<bool(int32_t id, int32_t n, std::span<const int32_t> flags, std::span<const double> values)>
      JGG_SETVALUES;
  // Builds the run's values of the annual cycle with the id again after its
  // values changed.
  std::function<bool(int32_t id)> JGG_REBUILD;
  // Reads function `function_id` anew from the section `identifier` of the
  // file open (or to be opened) on the unit: object type, an unused text,
  // the function-file type word, unit, file name. The reader's status.
  std::function<int32_t(int32_t function_id, std::string_view identifier, std::string_view type,
                        std::string_view unused, std::string_view type_word, int32_t unit,
                        std::string_view file)>
      FKT_READFILE;
  // A soil calibration factor by key: key, name, values; 1 done, 0 not.
  std::function<int32_t(std::string_view key, std::string_view name, int32_t n, std::span<const double> values)>
      SOIL_UPDATE;
  // Whether temperatures are computed: the temperature module's own switch,
  // which it publishes here so that the time loop reads it as a plain flag;
  // null while the module is not built.
  const bool* TEMP_CALC = nullptr;
};

ModuleUpdateOps& module_update_ops();

// Calls the state writer of every module in table order; false at the first
// writer that fails (the writers after it do not run). The temperature and
// water-quality writers run only while the run computes them.
bool module_objects_state_write(bool write_now, double state_value1, double state_value2,
                                bool temperature_on = true, bool quality_on = true);

// The record routines of the system-state file, filled where the state file
// is built.
struct StateRecordOps {
  // Writes the block line "[key]" (the text becomes blank) or reads the next
  // block line into the text without its brackets.
  std::function<bool(std::string_view key, FixedText<17>& text)> STATE_BLOCK;
  // One record of single-precision values: written, or read back into the
  // values with the name and count checked.
  std::function<bool(std::string_view key, std::string_view name, std::span<float> values)> STATE_R4ARR;
  // The error mark of the routines above.
  std::function<bool()> STATE_ERROR;
};

StateRecordOps& state_record_ops();

}  // namespace qx
