// The value lists of a task's INPUT and OUTPUT variables and their binding to
// one input element at a time.
//
// The lists come from the task's variables file: for variable n a section [n]
// (the number's digits), whose key Name marks where the values begin. The lines
// after the Name line are the values, one per input element in input order;
// lines beginning with "#" are skipped, empty lines count. A line is converted
// by the variable's DataType: STRING the line without its trailing blanks;
// DBLE and SNGL the line read as one real field as wide as the line without its
// trailing blanks (no decimal point: a whole number); INT the same as an
// integer field; BOOL the first character as a one-digit integer (0 or a blank
// false, any other digit true). An empty DBLE, SNGL or INT line cannot be read.
//
// Plain variables (a Typ other than exactly "INPUT" or "OUTPUT") have no list
// and are never bound.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text_out.h"
#include "postproc/task_server/task_variables.h"

namespace qx {

// Reads the lists of every INPUT and OUTPUT variable from the file open on the
// unit, `count` values each (none for a count below 1). True when every list
// was read; after a failure the variables behind it keep empty lists. A count
// above the file's line count cannot be met and is refused with the
// read-failure message before a list is sized.
bool TINPUT_READ(int32_t unit, std::string_view file, int32_t count);
// The list of variable n (data type `data_type`) into its record. The record's
// Count says how many values; the list of that type must already hold them.
bool TINPUT_READ_LIST(TINPUT_REC& record, int32_t unit, std::string_view file, int32_t n,
                      std::string_view data_type);
// Binds every INPUT and OUTPUT variable to input element i: the i-th value of
// its list; outside 1..Count a STRING variable receives a blank, a DBLE, SNGL
// or INT one 0 and a BOOL one false. Always true.
bool TVARIA_SET_INPUT(int32_t i);
// The value-list record of variable n; nullptr outside 1..created.
TINPUT_REC* TINPUT_GETPTR(int32_t n);
// Entry i of variable n's list of the data type into the output of that type.
// Outside 1..Count (or beyond what the list holds) the outputs stay unchanged
// and the result is 0; else the text's trimmed length for "STRING", 0 for the
// other types.
int32_t TINPUT_GET_VALUE(int32_t n, int32_t i, std::string_view data_type, TextOut text, double& dble,
                         float& sngl, int32_t& ival, bool& bval);
// The value of input element i of variable n read straight from the file open
// on the unit (no lists): the i-th counted line after the Name line of section
// [n], converted by the data type into the output of that type; the text out's
// trimmed length. -1 after the read-failure message when the file ends first,
// i is below 1 or the line cannot be converted (and after the Name message when
// the look-up fails).
int32_t TINPUT_READ_VALUE(int32_t unit, std::string_view file, int32_t n, int32_t i,
                          std::string_view data_type, TextOut text, double& dble, float& sngl, int32_t& ival,
                          bool& bval);

}  // namespace qx
