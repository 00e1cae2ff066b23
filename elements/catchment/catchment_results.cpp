// The catchment's result columns and values: main result series, soil
// moisture, conceptual storages, the module-wide key tables, the hydrotope
// count.
#include "elements/catchment/catchment_results.h"

#include <algorithm>
#include <cstring>

#include "elements/catchment/catchment.h"
#include "elements/hydrology/snow.h"
#include "network/state_vector.h"

namespace qx {

namespace {

CatchmentResultState g_results;  // the module's one state

constexpr size_t at(EzgKey k) { return static_cast<size_t>(k); }

// The keys whose output flag the result selection sets.
constexpr std::array<EzgKey, 29> FLAG_KEYS = {
    EzgKey::Q1ZU, EzgKey::NIE, EzgKey::NEF, EzgKey::TEM, EzgKey::ETP, EzgKey::ETA, EzgKey::INC, EzgKey::DEL,
    EzgKey::SCH, EzgKey::BOF, EzgKey::EXC, EzgKey::INF, EzgKey::INT, EzgKey::ITT, EzgKey::EXX,
    EzgKey::UIS, EzgKey::QOB, EzgKey::QUO, EzgKey::QNO, EzgKey::QIN, EzgKey::QIT, EzgKey::QBA,
    EzgKey::QGW, EzgKey::Q1AB, EzgKey::Q2AB, EzgKey::Q3AB, EzgKey::SNA, EzgKey::SNE, EzgKey::STA};

// The keys that have a slot in the state vector.
constexpr std::array<EzgKey, 29> SLOT_KEYS = {
    EzgKey::Q1ZU, EzgKey::NIE, EzgKey::NEF, EzgKey::TEM, EzgKey::ETP, EzgKey::ETA, EzgKey::INC, EzgKey::DEL,
    EzgKey::SCH, EzgKey::BOF, EzgKey::EXC, EzgKey::INF, EzgKey::INT, EzgKey::ITT, EzgKey::EXX, EzgKey::UIS,
    EzgKey::QOB, EzgKey::QUO, EzgKey::QNO, EzgKey::QIN, EzgKey::QIT, EzgKey::QBA, EzgKey::QGW, EzgKey::Q1AB,
    EzgKey::Q2AB, EzgKey::Q3AB, EzgKey::STA, EzgKey::IAQ, EzgKey::IDQ};

// When a main column is written.
enum class When { Selected,
                  FlagOnly,
                  SnowSeries,
                  FurtherOutlet };

struct MainColumn {
  EzgKey key;
  std::string_view unit;  // 8 characters, or 7 for SNA and SNE
  When when;
};

// The main result columns in column order. 2AB and 3AB close the list, one
// per further outlet.
constexpr std::array<MainColumn, 29> MAIN_COLUMNS = {{
    {EzgKey::Q1ZU, "    m3/s", When::Selected},
    {EzgKey::NIE, "      mm", When::Selected},
    {EzgKey::NEF, "      mm", When::Selected},
    {EzgKey::TEM, "      oC", When::Selected},
    {EzgKey::ETP, "      mm", When::Selected},
    {EzgKey::ETA, "      mm", When::Selected},
    {EzgKey::INC, "      mm", When::Selected},
    {EzgKey::DEL, "      mm", When::Selected},
    {EzgKey::SCH, "      mm", When::Selected},
    {EzgKey::BOF, "    mm/m", When::Selected},
    {EzgKey::EXC, "      mm", When::Selected},
    {EzgKey::INF, "      mm", When::Selected},
    {EzgKey::UIS, "      mm", When::Selected},
    {EzgKey::INT, "      mm", When::Selected},
    {EzgKey::ITT, "      mm", When::Selected},
    {EzgKey::EXX, "      mm", When::Selected},
    {EzgKey::QOB, "    m3/s", When::Selected},
    {EzgKey::QUO, "    m3/s", When::Selected},
    {EzgKey::QNO, "    m3/s", When::Selected},
    {EzgKey::QIN, "    m3/s", When::Selected},
    {EzgKey::QIT, "    m3/s", When::Selected},
    {EzgKey::QBA, "    m3/s", When::Selected},
    {EzgKey::QGW, "    m3/s", When::Selected},
    {EzgKey::Q1AB, "    m3/s", When::Selected},
    {EzgKey::SNA, "     mm", When::FlagOnly},
    {EzgKey::SNE, "     mm", When::FlagOnly},
    {EzgKey::STA, "     y/n", When::SnowSeries},
    {EzgKey::Q2AB, "    m3/s", When::FurtherOutlet},
    {EzgKey::Q3AB, "    m3/s", When::FurtherOutlet},
}};

// The main columns fall into three runs in that order: 24 written when
// selected, 2 on the flag alone, 3 when selected and the record has them.
constexpr size_t SELECTED_COLUMNS = 24;
constexpr size_t FLAG_ONLY_COLUMNS = 2;
constexpr bool columns_in_runs() {
  for (size_t c = 0; c < MAIN_COLUMNS.size(); ++c) {
    const When w = c < SELECTED_COLUMNS                       ? When::Selected
                   : c < SELECTED_COLUMNS + FLAG_ONLY_COLUMNS ? When::FlagOnly
                   : c == SELECTED_COLUMNS + FLAG_ONLY_COLUMNS ? When::SnowSeries
                                                               : When::FurtherOutlet;
    if (MAIN_COLUMNS[c].when != w) return false;
  }
  return MAIN_COLUMNS[27].key == EzgKey::Q2AB && MAIN_COLUMNS[28].key == EzgKey::Q3AB;
}
static_assert(columns_in_runs());

// The key of each main column in order, as EZG_OUTVALUES fills its values.
constexpr std::array<EzgKey, 29> VALUE_ORDER = {
    EzgKey::Q1ZU, EzgKey::NIE, EzgKey::NEF, EzgKey::TEM, EzgKey::ETP, EzgKey::ETA, EzgKey::INC, EzgKey::DEL,
    EzgKey::SCH, EzgKey::BOF, EzgKey::EXC, EzgKey::INF, EzgKey::UIS, EzgKey::INT, EzgKey::ITT, EzgKey::EXX,
    EzgKey::QOB, EzgKey::QUO, EzgKey::QNO, EzgKey::QIN, EzgKey::QIT, EzgKey::QBA, EzgKey::QGW, EzgKey::Q1AB,
    EzgKey::SNA, EzgKey::SNE, EzgKey::STA, EzgKey::Q2AB, EzgKey::Q3AB};
constexpr bool values_in_column_order() {
  for (size_t c = 0; c < MAIN_COLUMNS.size(); ++c)
    if (MAIN_COLUMNS[c].key != VALUE_ORDER[c]) return false;
  return true;
}
static_assert(values_in_column_order());

bool selected(EzgKey k) { return g_results.out_flag[at(k)] && g_results.state_slot[at(k)] > 0; }

bool written(const MainColumn& c, const EZG_RECORD& r) {
  switch (c.when) {
    case When::Selected: return selected(c.key);
    case When::FlagOnly: return g_results.out_flag[at(c.key)];
    case When::SnowSeries: return r.IZRESNOW > 0 && selected(c.key);
    case When::FurtherOutlet: {
      const int32_t outlet = c.key == EzgKey::Q2AB ? 1 : 2;  // further outlet number
      return r.NQAB >= outlet && selected(c.key);
    }
  }
  return false;
}

// Visits the written main columns in order.
template <typename Visit>
int32_t each_main_column(const EZG_RECORD& r, Visit visit) {
  int32_t n = 0;
  for (const MainColumn& c : MAIN_COLUMNS) {
    if (!written(c, r)) continue;
    visit(n, c);
    ++n;
  }
  return n;
}

// The 15-character name: 7 blanks, the 4-character key, "_", the code.
FixedText<15> column_name(std::string_view key, std::string_view code) {
  std::array<char, 15> t;
  t.fill(' ');
  for (size_t i = 0; i < 4 && i < key.size(); ++i) t[7 + i] = key[i];
  t[11] = '_';
  for (size_t i = 0; i < 3 && i < code.size(); ++i) t[12 + i] = code[i];
  return FixedText<15>(std::string_view(t.data(), t.size()));
}

// The 15-character unit: 7 blanks and the unit text.
FixedText<15> column_unit(std::string_view unit) {
  std::array<char, 15> t;
  t.fill(' ');
  for (size_t i = 0; i < 8 && i < unit.size(); ++i) t[7 + i] = unit[i];
  return FixedText<15>(std::string_view(t.data(), t.size()));
}

// Blanks entries 1..room of both lists (never beyond their ends).
void blank(int32_t room, std::span<FixedText<15>> names, std::span<FixedText<15>> units) {
  const size_t n = std::min({static_cast<size_t>(std::max(room, 0)), names.size(), units.size()});
  for (size_t i = 0; i < n; ++i) {
    names[i].clear();
    units[i].clear();
  }
}

void put_column(int32_t k, std::string_view key, std::string_view code, std::string_view unit,
                std::span<FixedText<15>> names, std::span<FixedText<15>> units) {
  const size_t i = static_cast<size_t>(k);
  if (i < names.size()) names[i] = column_name(key, code);
  if (i < units.size()) units[i] = column_unit(unit);
}

void put_value(int32_t k, float v, std::span<float> values) {
  if (static_cast<size_t>(k) < values.size()) values[static_cast<size_t>(k)] = v;
}

// --- Soil moisture -----------------------------------------------------------------

int32_t soil_columns(int32_t level) {
  if (level < 2) return 3;
  return level == 2 ? 6 : 9;
}

struct SoilQuantity {
  char digit;
  std::string_view unit;
  std::array<double, 3> EZG_RECORD::*values;
};
constexpr std::array<SoilQuantity, 3> SOIL_QUANTITIES = {{
    {'1', "    mm/m", &EZG_RECORD::BFLAYER},
    {'2', "      mm", &EZG_RECORD::BFLAYERMM},
    {'3', "       %", &EZG_RECORD::BFLAYERPROZ},
}};

// --- Conceptual storages -----------------------------------------------------------------

struct StorageColumn {
  std::string_view code;
  Float5Pair EZG_RECORD::*storages;
};
constexpr std::array<StorageColumn, 4> STORAGE_COLUMNS = {{
    {"SIN", &EZG_RECORD::UFINT},
    {"SIT", &EZG_RECORD::UFINT2},
    {"SBA", &EZG_RECORD::UFBAS},
    {"SGW", &EZG_RECORD::UFBAS2},
}};
constexpr std::string_view STORAGE_UNIT = "  Tsd.m3";
constexpr int32_t STORAGE_ROOM = 26;

// The main columns written for the current flags and slots, apart from the
// record's own conditions: made once, and again after any write of the flags
// or slots (every way to them clears `made`), so that a step only walks the
// list.
constexpr size_t RECORD_COLUMNS = SELECTED_COLUMNS + FLAG_ONLY_COLUMNS;  // first column with a record condition
struct SelectedColumns {
  bool made = false;
  std::array<uint8_t, VALUE_ORDER.size()> column{};  // positions in VALUE_ORDER
  size_t count = 0;
  size_t fixed = 0;  // the first entries, which have no record condition
};
SelectedColumns g_selected;

const SelectedColumns& selected_columns() {
  SelectedColumns& sel = g_selected;
  if (sel.made) return sel;
  sel.made = true;
  sel.count = 0;
  for (size_t c = 0; c < VALUE_ORDER.size(); ++c) {
    const size_t k = at(VALUE_ORDER[c]);
    const bool flag_only = c >= SELECTED_COLUMNS && c < RECORD_COLUMNS;
    if (g_results.out_flag[k] && (flag_only || g_results.state_slot[k] > 0))
      sel.column[sel.count++] = static_cast<uint8_t>(c);
    if (c < RECORD_COLUMNS) sel.fixed = sel.count;
  }
  return sel;
}

// The values of the columns without a record condition (the first
// RECORD_COLUMNS of the column order), written to out in that order.
[[gnu::always_inline]] inline void fixed_column_values(const EZG_RECORD& r, const SNOW_RECORD* s, float* out) {
  const auto f = [](double v) { return static_cast<float>(v); };
  const float values[RECORD_COLUMNS] = {
      r.Q1ZU, r.HN[0], r.NEF, r.TEM, r.ETpot[0], f(r.ETa[0]), f(r.Inc[0]), r.Del[0],
      s != nullptr ? s->SCHNEEH[0] : 0.0f, f(r.Bof[0]), f(r.Runoff[0]), f(r.Inf[0]), f(r.UiS[0]),
      f(r.Int[0]), f(r.Int2[0]), f(r.Exx[0]), r.QOB, r.QUO, r.QNO, r.QIN, r.QIT, r.QBA, r.QGW,
      r.QEZG[0][0], s != nullptr ? s->SNOWABG[0] : 0.0f, s != nullptr ? s->WASSERGEHALT[0] : 0.0f};
  std::memcpy(out, values, sizeof values);
}

}  // namespace

CatchmentResultState& catchment_result_state() {
  g_selected.made = false;
  return g_results;
}
const CatchmentResultState& catchment_result_flags() { return g_results; }
void catchment_results_reset() {
  g_results = CatchmentResultState();
  g_selected = SelectedColumns();
}

void EZG_OUTFLAGS(const ResultSelectionQuery& kind_has_state) {
  g_selected.made = false;
  for (EzgKey k : FLAG_KEYS) g_results.out_flag[at(k)] = kind_has_state && kind_has_state("EZG", EZG_KEY_CODES[at(k)]);
}

void EZG_STATEIDX() {
  g_selected.made = false;
  for (EzgKey k : SLOT_KEYS) g_results.state_slot[at(k)] = ZUST_FINDKEY(EZG_KEY_CODES[at(k)]);
}

int32_t EZG_OUTPUT(int32_t idx, std::string_view key, int32_t room, std::span<FixedText<15>> names,
                   std::span<FixedText<15>> units) {
  const EZG_RECORD* r = EZG_GET(idx);
  if (r == nullptr) return 0;
  if (room < EZG_MAIN_COLUMNS_BASE + r->NQAB) return -1;
  blank(room, names, units);
  return each_main_column(*r, [&](int32_t k, const MainColumn& c) {
    put_column(k, key, EZG_KEY_CODES[at(c.key)], c.unit, names, units);
  });
}

int32_t EZG_NOUTVALUES(int32_t idx) {
  const EZG_RECORD* r = EZG_GET(idx);
  return r != nullptr ? each_main_column(*r, [](int32_t, const MainColumn&) {}) : 0;
}

int32_t EZG_OUTVALUES(int32_t idx, std::span<float> values) {
  const EZG_RECORD* r = EZG_GET(idx);
  if (r == nullptr) return 0;
  // The record and the snow record are fetched once; the values stand in
  // column order and are taken for the columns the selection writes.
  const SNOW_RECORD* s = SNOW_GET(r->SNOWID);
  const SelectedColumns& sel = selected_columns();
  // The last three columns: the snow series' flag and further outlets 1
  // and 2, each written where the record has it.
  const std::array<float, 3> record_values = {r->STA ? 1.0f : 0.0f, r->QEZG[1][0], r->QEZG[2][0]};
  const std::array<bool, 3> record_has = {r->IZRESNOW > 0, r->NQAB >= 1, r->NQAB >= 2};
  size_t n = 0;
  if (sel.fixed == RECORD_COLUMNS && values.size() >= MAIN_COLUMNS.size()) {
    // Every column without a record condition is written: they stand in
    // the values as in the column order, and there is room for all.
    fixed_column_values(*r, s, values.data());
    n = RECORD_COLUMNS;
    for (size_t i = sel.fixed; i < sel.count; ++i) {
      const size_t c = sel.column[i] - RECORD_COLUMNS;
      if (record_has[c]) values[n++] = record_values[c];
    }
    return static_cast<int32_t>(n);
  }
  std::array<float, MAIN_COLUMNS.size()> by_column;
  fixed_column_values(*r, s, by_column.data());
  std::copy(record_values.begin(), record_values.end(), by_column.begin() + RECORD_COLUMNS);
  const size_t fixed = std::min(sel.fixed, values.size());
  for (size_t i = 0; i < fixed; ++i) values[i] = by_column[sel.column[i]];
  n = sel.fixed;
  for (size_t i = sel.fixed; i < sel.count; ++i) {
    const size_t c = sel.column[i];
    if (!record_has[c - RECORD_COLUMNS]) continue;
    if (n < values.size()) values[n] = by_column[c];
    ++n;
  }
  return static_cast<int32_t>(n);
}

int32_t EZG_NOUTVALUES_SOIL(int32_t level) { return 3 * level; }

int32_t EZG_OUTPUT_SOIL(int32_t idx, std::string_view key, int32_t room, std::span<FixedText<15>> names,
                        std::span<FixedText<15>> units, int32_t level) {
  if (EZG_GET(idx) == nullptr) return 0;
  blank(room, names, units);
  const int32_t n = soil_columns(level);
  for (int32_t k = 0; k < n; ++k) {
    const SoilQuantity& q = SOIL_QUANTITIES[static_cast<size_t>(k / 3)];
    const char code[3] = {'B', q.digit, static_cast<char>('1' + k % 3)};
    put_column(k, key, std::string_view(code, 3), q.unit, names, units);
  }
  return n;
}

int32_t EZG_OUTVALUES_SOIL(int32_t idx, std::span<float> values, int32_t level) {
  const EZG_RECORD* r = EZG_GET(idx);
  if (r == nullptr) return 0;
  const int32_t n = soil_columns(level);
  for (int32_t k = 0; k < n; ++k) {
    const SoilQuantity& q = SOIL_QUANTITIES[static_cast<size_t>(k / 3)];
    put_value(k, static_cast<float>((r->*q.values)[static_cast<size_t>(k % 3)]), values);
  }
  return n;
}

int32_t EZG_NOUTVALUES_STORAGE() { return STORAGE_ROOM; }

int32_t EZG_OUTPUT_STORAGE(int32_t idx, std::string_view key, int32_t room, std::span<FixedText<15>> names,
                           std::span<FixedText<15>> units) {
  if (EZG_GET(idx) == nullptr) return 0;
  blank(room, names, units);
  int32_t k = 0;
  for (const StorageColumn& c : STORAGE_COLUMNS) put_column(k++, key, c.code, STORAGE_UNIT, names, units);
  return k;
}

int32_t EZG_OUTVALUES_STORAGE(int32_t idx, std::span<float> values) {
  const EZG_RECORD* r = EZG_GET(idx);
  if (r == nullptr) return 0;
  int32_t k = 0;
  for (const StorageColumn& c : STORAGE_COLUMNS) {
    // Positions 1 to 5 in order, whatever number of storages the cascade uses.
    float sum = 0.0f;
    for (const FloatPair& s : r->*c.storages) sum += s[0];
    put_value(k++, sum, values);
  }
  return k;
}

int32_t EZG_NHRU(int32_t idx) {
  const EZG_RECORD* r = EZG_GET(idx);
  return r != nullptr ? r->NEFL : 0;
}

}  // namespace qx
