// The removal of a file that is about to be written anew, and the files the
// run reads as its input, which no output may remove or replace.
//
// A writer opens an output under its name as written when no file matches it,
// and an existing file is found ignoring letter case only for reading: the
// removal looks at exactly the name the writer creates (its folders matched
// as the writer matches them) and never at another spelling of it.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace qx {

// Records a file the run reads as its input: the run-control file, the
// system's files, the domain catalogue, the task server's task, template and
// variables files. A name under which no file exists records nothing; a file
// recorded twice is kept once.
void run_input_add(std::string_view name);
// Whether `name` names a recorded input file, in any letter case: as a reader
// or writer finds it, or as the same name in the same folder. `which` (when
// given) gets the recorded name.
bool run_input_named(std::string_view name, std::string* which = nullptr);
// Forgets every recorded input (a new job).
void run_inputs_reset();

// What the removal of one output did.
enum class OutputRemoval {
  Absent,    // no file under the name the writer creates: nothing removed
  Removed,   // the regular file under that name was unlinked
  Kept,      // the file stays: an input names it, a unit holds it, it is a
             // folder or a symbolic link, or the system refused the unlink
  Special,   // the name is a FIFO, device or socket: refused, untouched
  RunInput,  // the name is a file the run reads as its input: refused, untouched
};

// Removes the file that a writer of the output `name` (blanks at its end
// ignored) replaces, so that a writer that then fails leaves none of an
// earlier run. Only a regular file under exactly the name the writer creates
// is unlinked. It stays when one of `inputs` (names the same run reads, as
// their texts stand) names it in any letter case (the same last part in the
// same folder, or a hard link of it), when a unit holds it open,
// when it is a folder (its writer fails on it and says so) and when it is a
// symbolic link (the writer writes through it). Refused, with nothing
// touched, are a name under which the writer would find a FIFO, device or
// socket (`Special`) and a name that names a file the run reads as its input
// in any letter case (`RunInput`): the caller reports them and does not
// write the output.
OutputRemoval remove_output_file(std::string_view name, std::span<const std::string> inputs = {});

}  // namespace qx
