// The attribute rows with the German messages of the statistics family and
// the helpers of their texts, which the statistics and the calculation job
// types share: a library of the task modules of its own, which they include
// instead of one another's headers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "postproc/task_server/attribute_readers.h"
#include "postproc/task_server/job_attributes.h"

namespace qx {

// A statistics row: the plain lookup with the family's messages. Every text
// is the section, ":Attribut", the key in double quotes and a tail: a read
// error " kann nicht gelesen werden!" (ERROR, READ fails) unless the row gives
// its own not-read tail (then a WARNING and the absent value); a VARIABLE row
// without a reference " ist nicht als Variable gesetzt!"; an empty key the
// absent value and the WARNING with the row's not-found tail.
template <class Job>
constexpr JobAttribute<Job> stat_row(JobAttribute<Job> row) {
  row.lookup = AttrLookup::plain;
  if (!row.not_read.given()) {
    row.not_read = AttrText(attr_head_attribut, " kann nicht gelesen werden!");
  } else {
    row.unreadable_warns = true;
  }
  if (!row.not_found.given()) row.not_found = AttrText(attr_head_attribut);
  row.not_variable = AttrText(attr_head_attribut, " ist nicht als Variable gesetzt!");
  return row;
}

// The temporary name's middle of the family's outputs ("%<n>taskstatOut.tmp$"
// names the file of an Output variable that holds no text).
inline constexpr std::string_view kStatTemporary = "taskstatOut";

// A statistics not-found or not-read text: the family's head and the tail.
constexpr AttrText stat_tail(std::string_view tail) { return AttrText(attr_head_attribut, tail); }

// The page of the job types: the texts of the rows and values that the
// statistics and calculation job types share.
inline constexpr std::string_view kStatDocInput =
    "The binary series the job reads, given as a task variable `%n` whose value is its file name (a file name "
    "written here is refused and READ fails). A variable without a value fails the job for that input element.";
inline constexpr std::string_view kStatDocOutput =
    "The result file the job writes anew, given as a task variable `%n` (a file name written here is refused and "
    "READ fails). A variable without a value makes the job write `%<n>taskstatOut.tmp$` in the working folder and "
    "give the variable that name, so that the later jobs of the task read it.";
inline constexpr std::string_view kStatDocKey =
    "A text written as `Key=` into the header of the result file, e.g. the name of the series. Absent or empty: "
    "blank, with a WARNING.";
inline constexpr std::string_view kStatDocPeriods =
    "ALL: every value\n"
    "JAN, FEB, MRZ, APR, MAI, JUN, JUL, AUG, SEP, OKT, NOV, DEZ: only the values of that calendar month\n"
    "HYO: every value (the hydrological year)\n"
    "KAL: every value (the calendar year)\n"
    "SOM: only the values of May to October\n"
    "WIN: only the values of November to April";
inline constexpr std::string_view kStatDocInterpretation =
    "1: interpolated linearly between the dates (INTERPOL)\n"
    "2: a value holds from its date to the next (BLOCKR)\n"
    "3: a value holds over the interval that ends at its date (BLOCKL)\n"
    "4: a cumulative sum (SUMME)\n"
    "5: the sum over the interval that ends at its date (SUMDT)";

// The next item of the rows after a key line: the first blank- or
// comma-delimited word of the next line that is not empty, passing over lines
// whose item is empty or begins with "*" or "#". False at the end of the file.
bool stat_next_row_item(int32_t unit, std::string& item);

// "<section>:Attribut \"<key>\"" and the tail.
std::string stat_attr_msg(std::string_view section, std::string_view key, std::string_view tail);
// The PROGRESS entry " ---" + text.
void stat_progress(std::string_view text);

}  // namespace qx
