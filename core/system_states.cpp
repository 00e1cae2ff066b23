#include "core/system_states.h"

#include <algorithm>

#include "core/catalogue_lookups.h"
#include "core/text_items.h"
#include "core/text_search.h"

namespace qx {

namespace {

const CatalogueTable<SyszustRecord>& states() { return catalogue_state().SYSZUSTCONT; }

// The first state entry whose KEY equals the key, and its position.
const SyszustRecord* find_state(std::string_view key, int32_t* position = nullptr) {
  return catalogue_find(
      states(), [&](const SyszustRecord& e) { return catalogue_key_equal(e.KEY.view(), key); }, position);
}

// The key cut to three characters, then "QQQ" for a missing key that
// begins with "Q".
const SyszustRecord* find_state_or_qqq(std::string_view key) {
  const SyszustRecord* e = find_state(key.substr(0, 3));
  if (!e && !key.empty() && key[0] == 'Q') e = find_state("QQQ");
  return e;
}

const SyszusttypRecord* find_type(int32_t type_id) {
  return catalogue_find(catalogue_state().SYSZUSTTYPCONT,
                        [&](const SyszusttypRecord& e) { return e.ID == type_id; });
}

int32_t subid_by(int32_t ID, std::optional<int32_t> position, std::string_view base1, std::string_view base2) {
  const CatalogueTable<SyszustRecord>& t = states();
  if (position) {
    const SyszustRecord* e = t.at(*position);
    return e ? e->SUBID : 0;
  }
  const SyszustRecord* e = catalogue_find(t, [&](const SyszustRecord& r) {
    return r.ID == ID && (r.BASEKEY.view() == base1 || r.BASEKEY.view() == base2);
  });
  return e ? e->SUBID : 0;
}

}  // namespace

int32_t SYSZUST_COUNT() { return catalogue_count(states()); }

bool SYSZUST_EXISTS(std::string_view key) { return find_state(key) != nullptr; }

int32_t SYSZUST_ID(std::string_view key, int32_t* position) {
  const SyszustRecord* e = find_state(key, position);
  return e ? e->ID : 0;
}

FixedText<3> SYSZUST_KEY(int32_t position) {
  const SyszustRecord* e = states().at(position);
  return e ? e->KEY : FixedText<3>();
}

void SYSZUST_DESCRIPTION(std::string_view key, TextOut description) {
  const SyszustRecord* e = find_state(key);
  description.assign(e ? e->DESCRIPTION.view() : std::string_view());
}

void SYSZUST_TSTYPE(std::string_view key, TextOut tstype) {
  const SyszustRecord* e = find_state(key);
  tstype.assign(e ? e->TSTYPE.view() : std::string_view());
}

void SYSZUST_UNIT(std::string_view CKEY, TextOut unit) {
  const SyszustRecord* e = find_state_or_qqq(CKEY);
  unit.assign(e ? e->UNIT.view() : std::string_view());
}

int32_t SYSZUST_ABLAUF(std::string_view CZUSTKEY, TextOut basekey) {
  const SyszustRecord* e = find_state_or_qqq(CZUSTKEY);
  if (!e) return 0;
  basekey.assign(e->BASEKEY.view());
  return e->ABLAUF;
}

int32_t SYSZUST_SELECT(std::string_view key, std::optional<bool> sum) {
  const SyszustRecord* e = find_state(key);
  if (!e) return 0;
  return sum.value_or(false) ? e->SUMTYPID : e->TYPID;
}

float SYSZUST_CALCFACTOR_BYKEY(std::string_view key) {
  const SyszustRecord* e = find_state(key);
  return e ? e->CALCFACTOR : 1.0f;
}

int32_t SYSZUST_SUBID(int32_t ID, std::optional<int32_t> position) { return subid_by(ID, position, "FRA", "CON"); }

int32_t SYSZUST_SUBID_TEM(int32_t ID, std::optional<int32_t> position) {
  return subid_by(ID, position, "TEM", "TEM");
}

bool SYSZUST_ISVALID(std::string_view key, std::optional<int32_t> kind_number,
                     std::optional<std::string_view> kind_word, std::optional<int32_t> outlet) {
  Text512 word;
  if (kind_number && *kind_number > 0) word = STR_ITEM(kElementKindList, "|", *kind_number);
  if (word.empty() && kind_word) word = kind_word->substr(0, 3);
  const std::string_view w = word.view();
  if (w.empty()) return false;
  const SyszustRecord* e = find_state(key);
  if (!e) return false;
  if (STR_INDEX_FROM(e->VALIDSYSELEM.view(), w) <= 0) return false;
  if (!outlet) return true;
  int32_t kind = 0;
  for (int32_t i = 1; i <= 12; ++i) {
    if (STR_ITEM(kElementKindList, "|", i).view() == w) {
      kind = i;
      break;
    }
  }
  if (kind < 1 || kind > static_cast<int32_t>(G_SYS_NAB.size())) return false;
  return G_SYS_NAB[static_cast<size_t>(kind - 1)] >= *outlet;
}

float SYSZUSTTYP_SUMFACTOR(int32_t type_id) {
  const SyszusttypRecord* e = find_type(type_id);
  return e ? e->SUMFACTOR : 1.0f;
}

bool SYSZUSTTYP_ISINTENS(int32_t type_id) {
  const SyszusttypRecord* e = find_type(type_id);
  return e ? e->ISINTENS : true;
}

bool SYSZUST_GET(int32_t& position, TextOut key, int32_t& ID, TextOut DESCRIPTION, TextOut UNIT, TextOut MASSUNIT,
                 TextOut BASEKEY, TextOut VALIDSYSELEM, int32_t& TYPID, int32_t& SUMTYPID, int32_t& ABLAUF,
                 int32_t& ZULAUF, int32_t& SUBID, int32_t& UNITTYPE, float& CALCFACTOR, TextOut TSTYPE) {
  return catalogue_get(states(), position, key.view(), [&](const SyszustRecord& e) {
    key.assign(e.KEY.view());
    ID = e.ID;
    DESCRIPTION.assign(e.DESCRIPTION.view());
    UNIT.assign(e.UNIT.view());
    MASSUNIT.assign(e.MASSUNIT.view());
    BASEKEY.assign(e.BASEKEY.view());
    VALIDSYSELEM.assign(e.VALIDSYSELEM.view());
    TYPID = e.TYPID;
    SUMTYPID = e.SUMTYPID;
    ABLAUF = e.ABLAUF;
    ZULAUF = e.ZULAUF;
    SUBID = e.SUBID;
    UNITTYPE = e.UNITTYPE;
    CALCFACTOR = e.CALCFACTOR;
    TSTYPE.assign(e.TSTYPE.view());
  });
}

int32_t SYSZUST_INDEX(int32_t ID) {
  int32_t position = 0;
  catalogue_find(states(), [&](const SyszustRecord& e) { return e.ID == ID; }, &position);
  return position;
}

void SYSZUST_TYPETEXT(int32_t type_id, int32_t width, TextOut CUNIT, int32_t alignment) {
  CatalogueState& s = catalogue_state();
  const int32_t w = std::clamp<int32_t>(width, 0, static_cast<int32_t>(CUNIT.size()));
  for (int32_t i = 0; i < w; ++i) CUNIT.data()[i] = ' ';

  const SyszustRecord* found =
      catalogue_find(states(), [&](const SyszustRecord& e) { return e.TYPID == type_id; });
  if (!found) return;
  const std::string_view u = found->UNIT.view();
  const int32_t L = static_cast<int32_t>(u.size());
  if (L > w) return;

  int32_t first = s.typetext_first;
  int32_t last = s.typetext_last;
  switch (alignment) {
    case 0:
      first = 1;
      last = L;
      break;
    case 1:
      first = w - L + 1;
      last = w;
      break;
    case 2:
      first = std::max<int32_t>(1, w / 2 - L / 2 + 1);
      last = std::min<int32_t>(w, first + L);
      break;
    default:
      break;
  }
  s.typetext_first = first;
  s.typetext_last = last;
  // The places are filled with the text, cut or blank-filled, within 1..w.
  const int32_t from = std::max<int32_t>(first, 1);
  const int32_t to = std::min<int32_t>(last, w);
  for (int32_t p = from; p <= to; ++p) {
    const int32_t k = p - first;
    CUNIT.data()[p - 1] = k < L ? u[static_cast<size_t>(k)] : ' ';
  }
}

double SYSZUST_VALUE(std::string_view key, std::span<const double> function_values,
                     std::span<const FixedText<3>> function_codes, float inflow, std::span<const float> outflows,
                     int32_t outlet, std::span<const float> state_values) {
  const size_t nf = std::min(function_values.size(), function_codes.size());
  for (size_t i = 0; i < nf; ++i) {
    if (catalogue_key_equal(function_codes[i].view(), key)) return function_values[i];
  }
  const SyszustRecord* e = find_state(key);
  if (!e) return -777.0;
  if (e->ZULAUF > 0) return inflow;
  const int32_t n_out = static_cast<int32_t>(std::min<size_t>(outflows.size(), 3));
  if (e->ABLAUF > 0 && outlet >= 1 && outlet <= n_out) return outflows[static_cast<size_t>(outlet - 1)];
  const int32_t n_state = static_cast<int32_t>(std::min<size_t>(state_values.size(), 150));
  if (e->ID >= 1 && e->ID <= n_state) return state_values[static_cast<size_t>(e->ID - 1)];
  return -777.0;
}

bool UNIT_SECONDS(std::string_view word, double& seconds, std::optional<int32_t> month) {
  const std::string_view w = trim_right_blanks(word);
  auto any = [w](std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), w) != words.end();
  };
  if (any({"s", "S", "sec"})) {
    seconds = 1.0;
  } else if (any({"n", "min", "Min", "minute", "Minute"})) {
    seconds = 60.0;
  } else if (any({"h", "H", "hr", "hrs"})) {
    seconds = 3600.0;
  } else if (any({"d", "D", "day", "Day"})) {
    seconds = 86400.0;
  } else if (any({"m", "M", "month", "Month", "mon"})) {
    const int32_t mo = month.value_or(0);
    if (mo == 2) {
      seconds = 2419200.0;
    } else if (mo == 4 || mo == 6 || mo == 9 || mo == 11) {
      seconds = 2592000.0;
    } else if (mo >= 1 && mo <= 12) {
      seconds = 2678400.0;
    } else {
      seconds = 2592000.0;
    }
  } else if (any({"y", "Y", "yr", "year", "a"})) {
    seconds = 31536000.0;
  } else {
    seconds = 1.0;
    return false;
  }
  return true;
}

}  // namespace qx
