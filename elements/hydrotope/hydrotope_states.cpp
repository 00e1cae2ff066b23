// The end-of-step commit of the hydrotopes, their blocks in the
// system-state file, the start-moisture update and the crop-water values a
// catchment asks for.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "core/edit_descriptor.h"
#include "core/lanes.h"
#include "core/fixed_text.h"
#include "core/unit_table.h"
#include "elements/element_index.h"
#include "elements/hydrotope/crop_water.h"
#include "elements/hydrotope/hydrotope_pairs.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "network/state_definition.h"
#include "network/system_state_file.h"

namespace qx {
namespace {

using zero_based::at;

// The commit in two forms (see hydrotope_commit.inc); the processor's
// form is chosen once.
#define QX_COMMIT_NS efl_commit_narrow
// The include defines the same function names in both forms; the namespace macro keeps them apart,
// and this one selects the form. Both are undefined afterwards so that the second round can set
// them anew.
#define QX_COMMIT_WIDE 0
#include "elements/hydrotope/hydrotope_commit.inc"
#undef QX_COMMIT_NS
#undef QX_COMMIT_WIDE
// The wide form's functions are compiled for AVX.
QX_LANES_AVX_BEGIN
#define QX_COMMIT_NS efl_commit_wide
#define QX_COMMIT_WIDE 1
#include "elements/hydrotope/hydrotope_commit.inc"
#undef QX_COMMIT_NS
#undef QX_COMMIT_WIDE
QX_LANES_AVX_END

bool g_efl_commit_wide = lanes::has_avx();

}  // namespace

// Asking for the wide form on a processor without AVX leaves the narrow one; the result tells
// which is in use.
bool efl_commit_use_wide(bool wide) {
  g_efl_commit_wide = wide && lanes::has_avx();
  return g_efl_commit_wide;
}

// The pointer belongs to the form chosen at the time of the call. A later efl_commit_use_wide does
// not reach a pointer already fetched.
EflRecordCommit efl_record_commit() {
  return g_efl_commit_wide ? &efl_commit_wide::commit_record : &efl_commit_narrow::commit_record;
}

void EFL_COMMIT(int32_t iezg, bool network, int32_t first, int32_t count, EflCommitUse use) {
  std::vector<HydrotopeRunState::Committed>& committed = hydrotope_run_state().committed;
  if (g_efl_commit_wide)
    efl_commit_wide::run(iezg, network, first, count, use, committed);
  else
    efl_commit_narrow::run(iezg, network, first, count, use, committed);
}

// The commit runs even when nothing is to be written, and it runs first, so the blocks hold the
// committed values.
bool EFL_STATE_WRITE(int32_t iezg, std::string_view key, bool network, bool write, int32_t first, int32_t count) {
  EFL_COMMIT(iezg, network, first, count);
  return write ? EFL_STATE_IO(iezg, key, first, count) : true;
}

bool EFL_STATE(int32_t iezg, std::string_view key, bool write, int32_t unit) {
  const auto line = [unit](auto&&... items) {
    std::string text;
    ListWriter w(text);
    (w.item(items), ...);
    unit_write_line(unit, text);
  };
  for (int32_t n = 1; n <= EFL_N(); ++n) {
    EFL_RECORD* r = EFL_GET(n);
    if (r == nullptr || r->IEZG != iezg) continue;
    // The order matters to the output: the loop below writes the first ten entries, in this
    // sequence. The later ones are carried over but not written.
    Sums2* sums[] = {&r->SUMMENIED,     &r->SUMMEDURCHNIED,  &r->SUMMEETP,         &r->SUMMEETA,
                     &r->SUMMEETA_INTC, &r->SUMMEINFIL,      &r->SUMMERUNOFF,      &r->SUMMEEXCESS,
                     &r->SUMMEINT,      &r->SUMMEEXX,        &r->SUMMEHNBRUTTO,    &r->SUMMEHNSCHNEEAKK,
                     &r->SUMMEHNSCHNEEAB, &r->SUMMEIRR,      &r->SUMMEUPSTREAM,    &r->SUMMEUIS};
    // Takes the current value over into the second one, for the moistures in the next line as
    // well. This happens with write off too.
    for (Sums2* s : sums) (*s)[1] = (*s)[0];
    for (size_t l = 0; l < 3; ++l) r->BF[l][1] = r->BF[l][0];
    if (!write) continue;
    line("[", trim_right_blanks(key), "_", "EFL", "_", n, "]");
    line("Zustand", "=", STATE_FLAGS8(std::nullopt, 8).view());
    // Ten lines of first values, then ten of second values; after the copying above the two groups
    // are equal.
    for (size_t c = 0; c < 2; ++c)
      for (size_t k = 0; k < 10; ++k) line((*sums[k])[c]);
    line("EFL_Bodenfeuchte", "=", STATE_FLAGS8(std::nullopt, 1).view());
    for (size_t l = 0; l < 3; ++l) {
      line(r->BF[l][0]);
      line(r->BF[l][1]);
    }
  }
  return true;
}

// Handles one block per slot, named from the key, EFL and the slot number: key "A1  " and slot 12
// give A1EFL12. A block that reports another name ends the work with false.
bool EFL_STATE_IO(int32_t iezg, std::string_view key, int32_t first, int32_t count) {
  const std::string_view trimmed = trim_right_blanks(key);
  std::string name;
  for (int32_t n = first; n < first + count; ++n) {
    name.assign(trimmed);
    name += "EFL";
    name += std::to_string(n);
    FixedText<17> text;
    // Called before the slot is examined, so idle slots and those of other catchments get their
    // block call too and the sequence of blocks depends only on first and count.
    STATE_BLOCK(name, text);
    if (!text.empty() && text.view() != name) return false;
    const EFL_RECORD* slot = EFL_GET(n);
    if (slot == nullptr || slot->IEZG != iezg || !slot->LACTIVE) continue;
    // The block carries the slot's number but the values of the record behind it, so EFL_START
    // must have arranged the slots beforehand.
    EFL_RECORD* rp = EFL_GET(slot->IEFLVAL);
    if (rp == nullptr) continue;
    EFL_RECORD& r = *rp;
    if (!state_pairs_block<EflStatePairs>(name, r)) return false;
    if (STATE_ERROR()) return false;
  }
  return !STATE_ERROR();
}

bool EFL_SETPARAM(std::string_view key, bool all_layers, int32_t first, int32_t count, std::string_view param,
                  std::span<const float> values) {
  // An empty list counts as 0, which EFL_STARTMOISTURE raises to its small lower limit.
  const double f = values.empty() ? 0.0 : static_cast<double>(values[0]);
  const HydrotopeRunState& run = hydrotope_run_state();
  for (int32_t s = first; s < first + count; ++s) {
    const EFL_RECORD* slot = EFL_GET(s);
    if (slot == nullptr || !slot->LACTIVE) continue;
    const int32_t ir = slot->IEFLVAL;
    EFL_RECORD* r = EFL_GET(ir);
    if (r == nullptr) continue;
    int32_t lo = 0, hi = 0;
    EFL_LAYERRANGE(ir, all_layers, lo, hi);
    r->BFSUM0 = 0.0;
    if (param != "BF0") continue;
    // The start moisture is formed from the layer values as the start took
    // them, before its calibration, so the factors apply once.
    const bool have = at(ir) < run.uncalibrated.size() && run.uncalibrated[at(ir)].set;
    // The calibrated values are set aside, exchanged for the saved ones during the calculation and
    // put back after it. With a WP factor of 1.1, a WP of 100 thus enters as 110 and not as 121.
    // Without a saved set the record's present values are used.
    const Layers wp = r->WP, fk = r->FK, gpv = r->GPV;
    if (have) {
      r->WP = run.uncalibrated[at(ir)].WP;
      r->FK = run.uncalibrated[at(ir)].FK;
      r->GPV = run.uncalibrated[at(ir)].GPV;
    }
    for (int32_t l = lo; lo > 0 && l <= hi; ++l) EFL_STARTMOISTURE(key, ir, l, f);
    r->WP = wp;
    r->FK = fk;
    r->GPV = gpv;
    r->BFSUM = r->BFSUM0;
  }
  return true;
}

namespace {
// Adds up the crop-water objects of the catchment's records, each weighted by the record's share:
// 0.25 * 0.4 + 0.5 * 0.2 = 0.2. Empty places are skipped, and a catchment without crops gives 0.
// LACTIVE is not consulted.
template <typename Get>
float crop_sum(int32_t iezg, Get get) {
  float sum = 0.0f;
  int32_t first = 0, count = 0;
  EFL_RANGE(iezg, first, count);
  for (int32_t i = first; i < first + count; ++i) {
    const EFL_RECORD* h = EFL_GET(i);
    if (h == nullptr || h->IEZG != iezg) continue;
    for (const auto& cw : h->PTRCWR)
      if (cw) sum += h->AEFRAC * get(*cw);
  }
  return sum;
}
}  // namespace

float EFL_GETIDQ(int32_t iezg) {
  return crop_sum(iezg, [](const CWR_RECORD& cw) { return CWR_GETDEMAND_M3S(cw); });
}
float EFL_GETIAQ(int32_t iezg) {
  return crop_sum(iezg, [](const CWR_RECORD& cw) { return CWR_GETAPPLIED_M3S(&cw); });
}

// The first crop that is not ready decides. A catchment without crop-water objects counts as
// ready, and a hydrotope without irrigation is asked with type 0.
bool EFL_CWRREADY(int32_t iezg) {
  int32_t first = 0, count = 0;
  EFL_RANGE(iezg, first, count);
  for (int32_t i = first; i < first + count; ++i) {
    const EFL_RECORD* h = EFL_GET(i);
    if (h == nullptr || h->IEZG != iezg) continue;
    const int32_t type = h->IRRPTR != nullptr ? h->IRRPTR->TYPE : 0;
    for (const auto& cw : h->PTRCWR)
      if (cw && !CWR_READY(*cw, type)) return false;
  }
  return true;
}

}  // namespace qx
