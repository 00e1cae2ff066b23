/*
 * Reads the control file in three steps that must run in this order: the count sizes the
 * containers, the element step fills them for each key, and the finish works through the stored
 * controls for their gauges and then reads the groups. DO_CONTROL and HAS_PEG in the system record
 * carry the result of the count to the two later steps, which do nothing once DO_CONTROL is off.
 */
#include "app/sys_read_controls.h"

#include "app/sys_read_gauges.h"
#include "app/system_record.h"
#include "model/controls.h"

namespace qx {

void SYS_READRULES_KTR_COUNT(SYSCONT& sys, bool& error) {
  if (!sys.DO_CONTROL) return;
  KTR_SETSUBSYSTEM(!system_state().settings.start_key.empty());
  int32_t nkakt = 0, nkbil = 0, nkpeg = 0, ngroup = 0;
  const int32_t n = KTR_READ(UNIT_KTR, nkakt, nkbil, nkpeg, ngroup);
  if (n < 1) {
    sys.DO_CONTROL = false;
    return;
  }
  if (!KTR_ALLOCATE(n)) error = true;
  // A count of zero skips the allocation of its container and is no error.
  if (nkakt > 0 && !KAKT_ALLOCATE(nkakt)) error = true;
  if (nkbil > 0 && !KBIL_ALLOCATE(nkbil)) error = true;
  if (nkpeg < 1) {
    sys.HAS_PEG = false;
  } else {
    if (!KPEG_ALLOCATE(nkpeg)) error = true;
    sys.HAS_PEG = true;
  }
  if (ngroup > 0 && !KGRP_ALLOCATE(ngroup)) error = true;
}

void SYS_READRULES_KTR_ELEMENT(const SYSCONT& sys, std::string_view key, int32_t ielem, bool& error,
                               bool& warning) {
  if (!sys.DO_CONTROL) return;
  if (!KTR_READELEM(UNIT_KTR, key, ielem, sys.HAS_JGG, sys.HAS_WGG, sys.HAS_TGG, sys.HAS_PEG, error, warning))
    error = true;
}

void SYS_READRULES_KTR_FINISH(const SYSCONT& sys, bool& error, bool& warning) {
  if (!sys.DO_CONTROL) return;
  if (sys.HAS_PEG) {
    for (int32_t k = 1, n = KTR_COUNT(); k <= n; ++k) {
      if (!KTR_ISPEG(k)) continue;
      // False means that the gauge key is not in the file; other faults come back through the
      // error flag.
      if (!SYS_READPEG(KTR_GETKOBJID(k), UNIT_PEG, error, warning, sys.HAS_JGG, sys.HAS_WGG, sys.HAS_TGG,
                       KTR_GETKEY(k).view(), KTR_GETISYS(k), KTR_GETAKTIV(k)))
        error = true;
    }
  }
  if (!KGRP_READ(UNIT_KTR, sys.HAS_JGG, error, warning)) error = true;
}

}  // namespace qx
