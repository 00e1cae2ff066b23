// The water one element step exchanges with the groundwater storages.
//
// A step does not reach into the storages. What it gives to a storage (the
// base flow of a catchment, the outflow of an outlet) and what it asks of
// one (a withdrawal) it records here, in the order it makes them; the
// element pass applies the records to the storages right after the step,
// in that order, through the groundwater's own operations. A step needs
// the answer to a withdrawal at once: the exchange gives it from the
// volumes the storages hold, which the pass hands over at the start of
// every pass and which every withdrawal lowers as the storage will, so the
// answer is the one the storage gives when the record is applied.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace qx {

// What a storage holding `volume` [1000 m3] gives of a discharge q [m3/s]
// asked for over a step of dtsec seconds, and the volume it keeps: q while
// the step's dt x q is not more than the volume, else all the volume holds;
// nothing from an empty (or overdrawn) storage or over a step without
// length. The groundwater's withdrawal and the exchange's answer are both
// this one function.
inline float groundwater_take(double& volume, int32_t dtsec, float q) {
  if (!(volume > 0.0) || dtsec <= 0) return 0.0f;
  const float dt = static_cast<float>(dtsec);
  const float dv = dt * q / 1000.0f;  // [1000 m3]
  if (static_cast<double>(dv) > volume) {
    const float taken = static_cast<float>(volume * 1000.0 / static_cast<double>(dt));
    volume = 0.0;
    return taken;
  }
  volume -= static_cast<double>(dt * q / 1000.0f);
  return q;
}

// One record of a step's exchange.
struct GroundwaterTransfer {
  int32_t storage = 0;     // the storage's number
  float discharge = 0.0f;  // [m3/s] the inflow given, or the withdrawal asked for
  float granted = 0.0f;    // [m3/s] of a withdrawal: what the storage gives
  bool withdrawal = false;
};

class GroundwaterExchange {
 public:
  // --- The element pass ---------------------------------------------------
  // At the start of a pass: the volumes [1000 m3] the storages 1..n hold
  // (at n - 1 for storage n; the exchange lowers them by what it grants)
  // and the step length [s]. Without volumes nothing can be withdrawn.
  void start_pass(std::span<double> volumes, int32_t dtsec) {
    volume_ = volumes;
    dtsec_ = dtsec;
  }
  // The records of the step, in the order they were made.
  std::span<const GroundwaterTransfer> transfers() const { return transfers_; }
  bool empty() const { return transfers_.empty(); }
  // Once the pass has applied the records.
  void clear() { transfers_.clear(); }

  // --- The step -------------------------------------------------------------
  // Gives q [m3/s] to the inflow of storage `storage` in this step; nothing
  // for a number below 1.
  void add_inflow(int32_t storage, float q) {
    if (storage >= 1) transfers_.push_back({storage, q, 0.0f, false});
  }
  // Asks storage `storage` for q [m3/s] in this step: the discharge it
  // gives, as far as its volume allows; 0 for a number outside 1..n.
  float withdraw(int32_t storage, float q) {
    if (storage < 1) return 0.0f;
    const size_t k = static_cast<size_t>(storage - 1);
    const float granted = k < volume_.size() ? groundwater_take(volume_[k], dtsec_, q) : 0.0f;
    transfers_.push_back({storage, q, granted, true});
    return granted;
  }

 private:
  std::span<double> volume_;
  int32_t dtsec_ = 0;
  std::vector<GroundwaterTransfer> transfers_;
};

}  // namespace qx
