// The task variables of the current task, numbered from 1 and declared in the
// task's template file, and the parallel value lists of its INPUT and OUTPUT
// variables. A job attribute written as "%" and a variable number refers to a
// variable; the job takes the variable's current value each time it runs.
//
// A declaration line, on the lines after the positioning key (CountVariables
// of [VARIABLES]), has four fields separated by ";": ID;Typ;DataType;Beschreibung.
// Typ must not be empty; DataType is one of "DBLE", "SNGL", "INT", "BOOL",
// "STRING" and "FILE" (stored as "STRING"). Fields are taken as written,
// leading blanks included, trailing blanks dropped, compared exactly. Empty
// lines and lines beginning with "#" are skipped; the line of variable n is the
// first other line whose ID is n, searched to the end of the file.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "core/text_out.h"

namespace qx {

// One task variable: one value slot per data type.
struct TVARIA_REC {
  double dble = 0.0;     // value of a DBLE variable
  float sngl = 0.0f;     // value of a SNGL variable
  int32_t number = 0;    // its slot 1..n
  int32_t identifier = 0;  // searched by TVARIA_FIND
  int32_t ival = 0;      // value of an INT variable
  bool bval = false;     // value of a BOOL variable
  Text512 text;          // value of a STRING (or FILE) variable
  Text512 Typ;           // "INPUT", "OUTPUT" or another text (a plain variable)
  Text512 DataType;      // "DBLE", "SNGL", "INT", "BOOL" or "STRING"
  Text512 Beschreibung;  // description
};

// The value lists of one variable slot, entry k for input element k; only the
// list of an INPUT or OUTPUT variable's data type is ever filled.
struct TINPUT_REC {
  std::vector<double> PTRDBLE;
  std::vector<float> PTRSNGL;
  std::vector<int32_t> PTRINT;
  std::vector<bool> PTRBOOL;
  std::vector<Text512> PTRSTR;
  int32_t Count = 0;  // the task's input count
};

struct TaskVariablesState {
  int32_t n = 0;                        // the announced count (CountVariables)
  ObjectContainer<TVARIA_REC> TVARIA;   // with its identifier table M_ID (TVARIA.ID(i))
  ObjectContainer<TINPUT_REC> TINPUT;   // parallel to TVARIA
  int32_t created = 0;                  // records created since TVARIA_INI; access accepts 1..created
};

TaskVariablesState& tvaria_state();
void tvaria_reset();

// Discards the previous variables and makes room for n (none for n <= 0).
// False after an ERROR entry.
bool TVARIA_INI(int32_t n);
// A new variable (and its empty value lists) in the first free slot: its
// number, or -301 after an ERROR entry.
int32_t TVARIA_CREATE();
// Reads the declaration of variable nr from the file open on the unit, from the
// lines after the key's line of the section. True when found and read without
// error; what was read before a failure stays stored.
bool TVARIA_READ(int32_t nr, int32_t unit, std::string_view file, std::string_view section,
                 std::string_view key);

// Getters and setters by number 1..created; outside, an ERROR entry and the
// neutral result (blank, 0, false; nothing stored).
Text512 TVARIA_GET_STRING(int32_t nr);  // blank when the text is exactly "?"
double TVARIA_GET_DBLE(int32_t nr);
float TVARIA_GET_SNGL(int32_t nr);
int32_t TVARIA_GET_INT(int32_t nr);
bool TVARIA_GET_BOOL(int32_t nr);
// Typ or DataType into the text out (left unchanged outside); its trimmed length.
int32_t TVARIA_GET_TYPE(int32_t nr, TextOut text);
int32_t TVARIA_GET_DATATYPE(int32_t nr, TextOut text);
void TVARIA_LET_STRING(int32_t nr, std::string_view text);
void TVARIA_LET_DBLE(int32_t nr, double value);
void TVARIA_LET_SNGL(int32_t nr, float value);
void TVARIA_LET_INT(int32_t nr, int32_t value);
void TVARIA_LET_BOOL(int32_t nr, bool value);

// The variable number that an attribute value refers to: the integer read from
// at most five characters after a leading "%"; 0 when the value is no
// reference (no "%" first, "%" alone, or no integer after it: "%x" is 0). A
// result below 1 is a literal for the callers.
int32_t TASK_PARAM_NUMBER(std::string_view value);

// The record of variable nr; nullptr outside 1..created.
TVARIA_REC* TVARIA_GETPTR(int32_t nr);
// The first variable whose identifier is the argument.
bool TVARIA_FIND(int32_t identifier, TVARIA_REC*& record);
// Releases the variables (the value lists stay).
void TVARIA_FREE();
std::string_view TVARIA_VERSION();

}  // namespace qx
