// The time-series service types: TS_BIN gives one binary time-series file
// an object interface (its attributes and a file unit of its own), TS_SERVICE
// carries services on series held in memory. Both are called through
// operation tables: an object holds its type's table, and every operation
// takes the object as its first argument.
//
// Calling order for file work: TSBIN_INIT, then New, then assign CFILENAME
// (and any attribute that differs from its default), then Create, Open,
// Write, Read or Add, each of which opens the file on the object's unit and
// closes it again; then Done. When the object ends, its unit is closed and
// its unit slots are given back.
//
// The module owns the units 11001 to 21000: slot i of M_IFILEHNDL holds
// 11000 + i while it is taken. Failures are negative results; a stored
// failure text goes into M_CMESSAGE and sets M_ISTATUS to -1.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/fixed_text.h"
#include "core/result_codes.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

// The attributes of one series.
struct TS_ATTRIBUTES {
  double R8ERRVALUE = -9999.999;  // the series' missing value
  float R4REPLVALUE = 0.0f;       // replaces a missing value under the gap mode REPLACE
  int32_t IINTERPRETATION = 1;    // TS_INTERPRETATION; its low 16 bits are used
  int32_t IGAPMODE = 0;           // gap mode applied while reading; its low 16 bits are used
  std::optional<std::string> CFILENAME;  // the binary series file; unset until assigned
};

struct TS_BIN;
struct TS_SERVICE;

// The operation table of TS_BIN, in slot order.
struct TsBinOps {
  void (*New)(TS_BIN&);
  int32_t (*Create)(TS_BIN&);
  int32_t (*Open)(TS_BIN&, int32_t mode);
  void (*Close)(TS_BIN&);
  int32_t (*Write)(TS_BIN&, std::span<const double> dates, std::span<const float> values);
  int32_t (*Add)(TS_BIN&, std::span<const double> dates, std::span<const float> values);
  int32_t (*Read)(TS_BIN&, std::vector<double>& dates, std::vector<float>& values);
  void (*Done)(TS_BIN&);
};

// The operation table of TS_SERVICE, in slot order.
struct TsServiceOps {
  void (*IsoDates)(const TS_SERVICE&, std::span<const double> dates, std::vector<DateTextIso>& texts);
  void (*Add)(const TS_SERVICE&, std::span<const double> RDATEADD, std::span<const float> RVALUEADD,
              std::span<const double> RDATE, std::span<const float> RVALUE, std::vector<double>& RDATEOUT,
              std::vector<float>& RVALUEOUT);
  int32_t (*Resample)(const TS_SERVICE&, const TS_BIN& series, int32_t code, int32_t count, DATE_VALUE start,
                      DATE_VALUE end, int32_t n, std::span<const double> R8DATE,
                      std::span<const float> R4VALUE, std::vector<double>& R8DATEOUT,
                      std::vector<float>& R4VALUEOUT);
};

// The parent of TS_BIN; it has no operations of its own.
struct TS_BASE {};

// One binary series file. Made by TSBIN_INIT; neither copied nor moved, so
// that its unit and slots have exactly one owner.
struct TS_BIN : TS_BASE {
  std::unique_ptr<TS_ATTRIBUTES> ATTRIB;  // absent until New
  int32_t IUNIT = 0;                      // 0 when the object has no unit
  const TsBinOps* ops = nullptr;
  std::vector<int32_t> slots;  // the slots of M_IFILEHNDL this object took

  explicit TS_BIN(const TsBinOps* table) : ops(table) {}
  TS_BIN(const TS_BIN&) = delete;
  TS_BIN& operator=(const TS_BIN&) = delete;
  ~TS_BIN();
};

// Holds no data; carries the series services.
struct TS_SERVICE {
  const TsServiceOps* ops = nullptr;
};

// Module storage shared by all objects.
inline constexpr int32_t TS_UNIT_SLOTS = 10000;
inline constexpr int32_t TS_UNIT_BASE = 11000;
struct TsServiceState {
  std::array<int32_t, TS_UNIT_SLOTS> M_IFILEHNDL{};  // slot i at [i - 1]; 0 or less is free
  Text512 M_CMESSAGE;
  int32_t M_ISTATUS = 0;
};
TsServiceState& ts_service_state();
void ts_service_reset();

// Construction with the type's table bound.
TS_BIN TSBIN_INIT();
TS_SERVICE TSSERVICE_INIT();

// The operations of TS_BIN (slots 1 to 5, 7 and 8; slot 6 is TSBIN_ADD in
// timeseries/ts_service_ops.h).
void TSBIN_NEW(TS_BIN& self);
int32_t TSBIN_CREATE(TS_BIN& self);
int32_t TSBIN_OPEN(TS_BIN& self, int32_t mode);
void TSBIN_CLOSE(TS_BIN& self);
int32_t TSBIN_WRITE(TS_BIN& self, std::span<const double> dates, std::span<const float> values);
int32_t TSBIN_READ(TS_BIN& self, std::vector<double>& dates, std::vector<float>& values);
void TSBIN_NOOP(TS_BIN& self);
// Runs when a TS_BIN ends: closes its unit and frees its slots.
void TSBIN_FINAL(TS_BIN& self);

// Slot 1 of TS_SERVICE: the dates as ISO texts YYYY-MM-DDThh:mm:ss and a
// blank; the output stays empty when it cannot be allocated.
void TSSERVICE_ISODATES(const TS_SERVICE& self, std::span<const double> dates, std::vector<DateTextIso>& texts);

// The date moved by count units of the step code (1 y, 2 m, 3 w, 4 d, 5 h,
// 6 n, 7 s); any other code adds one day, whatever the count.
DATE_VALUE TSSERVICE_STEP(DATE_VALUE date, int32_t code, int32_t count);

// A unit of the module (11000 + the first free slot), 0 when all are taken.
int32_t TS_GETUNIT();
// Frees slot 1..10000; any other number is ignored.
void TS_FREEUNIT(int32_t slot);
// Stores the text of the code (when the second argument is given and the code
// is not 0) and returns 0; otherwise returns -1 and stores nothing.
int32_t TS_ERRORTEXT(int32_t code, std::optional<int32_t> second = std::nullopt);
// The text of a code.
std::string TS_ERRORTEXT2(int32_t code);

// Whether the object has its attributes, a unit and a file name.
bool tsbin_initialised(const TS_BIN& self);
// Stores a failure text and sets the status to -1.
void ts_store_message(std::string_view text);

}  // namespace qx
