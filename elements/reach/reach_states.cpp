// The end of the reach's step (commit and buffer shift), its blocks in the
// system-state file, and the release of the reach containers.
#include <string>

#include "elements/reach/reach_pairs.h"
#include "elements/reach/reach_run.h"
#include "network/state_pairs.h"
#include "network/system_state_file.h"

namespace qx {

namespace {

// The label of the kind block after the reach key.
std::string_view kind_label(int32_t kind) {
  switch (kind) {
    case TRS_KIND_TFIK: return "Fiktiv";
    case TRS_KIND_TROR: return "Rohr";
    case TRS_KIND_TGER: return "Gerinne";
    case TRS_KIND_TKNL: return "Kennl";
    default: return "";
  }
}

// A block line in the file's direction; false when the line read names
// another block.
bool block(std::string_view name) {
  FixedText<17> text;
  STATE_BLOCK(name, text);
  return text.empty() || text.view() == name;
}

// The reach's blocks in the direction of the open state file.
bool state_io(TRS_RECORD& r) {
  ReachState& st = reach_state();
  const std::string_view key = r.KENSYS.view();
  if (!block(key)) return false;
  const std::string kind_block = std::string(key) + std::string(kind_label(r.KIND));
  if (!block(kind_block)) return false;
  state_pairs_block<TrsPairs>(key, r);
  switch (r.KIND) {
    case TRS_KIND_TFIK:
      if (TFIK_RECORD* t = st.TFIKCONT.GET(r.KINDIDX))
        for (float& q : t->PTRTRANS) STATE_R4(key, "Q", q);
      break;
    case TRS_KIND_TROR:
      if (TROR_RECORD* p = st.TRORCONT.GET(r.KINDIDX)) state_pairs_block<TrorPairs>(key, *p);
      break;
    case TRS_KIND_TGER:
      if (TGER_RECORD* g = st.TGERCONT.GET(r.KINDIDX)) state_pairs_block<TgerPairs>(key, *g);
      break;
    case TRS_KIND_TKNL:
      if (TKNL_RECORD* c = st.TKNLCONT.GET(r.KINDIDX)) state_pairs_block<TgerPairs>(key, *c);
      break;
    default:
      break;
  }
  return !STATE_ERROR();
}

}  // namespace

bool TRS_STATE_WRITE(int32_t i, bool writing) {
  ReachState& st = reach_state();
  TRS_RECORD* r = TRS_GET(i);
  if (r == nullptr) return true;
  state_pairs_commit<TrsPairs>(*r);
  switch (r->KIND) {
    case TRS_KIND_TFIK:
      if (TFIK_RECORD* t = st.TFIKCONT.GET(r->KINDIDX))
        for (size_t k = t->PTRTRANS.size() - 1; k >= 1 && k < t->PTRTRANS.size(); --k)
          t->PTRTRANS[k] = t->PTRTRANS[k - 1];
      break;
    case TRS_KIND_TROR:
      if (TROR_RECORD* p = st.TRORCONT.GET(r->KINDIDX)) state_pairs_commit<TrorPairs>(*p);
      break;
    case TRS_KIND_TGER:
      if (TGER_RECORD* g = st.TGERCONT.GET(r->KINDIDX)) state_pairs_commit<TgerPairs>(*g);
      break;
    case TRS_KIND_TKNL:
      if (TKNL_RECORD* c = st.TKNLCONT.GET(r->KINDIDX)) state_pairs_commit<TgerPairs>(*c);
      break;
    default:
      break;
  }
  if (!writing) return true;
  return state_io(*r);
}

bool TRS_STATE_READ(int32_t i) {
  TRS_RECORD* r = TRS_GET(i);
  if (r == nullptr) return true;
  return state_io(*r);
}

void TRS_FREE() {
  ReachState& st = reach_state();
  st.TRSCONT.FREE();
  st.TFIKCONT.FREE();
  st.TRORCONT.FREE();
  st.TGERCONT.FREE();
  st.TKNLCONT.FREE();
  st.file = TrsFileIndex{};
  st.NTRS = 0;
  st.NTRSREC = 0;
}

}  // namespace qx
