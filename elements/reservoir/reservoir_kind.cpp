#include "elements/reservoir/reservoir_kind.h"

#include "elements/reservoir/reservoir.h"

namespace qx {

void register_reservoir_kind(ElementKindTable& kinds) {
  ElementKindOps& tal = kinds.tal;
  tal.ALLOCATE = TAL_ALLOCATE;
  // The code lists the reader consults, filled once before the first
  // reservoir is read.
  tal.PREPARE = [](int32_t) {
    return TAL_SETKNG_SPO(3, "ENI", 1) && TAL_SETKNG_FKTTYP(2, "QK", 1) && TAL_SETKNG_FKT(11, "AWRHSMNTBUD", 1) &&
           TAL_SETKNG_GRZTYP(2, "GZ", 1) && TAL_SETKNG_GRZ(3, "GBA", 1);
  };
  tal.NEWID = TAL_NEWID;
  tal.READ = TAL_READ_ELEMENT;
  tal.FREE = TAL_FREE;
}

}  // namespace qx
