// The end of the step of the groundwater storages and their blocks in the
// system-state file: per storage its volumes ("Storage"), the storages of
// its outflow reservoir ("Soutlet") and the outflows it delivers in the
// next step ("Soutflow", read only where a file holds it).
#include <array>

#include "elements/groundwater/groundwater.h"
#include "network/state_pairs.h"
#include "network/system_state_file.h"

namespace qx {

namespace {

// The outflows a storage delivers in the next step: no pair (the
// groundwater outflow and the overflow [m3/s]), one line of two values,
// read only where a file holds it.
struct GrwOutflowLine {
  GRW_OBJECT& o;
  template <typename Block>
  bool block(Block& b) {
    StatePair<double> v{o.QGW, o.QOB};
    b.pair("Soutflow", v, {.optional = true});
    o.QGW = static_cast<float>(v[0]);
    o.QOB = static_cast<float>(v[1]);
    return true;
  }
};

// A storage's two-level values, listed once in the order of its block: its
// volume [1000 m3] and its outflow reservoir's storage, each at the end of
// the step and at its start (the run's start sets them itself), then its
// outflows.
struct GrwPairs {
  template <typename Fields>
  static void fields(GRW_OBJECT& o, Fields& f) {
    f.split("Storage", o.VOL, o.VOLSTART, {.start = false});
    f.split("Soutlet", o.SNEW, o.SOLD, {.start = false});
    f.hook(GrwOutflowLine{o});
  }
};

// The state file's lines; a line that fails ends the block.
struct GrwBlockLines : StateFileLines {
  static constexpr bool stop_at_failure = true;
};

}  // namespace

bool GRW_STATE_BLOCK(int32_t number) {
  GRW_OBJECT* o = GRW_GET(number);
  if (o == nullptr) return false;
  const std::string_view key = o->CKENSYS.view();
  FixedText<17> text;
  if (!STATE_BLOCK(key, text)) return false;
  const bool reading = STATE_IS_READING();
  if (reading && text.view() != key) return false;
  // What is read is taken over only when every line of the block was read.
  GRW_OBJECT read = *o;
  GRW_OBJECT& target = reading ? read : *o;
  if (!state_pairs_block_with<GrwPairs>(GrwBlockLines{}, key, target)) return false;
  if (STATE_ERROR()) return false;
  if (reading) *o = read;
  return true;
}

bool GRW_STATE_WRITE(bool write_now) {
  const int32_t n = GRW_COUNT();
  for (int32_t i = 1; i <= n; ++i) {
    GRW_OBJECT* o = GRW_GET(i);
    if (o == nullptr) continue;
    state_pairs_commit<GrwPairs>(*o);
    if (write_now && !GRW_STATE_BLOCK(i)) return false;
  }
  return true;
}

bool GRW_STATE_READ() {
  const int32_t n = GRW_COUNT();
  for (int32_t i = 1; i <= n; ++i)
    if (GRW_GET(i) != nullptr && !GRW_STATE_BLOCK(i)) return false;
  return true;
}

}  // namespace qx
