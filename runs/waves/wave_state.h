// The one state of the wave module: the wave store of QWELLE_CALC with the
// wave it keeps for its arguments, and the cascades, settings and split
// table of the component routing. Internal to runs/waves/.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "runs/waves/discharge_waves.h"

namespace qx {

struct WaveComponentSettings {
  // Separation: exponents of the base-flow and interflow lines, decay [1/(m3/s)].
  float EXPB = 0.02f, EXPI = 0.5f, DECAY = -0.8f;
  // Surface shares of the urban, fast and slow cascades, interflow and
  // base-flow factors.
  float S1 = 0.333f, S2 = 0.333f, S3 = 0.333f, FI = 1.0f, FB = 1.0f;
  // Output factors.
  float F1 = 1.0f, F2 = 1.0f, F3 = 1.0f, FINT = 1.0f, FBAS = 1.0f;
  // Storage constants [h].
  float K1 = 0.5f, K2 = 1.0f, K3 = 2.5f, K4 = 4.0f, K5 = 5.0f;
};

// What a wave's values depend on: the arguments of QWELLE_CALC but N, the
// reals by their bits.
struct WaveKey {
  int32_t type = -1, nform = 0, step_minutes = 0, NTP = 0;
  uint32_t QB = 0, QMAX = 0;
  std::array<uint32_t, 7> PAR{};
  bool operator==(const WaveKey&) const = default;
};

// The quantities of one wave that every position shares.
struct WaveShape {
  int32_t type = 0, nform = 0, NTP = 0, step_minutes = 0;
  float QB = 0.0f;    // base flow as given [m3/s]
  float QBp = 0.0f;   // max(0, QB), the base under the rise [m3/s]
  float QMAX = 0.0f;  // [m3/s]
  float a = 0.0f, QS = 0.0f, B = 0.0f, EXPN = 0.0f, C = 1.0f;
  float t0 = 0.0f;    // recession origin [d]
  int64_t NPL = 0;    // plateau [steps]
  int64_t J = 0;      // shift [steps]
};

struct WaveState {
  // The store of QWELLE_CALC: the last routed wave (positions 1..8640) [m3/s].
  std::array<float, QWELLE_MAX> QWELLE{};
  int32_t NQWELLE = 0;  // length of the last accepted wave
  // The wave of the last arguments: its shape and its unrouted values
  // 1..wave_count [m3/s].
  bool shape_valid = false;
  WaveKey key;
  WaveShape shape;
  std::array<float, QWELLE_MAX> wave{};
  int32_t wave_count = 0;
  // QWELLE holds the routed wave of `key` with `routed_length` values.
  bool routed_valid = false;
  int32_t routed_length = 0;

  // Component routing: the storages' outflows of the urban, fast surface,
  // slow surface, interflow and base-flow cascades [m3/s].
  std::array<float, 5> R4QURBUFKT{}, R4QOBSCHNELLUFKT{}, R4QOBLANGUFKT{}, R4QINTUFKT{}, R4QBASUFKT{};
  WaveComponentSettings settings;
  bool separation_set = false, shares_set = false, factors_set = false, storage_set = false;
  // Split of the last routed wave: per value surface runoff, interflow,
  // base flow [m3/s].
  std::vector<std::array<float, 3>> M_R4QAUFTLG;
};

WaveState& wave_state();

// The routing of QWELLE_COMPONENTS without forgetting the wave QWELLE_CALC
// keeps (QWELLE_CALC routes with it).
void route_wave_components(int32_t step_minutes, int32_t N, int32_t NTP, float QMAX, std::span<const float> in,
                           int32_t& position_of_max, std::span<float> out);

}  // namespace qx
