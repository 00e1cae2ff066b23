// The set-up step "Water quality": the substances of <Path><System>.QUA
// (open on unit 44) read and one quality record built per substance that is
// computed and network element.
#pragma once
#include <cstdint>

namespace qx {

// While water quality is on: writes the step's two console lines, reads the
// substances and builds their records. A file that holds no substance to
// compute switches water quality off for the run, with a log warning naming
// the file; a failure of the reading or of a record sets the error flag.
// The scenario number is accepted for the reading and plays no part.
void SYS_READQUAL(int32_t system, bool& error, int32_t scenario = 0);

}  // namespace qx
