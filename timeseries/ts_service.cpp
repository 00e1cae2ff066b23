#include "timeseries/ts_service.h"

#include <algorithm>
#include <new>

#include "core/file_units.h"
#include "core/result_codes.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/period_reader.h"
#include "timeseries/ts_service_ops.h"

namespace qx {

namespace {

TsServiceState g_ts_service;

constexpr TsBinOps kTsBinOps = {TSBIN_NEW,  TSBIN_CREATE, TSBIN_OPEN, TSBIN_CLOSE,
                                TSBIN_WRITE, TSBIN_ADD,   TSBIN_READ, TSBIN_NOOP};
constexpr TsServiceOps kTsServiceOps = {TSSERVICE_ISODATES, TSSERVICE_ADD, TSSERVICE_RESAMPLE};

// The first free slot (1-based), 0 when all are taken.
int32_t take_slot() {
  auto& table = ts_service_state().M_IFILEHNDL;
  for (int32_t i = 1; i <= TS_UNIT_SLOTS; ++i) {
    if (table[static_cast<size_t>(i - 1)] <= 0) {
      table[static_cast<size_t>(i - 1)] = TS_UNIT_BASE + i;
      return i;
    }
  }
  return 0;
}

// The unit letters of the step codes 1 to 7.
constexpr const char* kStepLetters[] = {"y", "m", "w", "d", "h", "n", "s"};

}  // namespace

TsServiceState& ts_service_state() { return g_ts_service; }
void ts_service_reset() { g_ts_service = TsServiceState{}; }

TS_BIN::~TS_BIN() { TSBIN_FINAL(*this); }

TS_BIN TSBIN_INIT() { return TS_BIN(&kTsBinOps); }
TS_SERVICE TSSERVICE_INIT() { return TS_SERVICE{&kTsServiceOps}; }

bool tsbin_initialised(const TS_BIN& self) {
  return self.ATTRIB != nullptr && self.IUNIT != 0 && self.ATTRIB->CFILENAME.has_value();
}

void ts_store_message(std::string_view text) {
  ts_service_state().M_CMESSAGE = text;
  ts_service_state().M_ISTATUS = -1;
}

void TSBIN_NEW(TS_BIN& self) {
  if (!self.ATTRIB) {
    try {
      self.ATTRIB = std::make_unique<TS_ATTRIBUTES>();
    } catch (const std::bad_alloc&) {
      ts_store_message(TS_ERRORTEXT2(TS_RC_ALLOC));
      return;
    }
  }
  const int32_t slot = take_slot();
  if (slot == 0) {
    self.IUNIT = 0;
    return;
  }
  self.IUNIT = TS_UNIT_BASE + slot;
  self.slots.push_back(slot);
}

int32_t TSBIN_CREATE(TS_BIN& self) {
  if (!tsbin_initialised(self)) return TS_RC_NOT_INITIALISED;
  const int32_t rc = FILE_OPEN_CHECKED(self.IUNIT, *self.ATTRIB->CFILENAME, 3);
  FILE_CLOSE(self.IUNIT);
  return rc < 0 ? rc : 0;
}

int32_t TSBIN_OPEN(TS_BIN& self, int32_t mode) {
  if (self.IUNIT == 0 || !self.ATTRIB || !self.ATTRIB->CFILENAME) return TS_RC_OPEN;
  const int32_t rc = FILE_OPEN_CHECKED(self.IUNIT, *self.ATTRIB->CFILENAME, mode);
  FILE_CLOSE(self.IUNIT);
  return rc < 0 ? rc : 0;
}

void TSBIN_CLOSE(TS_BIN& self) { FILE_CLOSE(self.IUNIT); }

int32_t TSBIN_WRITE(TS_BIN& self, std::span<const double> dates, std::span<const float> values) {
  if (self.IUNIT == 0 || !self.ATTRIB || !self.ATTRIB->CFILENAME) return TS_RC_NOT_INITIALISED;
  const int32_t n = static_cast<int32_t>(std::min<size_t>({dates.size(), values.size(), INT32_MAX}));
  const int32_t rc = BIN_WRITESERIES(self.IUNIT, *self.ATTRIB->CFILENAME, false, n, dates, values);
  if (rc < 0) return rc;
  FILE_CLOSE(self.IUNIT);
  return 0;
}

int32_t TSBIN_READ(TS_BIN& self, std::vector<double>& dates, std::vector<float>& values) {
  dates.clear();
  dates.shrink_to_fit();
  values.clear();
  values.shrink_to_fit();
  if (!tsbin_initialised(self)) return TS_RC_NOT_INITIALISED;
  const std::string& name = *self.ATTRIB->CFILENAME;
  int32_t first = 0, last = 0;
  const int32_t count = BIN_OPEN(self.IUNIT, name, DateParts{}, DateParts{}, first, last);
  FILE_CLOSE(self.IUNIT);
  if (count <= 0) return TS_RC_READ;
  try {
    dates.resize(static_cast<size_t>(count));
    values.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    dates.clear();
    values.clear();
    return FILE_RC_NO_MEMORY;
  }
  int32_t gaps = 0;
  const TS_ATTRIBUTES& a = *self.ATTRIB;
  const int32_t rc = BIN_READRANGE(self.IUNIT, name, first, last, low16(a.IINTERPRETATION), low16(a.IGAPMODE),
                                   a.R8ERRVALUE, a.R4REPLVALUE, gaps, count, dates, values);
  FILE_CLOSE(self.IUNIT);
  // The arrays hold exactly the values read.
  const size_t kept = rc > 0 ? static_cast<size_t>(rc) : 0;
  dates.resize(kept);
  values.resize(kept);
  return rc;
}

void TSBIN_NOOP(TS_BIN&) {}

void TSBIN_FINAL(TS_BIN& self) {
  if (self.IUNIT != 0) FILE_CLOSE(self.IUNIT);
  for (int32_t slot : self.slots) TS_FREEUNIT(slot);
  self.slots.clear();
  self.IUNIT = 0;
}

void TSSERVICE_ISODATES(const TS_SERVICE&, std::span<const double> dates, std::vector<DateTextIso>& texts) {
  texts.clear();
  texts.shrink_to_fit();
  try {
    texts.reserve(dates.size());
  } catch (const std::bad_alloc&) {
    return;
  }
  for (double d : dates) texts.push_back(DATE_R82ISO(d));
}

DATE_VALUE TSSERVICE_STEP(DATE_VALUE date, int32_t code, int32_t count) {
  int32_t weekday = 0;
  if (code < 1 || code > 7) return DATE_ADD(date, 1, "d", weekday);
  return DATE_ADD(date, count, kStepLetters[code - 1], weekday);
}

int32_t TS_GETUNIT() {
  const int32_t slot = take_slot();
  return slot == 0 ? 0 : TS_UNIT_BASE + slot;
}

void TS_FREEUNIT(int32_t slot) {
  if (slot >= 1 && slot <= TS_UNIT_SLOTS) ts_service_state().M_IFILEHNDL[static_cast<size_t>(slot - 1)] = 0;
}

int32_t TS_ERRORTEXT(int32_t code, std::optional<int32_t> second) {
  if (!second || code == 0) return -1;
  ts_store_message(TS_ERRORTEXT2(code));
  return 0;
}

std::string TS_ERRORTEXT2(int32_t code) {
  switch (code) {
    case TS_RC_CREATE: return "ORVELTS: Error while creating timeseries file";
    case TS_RC_OPEN: return "ORVELTS: Error while opening a timeseries file";
    case TS_RC_ALLOC: return "ORVELTS: Allocation error";
    case TS_RC_NOT_INITIALISED:
      return "ORVELTS: Initialisation missing, use routine New() as first call. Define filename (when using "
             "netcdf file also the parameter prior to open a netcdf file).";
    case TS_RC_READ: return "ORVELTS: Error while reading timeseries file";
    case TS_RC_DIMENSIONS:
      return "ORVELTS: Dimensions of date and values are inhomogeneous, check the allocation of both.";
    case TS_RC_NO_ATTRIBUTES: return "ORVELTS: Timeseries attributes are missing or not allocated.";
    case TS_RC_NETCDF_DIMENSIONS:
      return "ORVELTS: Dimensions of parameter must be 2 for netcdf conversion to asc raster format.";
    default: return "ORVELTS: unknown error number";
  }
}

}  // namespace qx
