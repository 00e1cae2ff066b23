// What the rest of the system sees of a basin: its result series (content,
// level, inflow and every release function's discharge), its release
// functions and the values of the maxima and water-balance reports.
#include <algorithm>
#include <string>

#include "elements/basin/basin.h"
#include "network/result_keys.h"
#include "network/state_vector.h"

namespace qx {

namespace {

constexpr std::array<std::string_view, BEK_NKEYS> BEK_UNITS{"  Tsd.m3", "     mNN", "    m3/s"};
constexpr std::string_view BEK_FUNCTION_UNIT = "    m3/s";

// Whether key k takes part in the result series.
bool in_series(int32_t k) {
  const BasinState& s = basin_state();
  return result_key_in_series(s.out_flag, s.state_slot, static_cast<size_t>(k));
}

BEK_RECORD* used(int32_t i) { return i >= 1 && i <= basin_state().NBEKUSED ? BEK_GETPTR(i) : nullptr; }

ResultName result_name(std::string_view key, std::string_view code) {
  return ResultName("       " + std::string(FixedText<4>(key).full()) + "_" + std::string(FixedText<3>(code).full()));
}

float series_value(const BEK_RECORD& r, int32_t k) {
  switch (k) {
    case 0: return static_cast<float>(r.VOLBEK[0] / 1000.0);
    case 1: return bek_level_at(r, r.VOLBEK[0]);
    default: return static_cast<float>(r.QZU);
  }
}

}  // namespace

void BEK_OUTFLAGS(BekSelection selected) { result_keys_flags(basin_state().out_flag, selected, "BEK", BEK_KEYS); }

void BEK_STATEIDX() { result_keys_slots(basin_state().state_slot, BEK_KEYS); }

int32_t BEK_OUTPUT(int32_t i, std::string_view key, int32_t nmax, std::span<ResultName> TXT,
                   std::span<ResultName> TXTUNITS) {
  const BEK_RECORD* r = BEK_GETPTR(i);
  const int32_t nfun = r != nullptr ? r->NFUN : 0;
  if (nmax < nfun + BEK_NKEYS) return -1;
  const size_t room = std::min({static_cast<size_t>(nmax), TXT.size(), TXTUNITS.size()});
  for (size_t j = 0; j < room; ++j) TXT[j] = TXTUNITS[j] = ResultName();
  size_t n = 0;
  const auto put = [&](std::string_view code, std::string_view unit) {
    if (n >= room) return;
    TXT[n] = result_name(key, code);
    TXTUNITS[n] = ResultName("       " + std::string(unit));
    ++n;
  };
  for (int32_t k = 0; k < BEK_NKEYS; ++k)
    if (in_series(k)) put(BEK_KEYS[static_cast<size_t>(k)], BEK_UNITS[static_cast<size_t>(k)]);
  for (int32_t f = 0; f < nfun; ++f) put(r->KENFUN[static_cast<size_t>(f)].full(), BEK_FUNCTION_UNIT);
  return static_cast<int32_t>(n);
}

int32_t BEK_NOUTVALUES(int32_t i) {
  const BEK_RECORD* r = BEK_GETPTR(i);
  int32_t n = r != nullptr ? r->NFUN : 0;
  for (int32_t k = 0; k < BEK_NKEYS; ++k)
    if (in_series(k)) ++n;
  return n;
}

int32_t BEK_OUTVALUES(int32_t i, std::span<float> VALUE) {
  BasinState& s = basin_state();
  const BEK_RECORD* r = BEK_GETPTR(i);
  if (r == nullptr) return 0;
  for (size_t f = 0; f < BEK_MAXFUN; ++f) s.fun_q[f] = f < static_cast<size_t>(r->NFUN) ? r->FKTQAB[f] : 0.0f;
  size_t n = 0;
  const auto put = [&](float v) {
    if (n < VALUE.size()) VALUE[n] = v;
    ++n;
  };
  const bool inside = used(i) != nullptr;
  for (int32_t k = 0; k < BEK_NKEYS; ++k)
    if (in_series(k)) put(k == 1 && !inside ? 0.0f : series_value(*r, k));
  for (int32_t f = 0; f < r->NFUN; ++f) put(s.fun_q[static_cast<size_t>(f)]);
  return static_cast<int32_t>(std::min(n, VALUE.size()));
}

int32_t BEK_NFUN(int32_t i) {
  const BEK_RECORD* r = used(i);
  return r != nullptr ? r->NFUN : 0;
}

int32_t BEK_GETFUNQ(int32_t i, int32_t n, std::span<StateName> CKNG, std::span<double> values) {
  const BEK_RECORD* r = used(i);
  if (r == nullptr || n > r->NFUN) return 0;
  for (size_t f = 0; f < static_cast<size_t>(std::max(n, 0)) && f < CKNG.size() && f < values.size(); ++f) {
    CKNG[f] = r->KENFUN[f].full();
    values[f] = static_cast<double>(r->FKTQAB[f]);
  }
  return r->NFUN;
}

int32_t BEK_GETKENFUN(int32_t i, int32_t n, std::span<StateName> codes) {
  const BEK_RECORD* r = used(i);
  if (r == nullptr || n > r->NFUN) return 0;
  for (size_t f = 0; f < static_cast<size_t>(std::max(n, 0)) && f < codes.size(); ++f) codes[f] = r->KENFUN[f].full();
  return r->NFUN;
}

int32_t BEK_GETFUNOUTLET(int32_t i, int32_t n, std::span<int32_t> IABNR) {
  const BEK_RECORD* r = used(i);
  if (r == nullptr || n > r->NFUN) return 0;
  for (size_t f = 0; f < static_cast<size_t>(std::max(n, 0)) && f < IABNR.size(); ++f) IABNR[f] = r->IABSYS[f];
  return r->NFUN;
}

double BEK_GETVOLMAX(int32_t i) {
  const BEK_RECORD* r = used(i);
  return r != nullptr ? r->VOLMAX : 0.0;
}

double BEK_GETSTARTVOL(int32_t i) {
  const BEK_RECORD* r = used(i);
  return r != nullptr ? std::min(r->VOLMAX, r->VOLSTART) : 0.0;
}

void BEK_GETBALANCE(int32_t i, double& VOLZU, double& VOLAB, double& VOLSURFACE) {
  const BEK_RECORD* r = used(i);
  VOLZU = r != nullptr ? r->VOLZU[0] : 0.0;
  VOLAB = r != nullptr ? r->VOLAB[0] : 0.0;
  VOLSURFACE = r != nullptr ? r->VOLSURFACE[0] : 0.0;
}

double BEK_GETVOL(int32_t i, float level) {
  const BEK_RECORD* r = used(i);
  if (r == nullptr) return 0.0;
  return level <= 0.0f ? r->VOLBEK[0] : bek_volume_at(*r, level);
}

float BEK_GETWSP(int32_t i, double& volume) {
  const BEK_RECORD* r = used(i);
  if (r == nullptr) return 0.0f;
  if (volume <= 0.0) volume = r->VOLBEK[0];
  return bek_level_at(*r, volume);
}

}  // namespace qx
