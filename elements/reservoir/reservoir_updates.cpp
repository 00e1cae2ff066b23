// The parameter updates of a reservoir and the function table an update of
// tabulated functions addresses.
#include <algorithm>
#include <string>
#include <vector>

#include "core/log_file.h"
#include "elements/reservoir/reservoir_results.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/reservoir/reservoir_wants_pass.h"
#include "elements/structures/structures.h"

namespace qx {
namespace {

// The function records of reservoir r whose code is `code`, in list order.
template <typename F>
int32_t for_each_with_code(const TAL_RECORD& r, std::string_view code, F f) {
  // Counts the visited functions, including one at which f stops the walk; a matching code whose
  // record is missing is skipped and not counted.
  int32_t n = 0;
  // NFUN is held to 0..TAL_NFUN_MAX, so a count out of range cannot carry j past the function
  // lists.
  const int32_t nfun = std::clamp(r.NFUN, 0, TAL_NFUN_MAX);
  for (size_t j = 0; j < static_cast<size_t>(nfun); ++j) {
    if (r.KENFUN[j].view() != code) continue;
    TFKT_RECORD* fp = TFKT_GET(r.FUNID[j]);
    if (fp == nullptr) continue;
    ++n;
    if (!f(j, *fp)) break;
  }
  return n;
}

// A function switched off as the reader stores an inactive one.
void deactivate(TFKT_RECORD& f) {
  // SKALTYP, HYAID, KTRID, IGRZ and FKTTYP, all written below, feed decisions kept elsewhere;
  // without this call those decisions would go on using the old source and links.
  tal_pass_facts_changed();
  f.LAKTIV = false;
  f.SKALTYP = TAL_SOURCE_CYCLES;
  f.QM = 0.0f;
  f.HYAID = 0;
  f.JGGID = f.WGGID = f.TGGID = 0;
  f.KTRID = 0;
  f.IGRZ = 0;
  f.FKTTYP = 0;
}

}  // namespace

bool TAL_UPDATE(int32_t i, std::string_view key, std::string_view code, int32_t n,
                std::span<const double> PARALIST) {
  TAL_RECORD* rp = TAL_GET(i);
  if (rp == nullptr) return false;
  TAL_RECORD& r = *rp;
  key = trim_right_blanks(key);
  code = trim_right_blanks(code);
  // A negative n gives an empty list, and an n beyond PARALIST is cut to its size, so the copy
  // below stays within the values handed in.
  n = std::clamp(n, 0, static_cast<int32_t>(PARALIST.size()));
  std::vector<float> R4PARALIST(static_cast<size_t>(n));
  for (size_t k = 0; k < R4PARALIST.size(); ++k) R4PARALIST[k] = static_cast<float>(PARALIST[k]);
  // The single-value keys read the first entry whatever n says; an empty list counts as 0.
  const double v = PARALIST.empty() ? 0.0 : PARALIST[0];
  const float v4 = static_cast<float>(v);
  const std::string_view object = r.KENSYS.view();

  if (key == "IsOUTPUTMCS") return false;
  if (key == "VOL") {
    // The start content is held within the reservoir as a scenario's is.
    TAL_SETSTARTVOL(i, v);
    // Read back from VOLSTART after TAL_SETSTARTVOL, so both entries take the limited content,
    // while the log line shows v as it was passed in.
    r.VOLTAL = {r.VOLSTART, r.VOLSTART};
    r.LSTARTUPD = true;
    LOG_UPDATE_DBLE(object, "[Tsd.m3]", "Anfangsinhalt", v);
    return false;
  }
  // Only exactly 0 and 1 act; 0.5, or 0 for a function already inactive, changes nothing. The
  // answer is true only when at least one function was switched off.
  if (key == "QACTIVE") {
    bool off = false;
    for_each_with_code(r, code, [&](size_t j, TFKT_RECORD& f) {
      const std::string fcode(r.KENFUN[j].full());
      if (v == 0.0 && f.LAKTIV) {
        deactivate(f);
        off = true;
        LOG_UPDATE_BOOL(object, "", "Abgabe " + fcode + " aktiv [0/1]", false);
      } else if (v == 1.0 && !f.LAKTIV) {
        // deactivate clears the source and the links, so setting LAKTIV alone could not bring the
        // release back.
        LOG_WRITE("Activating the inactive release " + std::string(r.KENSYS.full()) + "_" + fcode +
                      " with an update is not possible! #200",
                  LOG_KIND_ERROR());
      }
      return true;
    });
    return off;
  }
  // The first function that is not a sequence ends the walk and makes the answer false, but
  // sequences stored before it stay stored. With a sequence and then a weir under one code, the
  // sequence is updated and the answer is still false.
  if (key == "QAB") {
    bool stored = false, other_kind = false;
    for_each_with_code(r, code, [&](size_t j, TFKT_RECORD& f) {
      if (f.SKALTYP != TAL_SOURCE_SEQUENCE) {
        other_kind = true;
        return false;
      }
      TAL_SETQAB(r.FUNID[j], n, R4PARALIST);
      stored = true;
      LOG_UPDATE_TEXT(object, "[m3/s]", "Abgabensequenz", f.CKNG.full());
      return true;
    });
    return stored && !other_kind;
  }
  // Written to every function with the code, whatever its source or active flag; the answer tells
  // whether there was one.
  if (key == "QM") {
    return for_each_with_code(r, code, [&](size_t, TFKT_RECORD& f) {
             f.QM = v4;
             LOG_UPDATE_DBLE(object, "[m3/s]", "QM", v);
             return true;
           }) > 0;
  }
  // The edge belongs to the structure linked by HYAID, not to the function record; with no
  // matching function the answer stays false.
  if (key == "HYA_WEHRKANTE") {
    bool answer = false;
    for_each_with_code(r, code, [&](size_t j, TFKT_RECORD& f) {
      answer = HYA_SETWEHRKANTE(f.HYAID, key, v4);
      LOG_UPDATE_DBLE(object, "[mNN]", "Wehrkante " + std::string(r.KENFUN[j].full()), v);
      return true;
    });
    return answer;
  }
  return false;
}

int32_t TAL_FKTFORKEY(int32_t i, std::string_view key, std::string_view code) {
  const TAL_RECORD* r = TAL_GET(i);
  code = trim_right_blanks(code);
  // An empty code is turned away first, since it would otherwise match a function whose own code
  // is blank.
  if (r == nullptr || code.empty()) return 0;
  const int32_t nfun = std::clamp(r->NFUN, 0, TAL_NFUN_MAX);
  for (size_t j = 0; j < static_cast<size_t>(nfun); ++j) {
    if (r->KENFUN[j].view() != code) continue;
    key = trim_right_blanks(key);
    // The first function with the code decides: an unknown key or a missing record gives 0, and
    // later functions of the same code are not tried.
    if (key != "FKT" && key != "FKT_REPLACE") return 0;
    const TFKT_RECORD* f = TFKT_GET(r->FUNID[j]);
    return f != nullptr ? f->FKTID : 0;
  }
  return 0;
}

}  // namespace qx
