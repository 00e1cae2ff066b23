// The run's start of the water quality (records back to their creation
// values, the links, the start masses of reservoirs), the end-of-step commit
// and the module's registration in the tables of the network.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/lanes.h"
#include "elements/quality/quality.h"
#include "elements/quality/quality_internal.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/kind_traits.h"
#include "network/run_context.h"
#include "network/system_state_file.h"

namespace qx {

bool qual_links_build() {
  QualityState& st = quality_state();
  st.links_ready = false;
  const size_t na = static_cast<size_t>(st.n_active);
  if (na == 0 || st.nsys <= 0) {
    st.link_first.assign(static_cast<size_t>(st.nsys) + 1, 0);
    st.links.clear();
    st.links_ready = true;
    return true;
  }
  try {
    st.link_first.assign(static_cast<size_t>(st.nsys) + 1, 0);
    st.links.clear();
    for (int32_t e = 1; e <= st.nsys; ++e) {
      st.link_first[static_cast<size_t>(e - 1)] = static_cast<uint32_t>(st.links.size());
      const QUAL_ELEM_RECORD& r = st.records[static_cast<size_t>(e - 1) * na];
      for (const int32_t u : r.IZU) {
        if (u == 0) break;
        if (u < 1 || u > st.nsys) continue;
        const QUAL_ELEM_RECORD& up = st.records[static_cast<size_t>(u - 1) * na];
        for (uint8_t k = 0; k < 3; ++k)
          if (up.IAB[k] == e) st.links.push_back({static_cast<uint32_t>(static_cast<size_t>(u - 1) * na), k});
      }
    }
    st.link_first[static_cast<size_t>(st.nsys)] = static_cast<uint32_t>(st.links.size());
  } catch (const std::bad_alloc&) {
    st.link_first.clear();
    st.links.clear();
    return false;
  }
  st.links_ready = true;
  return true;
}

bool QUAL_START() {
  QualityState& st = quality_state();
  // What a run before this one left in the records goes: every value back
  // to what the record was created with; the reaches' starts give the
  // translation buffers anew.
  for (QUAL_ELEM_RECORD& r : st.records) {
    QUAL_ELEM_RECORD fresh;
    fresh.ISYS = r.ISYS;
    fresh.NRSYS = r.NRSYS;
    fresh.IPARAM = r.IPARAM;
    fresh.IOBJ = r.IOBJ;
    fresh.KSYS = r.KSYS;
    fresh.IZU = r.IZU;
    fresh.IAB = r.IAB;
    fresh.LOUT = r.LOUT;
    fresh.KENSYS = r.KENSYS;
    fresh.NAMSYS = r.NAMSYS;
    fresh.PTRCOMP = std::move(r.PTRCOMP);
    std::fill(fresh.PTRCOMP.begin(), fresh.PTRCOMP.end(), 0.0f);
    r = std::move(fresh);
  }
  return qual_links_build();
}

void QUAL_STARTMASSES(bool state_was_read) {
  if (state_was_read) return;
  QualityState& st = quality_state();
  const QualityReservoirOps& ops = st.reservoirs;
  if (ops.TAL_GETQUAL == nullptr) return;
  const int32_t dt = run_context().dtsec;
  if (dt <= 0) return;
  std::array<QualCode, QUAL_NSUBST_MAX> codes{};
  std::array<float, QUAL_NSUBST_MAX> values{};
  const int32_t n = ELEM_COUNT();
  for (int32_t e = 1; e <= n; ++e) {
    const ELEMENT_RECORD* el = ELEM_GET(e);
    if (el == nullptr || !kind_traits(el->KSYS).quality_start_concentrations) continue;
    const ElementKindOps* kind = element_kind_ops(el->KSYS);
    if (kind == nullptr || kind->storage == nullptr || kind->storage->GETVOL == nullptr) continue;
    const int32_t m = std::clamp(ops.TAL_GETQUAL(el->IDOBJ, codes, values), 0, QUAL_NSUBST_MAX);
    // The volume the reservoir starts with, however it was set: [m3].
    const double v = kind->storage->GETVOL(el->IDOBJ, 0.0f);
    for (int32_t i = 0; i < m; ++i) {
      const size_t k = static_cast<size_t>(i);
      values[k] = static_cast<float>(static_cast<double>(values[k]) * 0.001 * v / static_cast<double>(dt));
    }
    QUAL_SETSTARTVOL(e, m, std::span<const QualCode>(codes.data(), static_cast<size_t>(m)),
                     std::span<const float>(values.data(), static_cast<size_t>(m)));
  }
}

namespace {

// Where the pairs of a record begin [bytes from its start], and whether
// they lie side by side up to the end of CREAC as the record declares them.
struct QualPairSweep {
  size_t first = 0;
  size_t creac = 0;  // where CREAC begins
  bool contiguous = false;
};

QualPairSweep qual_pair_sweep() {
  const QUAL_ELEM_RECORD probe;
  const char* base = reinterpret_cast<const char*>(&probe);
  const size_t first = static_cast<size_t>(reinterpret_cast<const char*>(probe.QZU.data()) - base);
  const size_t freac = static_cast<size_t>(reinterpret_cast<const char*>(probe.FREAC.data()) - base);
  const size_t creac = static_cast<size_t>(reinterpret_cast<const char*>(probe.CREAC.data()) - base);
  const size_t end = static_cast<size_t>(reinterpret_cast<const char*>(probe.CREAC.data() + QUAL_NREAC_MAX) - base);
  constexpr size_t before_reactors = QUAL_NPAIRS - 2 * QUAL_NREAC_MAX;
  return {first, creac,
          end - first == QUAL_NPAIRS * sizeof(QualPair) && freac - first == before_reactors * sizeof(QualPair) &&
              creac - freac == QUAL_NREAC_MAX * sizeof(QualPair)};
}

// previous := current for the n pairs at p, two pairs at a time (in one
// register where the processor has four-float registers).
template <size_t N>
inline void qual_commit_pairs_n(char* p) {
  size_t i = 0;
#pragma GCC unroll 20
  for (; i + 2 <= N; i += 2) lanes::duplicate_firsts(reinterpret_cast<float*>(p + i * sizeof(QualPair)));
  for (; i < N; ++i) {
    char* pair = p + i * sizeof(QualPair);
    std::memcpy(pair + sizeof(float), pair, sizeof(float));
  }
}

inline void qual_commit_pairs(char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char* pair = p + i * sizeof(QualPair);
    std::memcpy(pair + sizeof(float), pair, sizeof(float));
  }
}

}  // namespace

bool QUAL_STATE_WRITE(bool write_now) {
  QualityState& st = quality_state();
  static const QualPairSweep sweep = qual_pair_sweep();
  constexpr size_t before_reactors = QUAL_NPAIRS - 2 * QUAL_NREAC_MAX;
  const auto commit = [](QualPair& p) { p[1] = p[0]; };
  QUAL_ELEM_RECORD* const all = st.records.data();
  const size_t n_records = st.records.size();
  constexpr size_t ahead = 4;
  for (size_t i = 0; i < n_records; ++i) {
    QUAL_ELEM_RECORD& r = all[i];
    if (i + ahead < n_records) qual_prefetch_step_lines(all + i + ahead, 1);
    const size_t nreac = std::min<size_t>(r.NREAC_COMMIT, QUAL_NREAC_MAX);
    if (sweep.contiguous) [[likely]] {
      // The pairs up to the first reactor's and the first reactor's
      // concentration; the other reactors only while they may have moved.
      char* base = reinterpret_cast<char*>(&r);
      qual_commit_pairs_n<before_reactors + 1>(base + sweep.first);
      qual_commit_pairs_n<1>(base + sweep.creac);
      if (nreac > 1) [[unlikely]] {
        qual_commit_pairs(base + sweep.first + (before_reactors + 1) * sizeof(QualPair), nreac - 1);
        qual_commit_pairs(base + sweep.creac + sizeof(QualPair), nreac - 1);
      }
    } else {
      commit(r.QZU);
      commit(r.CZU);
      commit(r.FZU);
      commit(r.FVOL);
      commit(r.CVOL);
      commit(r.VOL);
      for (size_t j = 0; j < 3; ++j) {
        commit(r.QAB[j]);
        commit(r.CAB[j]);
        commit(r.FAB[j]);
      }
      for (size_t j = 0; j < nreac; ++j) {
        commit(r.FREAC[j]);
        commit(r.CREAC[j]);
      }
    }
    r.NREAC_COMMIT = 1;
    if (r.LTRANS && r.NCOMP >= 1 && r.PTRCOMP.size() > static_cast<size_t>(r.NCOMP)) [[unlikely]]
      for (size_t i = static_cast<size_t>(r.NCOMP); i >= 1; --i) r.PTRCOMP[i] = r.PTRCOMP[i - 1];
  }
  return write_now ? QUAL_STATE_IO() : true;
}

namespace {

// A block or sub-block line in the file's direction: false when the name
// read is not blank and differs from the one expected.
bool block_line(std::string_view name, bool sub) {
  FixedText<17> text;
  const bool ok = sub ? STATE_SUBBLOCK(name, text) : STATE_BLOCK(name, text);
  if (!ok) return false;
  return text.view().empty() || text.view() == trim_right_blanks(name);
}

bool pair_line(std::string_view key, std::string_view name, QualPair& p) {
  return STATE_R4ARR(key, name, std::span<float>(p));
}

// The lines of one element record.
bool record_lines(std::string_view key, QUAL_ELEM_RECORD& r) {
  // A record read may hold any pair: the next commit takes every reactor.
  if (STATE_IS_READING()) r.NREAC_COMMIT = QUAL_NREAC_MAX;
  for (const auto& [name, p] : {std::pair<std::string_view, QualPair*>{"QZU", &r.QZU},
                                std::pair<std::string_view, QualPair*>{"CZU", &r.CZU},
                                std::pair<std::string_view, QualPair*>{"FZU", &r.FZU},
                                std::pair<std::string_view, QualPair*>{"FVOL", &r.FVOL},
                                std::pair<std::string_view, QualPair*>{"CVOL", &r.CVOL},
                                std::pair<std::string_view, QualPair*>{"VOL", &r.VOL}})
    if (!pair_line(key, name, *p)) return false;
  for (const auto& [name, arr] : {std::pair<std::string_view, std::array<QualPair, QUAL_NAB_MAX>*>{"QAB", &r.QAB},
                                  std::pair<std::string_view, std::array<QualPair, QUAL_NAB_MAX>*>{"CAB", &r.CAB},
                                  std::pair<std::string_view, std::array<QualPair, QUAL_NAB_MAX>*>{"FAB", &r.FAB}})
    for (QualPair& p : *arr)
      if (!pair_line(key, name, p)) return false;
  for (QualPair& p : r.CREAC)
    if (!pair_line(key, "C", p)) return false;
  for (QualPair& p : r.FREAC)
    if (!pair_line(key, "F", p)) return false;
  // The translation buffer: NCOMP lines of two positions; cells 0..NCOMP
  // fill them in order, the positions after the last cell are written as 0.
  if (r.LTRANS && r.NCOMP >= 1) {
    const size_t ncomp = static_cast<size_t>(r.NCOMP);
    std::vector<float> work(2 * ncomp, 0.0f);
    const size_t cells = std::min(ncomp + 1, r.PTRCOMP.size());
    std::copy_n(r.PTRCOMP.begin(), cells, work.begin());
    for (size_t i = 0; i < ncomp; ++i)
      if (!STATE_R4ARR(key, "FTRS", std::span<float>(work.data() + 2 * i, 2))) return false;
    if (STATE_IS_READING()) std::copy_n(work.begin(), cells, r.PTRCOMP.begin());
  }
  return true;
}

}  // namespace

bool QUAL_STATE_IO() {
  QualityState& st = quality_state();
  if (!block_line("QUAL", false)) return false;
  const int32_t n = QUAL_COUNT();
  for (int32_t s = 1; s <= n; ++s) {
    const QUALPAR_ENTRY* p = QUAL_GETPAR(s);
    if (p == nullptr) continue;
    const std::string block =
        ("QUAL" + std::string(trim_right_blanks(p->KENNUNG.view())) + std::to_string(s)).substr(0, 17);
    if (!block_line(block, false)) return false;
    // A substance that is not computed has no records: its block line alone.
    for (int32_t j = 1; j <= st.nsys; ++j) {
      QUAL_ELEM_RECORD* r = QUAL_GETREC(s, j);
      if (r == nullptr) continue;
      const std::string_view key = trim_right_blanks(r->KENSYS.view());
      if (!block_line(key, true)) return false;
      if (!record_lines(block, *r)) return false;
    }
  }
  return !STATE_ERROR();
}

}  // namespace qx
