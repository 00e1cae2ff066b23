// The result series of the groundwater storages: the six series of the
// groundwater result file and the volume of the conceptual-storage output.
#include <algorithm>
#include <array>
#include <string>

#include "elements/groundwater/groundwater.h"

namespace qx {

namespace {

constexpr std::array<std::string_view, GRW_NRESULTS> RESULT_KEYS = {"VOL", "WSP", "1ZU", "ABS", "QGW", "QOB"};
constexpr std::array<std::string_view, GRW_NRESULTS> RESULT_UNITS = {"  Tsd.m3", "       m", "    m3/s",
                                                                     "    m3/s", "    m3/s", "    m3/s"};

// The first `count` entries of both lists blank.
void blank(int32_t count, std::span<ResultName> txt, std::span<ResultName> units) {
  const size_t n = std::min({static_cast<size_t>(std::max(count, 0)), txt.size(), units.size()});
  for (size_t k = 0; k < n; ++k) {
    txt[k] = "";
    units[k] = "";
  }
}

ResultName series_name(std::string_view key, std::string_view result) {
  return ResultName("       " + std::string(trim_right_blanks(key)) + "_" + std::string(result));
}

ResultName unit_name(std::string_view unit) { return ResultName("       " + std::string(unit)); }

}  // namespace

int32_t GRW_NOUTVALUES() { return GRW_NRESULTS; }

int32_t GRW_OUTPUT(int32_t number, FixedText<50>& name, int32_t count, std::span<ResultName> txt,
                   std::span<ResultName> units) {
  blank(count, txt, units);
  const GRW_OBJECT* o = GRW_GET(number);
  if (o == nullptr) return 0;
  name = o->CNAME.full();
  const size_t n = std::min({static_cast<size_t>(GRW_NRESULTS), txt.size(), units.size()});
  for (size_t k = 0; k < n; ++k) {
    txt[k] = series_name(o->CKENSYS.view(), RESULT_KEYS[k]);
    units[k] = unit_name(RESULT_UNITS[k]);
  }
  return GRW_NRESULTS;
}

int32_t GRW_OUTVALUES(int32_t number, std::span<float> values) {
  const GRW_OBJECT* o = GRW_GET(number);
  if (o == nullptr) return 0;
  const float area_m2 = o->AREA * 1000.0f * 1000.0f;
  const std::array<float, GRW_NRESULTS> v = {static_cast<float>(o->VOL),
                                             static_cast<float>(o->VOL * 1000.0 / static_cast<double>(area_m2)),
                                             o->QZU, o->ABS, o->QGW, o->QOB};
  std::copy_n(v.begin(), std::min(v.size(), values.size()), values.begin());
  return GRW_NRESULTS;
}

int32_t GRW_NOUTVALUES_STORAGE() { return 1; }

int32_t GRW_OUTPUT_STORAGE(int32_t /*number*/, std::string_view key, int32_t count, std::span<ResultName> txt,
                           std::span<ResultName> units) {
  blank(count, txt, units);
  if (txt.empty() || units.empty()) return 1;
  txt[0] = series_name(key, "VOL");
  units[0] = unit_name("  Tsd.m3");
  return 1;
}

int32_t GRW_OUTVALUES_STORAGE(int32_t number, float& value) {
  const GRW_OBJECT* o = GRW_GET(number);
  value = o != nullptr ? static_cast<float>(o->VOL) : 0.0f;
  return 1;
}

}  // namespace qx
