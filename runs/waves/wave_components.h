// Runoff-component routing of a discharge wave: the wave is separated into
// base flow, interflow and surface runoff by two straight lines, each
// component's volume is spread evenly over the time to peak, and the
// components pass five cascades of three linear storages (urban, fast and
// slow surface runoff, interflow, base flow). The sum of the cascade
// outflows is the routed wave.
//
// The settings hold their defaults until a setter is called; the three
// surface shares are 0.333 each, so the cascades carry 0.999 of the
// separated surface volume. All arithmetic is single precision. The split
// of the last wave stays in a table of one row per value (surface runoff,
// interflow, base flow) until the next routing.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace qx {

// The two separation lines: from Q1 at step 0 with slope sB [m3/s per
// step] to Bpk at step NTP (base flow) and with slope sI to Ipk
// (interflow).
struct SeparationLines {
  float Q1 = 0.0f;
  float sB = 0.0f;
  float sI = 0.0f;
  float Bpk = 0.0f;
  float Ipk = 0.0f;
};

// The lines of a wave of first value Q1 and last value QN with the current
// separation settings; NTP ≥ 1.
SeparationLines wave_separation_lines(int32_t NTP, float QMAX, float Q1, float QN);

// Routes R4QWELLEIN(1..N) into R4QWELLEOUT(1..N) [m3/s] (the two may be one
// array) and gives the position of its first maximum. A wave without a step
// after its peak (N ≤ NTP) or with NTP below 1 is copied unrouted, its first
// maximum's position given. Nothing happens (position 0) when N is below 1
// or an array holds fewer than N values.
void QWELLE_COMPONENTS(int32_t step_minutes, int32_t N, int32_t NTP, float QMAX, std::span<const float> R4QWELLEIN,
                       int32_t& position_of_max, std::span<float> R4QWELLEOUT);

// One step of a cascade of n (at most 5) linear storages of constant K [h]
// over DT [h]: the mean outflow of the last storage; R4UF holds the
// storages' outflows at the step's end.
float QWELLE_CASCADE(float DT, float inflow, int32_t n, float K, std::array<float, 5>& R4UF);

// The split of value q at step i into base flow B, interflow I and surface
// runoff S [m3/s].
void QWELLE_SPLIT_STEP(int32_t i, float q, int32_t NTP, const SeparationLines& lines, float& B, float& I, float& S);

// The split of every value of q(1..N) into the split table and the
// components' volumes [m3].
void QWELLE_SPLIT(int32_t step_minutes, int32_t N, int32_t NTP, std::span<const float> q, const SeparationLines& lines,
                  float& VB, float& VI, float& VS);

void QWELLE_SET_SEPARATION(float EXPB, float EXPI, float DECAY);
void QWELLE_SET_SHARES(float S1, float S2, float S3, float FI, float FB);
void QWELLE_SET_FACTORS(float F1, float F2, float F3, float FINT, float FBAS);
// Storage constants [h] of the urban, fast and slow surface, interflow and
// base-flow cascades.
void QWELLE_SET_STORAGE(float K1, float K2, float K3, float K4, float K5);
void QWELLE_RESET_SETTINGS();

// n = 0: the number of rows of the split table (0 when there is none).
// Otherwise, for component 1 (surface runoff), 2 (interflow) or 3 (base
// flow), copies that column of rows 1..n (at most the table's rows and
// R4Q's size) into R4Q; 0. Another component copies nothing; 0.
int32_t QWELLE_COMPONENT_SERIES(int32_t component, int32_t n, std::span<float> R4Q);

}  // namespace qx
