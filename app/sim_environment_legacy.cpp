// The block layout "1.0" of the simulation environment: fixed-column value
// lines under headings that begin with "*", each block searched from the
// start of the file.
#include <algorithm>
#include <optional>
#include <string>

#include "app/run_info.h"
#include "app/sim_environment.h"
#include "app/system_record.h"
#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/fixed_fields.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "network/kind_options.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The value lines of one block: after the heading and its caption line.
class Block {
 public:
  // Finds the first line whose first `width` characters equal the prefix.
  Block(int32_t unit, std::string_view prefix, size_t width) : unit_(unit) {
    unit_rewind(unit);
    std::string_view line;
    const std::string_view p = prefix.substr(0, std::min(width, prefix.size()));
    while (unit_read_line_view(unit, line)) {
      if (line.size() >= p.size() && line.substr(0, p.size()) == p) {
        found_ = true;
        std::string_view caption;
        unit_read_line_view(unit, caption);
        break;
      }
    }
  }
  ~Block() { unit_rewind(unit_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  bool found() const { return found_; }
  // The next value line; nullopt at the end of the file.
  std::optional<std::string> next() {
    std::string_view line;
    if (!unit_read_line_view(unit_, line)) return std::nullopt;
    return std::string(line);
  }
  // false when the line is there and does not read; true otherwise (a
  // missing line leaves the value as it was).
  bool text(std::string& out) {
    auto l = next();
    if (l) out = std::string(field_at(*l, 36, 40));
    return true;
  }
  bool integer(int32_t& out) {
    auto l = next();
    return !l || int_at(*l, 36, 10, out);
  }
  bool real(float& out) {
    auto l = next();
    return !l || real_at(*l, 36, 10, out);
  }
  bool flag(bool& out) {
    auto l = next();
    if (l) {
      const char c = char_at(*l, 36);
      out = c == 'J' || c == 'j';
    }
    return true;
  }

 private:
  int32_t unit_;
  bool found_ = false;
};

struct DateFieldsV10 {
  int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0;
};

bool read_date_fields(std::string_view t, size_t at, DateFieldsV10& d) {
  auto f = [&](size_t off, size_t w, int32_t& v) { return int_at(t, at + off + 1, w, v); };
  return f(0, 2, d.day) && f(3, 2, d.month) && f(6, 4, d.year) && f(11, 2, d.hour) && f(14, 2, d.minute);
}

std::string two(int32_t v) {
  std::string s = std::to_string(v);
  if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
  return s;
}

std::string four(int32_t v) {
  std::string s = std::to_string(v);
  if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
  return s;
}

}  // namespace

int32_t SYS_ALL_V10(int32_t sysidx, int32_t unit, std::string_view path, std::string_view system,
                    bool& error, bool& warning) {
  SystemState& s = system_state();
  RunSettings& r = s.settings;
  auto err = [&](int32_t n, std::string_view p1, std::string_view p2) {
    error = MSG_ERROR(n, p1, p2, 0);
    sys_error(error);
  };
  auto warn = [&](int32_t n, std::string_view p1, std::string_view p2) {
    warning = MSG_WARNING(n, p1, p2, 0);
    sys_warning(warning);
  };
  auto fail = [&]() {
    if (sysidx >= 1 && sysidx <= static_cast<int32_t>(s.SYS_KNG.size())) s.SYS_KNG[static_cast<size_t>(sysidx - 1)] = 0;
    unit_rewind(unit);
    return 0;
  };
  auto layout_error = [&]() {
    err(MSG_ALL_KEYWORDS, "ALL ", "    ");
    for (int i = 0; i < 4; ++i) CONSOLE_WRITE("", 0, 0, false, false);
    CONSOLE_WRITE("   -------------------------------", 15, 0, false, false);
    CONSOLE_WRITE("         Error in *.ALL file !    ", 15, 0, false, false);
    CONSOLE_WRITE("", 15, 0, false, false);
    CONSOLE_WRITE("      *** Program Termination *** ", 15, 0, false, false);
    CONSOLE_WRITE("   -------------------------------", 15, 0, false, false);
    return fail();
  };

  if (s.error) {
    error = true;
    return fail();
  }
  if (s.warning) warning = true;
  r.out_soil = 1;
  r.out_crop = r.out_hru = r.out_groundwater = r.out_storage = 0;
  if (!SYS_GETPTR(sysidx)) return fail();

  SimInfoValues v;
  v.system = system;
  v.path = path;
  r.caption.clear();
  r.sim_mode = 0;
  r.use_current_date = false;
  r.postprocessing = false;

  {
    Block b(unit, "*Hauptuebersc", 13);
    if (!b.found()) return layout_error();
    std::string t1, t2, t3;
    b.text(t1);
    b.text(t2);
    b.text(t3);
    v.text1 = t1;
    v.text2 = t2;
    v.text3 = t3;
  }

  FixedText<17> start, end;
  {
    Block b(unit, "*Simulations-", 13);
    if (!b.found()) return layout_error();
    const auto line = b.next();
    const std::string dates = line ? std::string(field_at(*line, 36, 35)) : std::string(35, ' ');
    DateFieldsV10 ds, de;
    if (!read_date_fields(dates, 0, ds)) {
      err(MSG_DATE_WRONG, "ALL ", "xxxx");
      return layout_error();
    }
    bool field_error = false;
    auto range = [&](bool bad, int32_t n, std::string_view p2) {
      if (bad) {
        err(n, "ALL ", p2);
        field_error = true;
      }
    };
    range(ds.day < 1 || ds.day > 31, MSG_DATE_WRONG, "yyyy");
    range(ds.month < 1 || ds.month > 12, MSG_DATE_WRONG, "xxxx");
    range(ds.hour > 24, MSG_DATE_WRONG, "yyyy");
    range(ds.minute > 55, MSG_DATE_WRONG, "yyyy");
    range(ds.year < 1900, MSG_DATE_TOO_EARLY, "yyyy");
    const bool start_fields_ok = !field_error;
    start = four(ds.year) + two(ds.month) + two(ds.day) + " " + two(ds.hour) + ":" + two(ds.minute);
    if (!read_date_fields(dates, 19, de)) {
      err(MSG_DATE_WRONG, "ALL ", "xxxx");
      return layout_error();
    }
    field_error = false;
    range(de.day < 1 || de.day > 31, MSG_DATE_WRONG, "yyyy");
    range(de.month < 1 || de.month > 12, MSG_DATE_WRONG, "yyyy");
    range(de.hour > 24, MSG_DATE_WRONG, "yyyy");
    range(de.minute > 55, MSG_DATE_WRONG, "yyyy");
    range(de.year < 1900, MSG_DATE_TOO_EARLY, "yyyy");
    const bool end_fields_ok = !field_error;
    end = four(de.year) + two(de.month) + two(de.day) + " " + two(de.hour) + ":" + two(de.minute);
    // The calendar check and the order of the period, as in the INI layouts:
    // an impossible date or a reversed period ends the reading.
    if (start_fields_ok) {
      FixedText<17> c = start;
      if (!DATE_CHECK(c)) {
        err(MSG_DATE_WRONG, "ALL", "SimStart");
        return fail();
      }
    }
    if (end_fields_ok) {
      FixedText<17> c = end;
      if (!DATE_CHECK(c)) {
        err(MSG_DATE_WRONG, "ALL", "SimEnd");
        return fail();
      }
    }
    if (start_fields_ok && end_fields_ok && DATE_TEXTDIFF(start.full(), end.full(), "n") < 1) {
      err(MSG_DATE_WRONG, "ALL", "SimStart SimEnd");
      return fail();
    }
    r.window_start = start.view();
    r.window_end = end.view();
    r.window_start_given = false;
  }

  r.forecast_id = 0;
  r.forecast_run = false;
  {
    Block b(unit, "*Prognosen", 10);
    if (b.found()) {
      if (!b.integer(r.forecast_id)) return layout_error();
      r.forecast_run = r.forecast_id >= 1;
    }
  }

  {
    Block b(unit, "*Zeitschritt:", 13);
    if (!b.found()) return layout_error();
    int32_t minutes = 0;
    if (!b.integer(minutes)) return layout_error();
    bool monthly = false;
    if (auto l = b.next()) {
      const std::string_view c = field_at(*l, 36, 1);
      monthly = !c.empty() && (c[0] == 'm' || c[0] == 'M');
    }
    const int64_t secs = 60LL * minutes;
    v.month_step = monthly;
    v.dtmin = minutes;
    v.dtsec = static_cast<int32_t>(std::clamp<int64_t>(secs, INT32_MIN, INT32_MAX));
    if (!monthly) {
      if (secs < 300 || secs > 2592000) err(MSG_STEP_RANGE, "ALL ", "yyyy");
      if (secs == 0) err(MSG_STEP_MISSING, "ALL ", "yyyy");
    }
  }

  {
    Block b(unit, "*Aktualisieru", 13);
    if (b.found() && !b.integer(r.view_time_step)) return layout_error();
  }
  v.sim_block = 0;
  {
    Block b(unit, "*Zeitraumbloc", 13);
    if (b.found() && !b.integer(v.sim_block)) return layout_error();
  }

  // The values of the blocks that the kinds keep, as written; they go to
  // the kinds' options by key with the store.
  float start_loss = 0, channel = 0, soil = 0, psi = 0, efl = 0;
  {
    Block b(unit, "*Anfangsbedin", 13);
    if (!b.found()) return layout_error();
    float urban = 0, reservoir = 0;
    if (!b.real(urban) || !b.real(start_loss) || !b.real(channel) || !b.real(reservoir) || !b.real(soil))
      return layout_error();
    v.urban_loss = std::max(urban, 0.0f);
    v.reservoir_fill = std::max(std::max(reservoir, 1.0f) / 100.0f, 0.0f);
  }

  {
    Block b(unit, "*Simulationso", 13);
    if (!b.found()) return layout_error();
    v.do_control = false;
    v.do_objective = false;
    b.flag(v.do_control);
    b.flag(v.do_objective);
  }

  {
    Block b(unit, "*Berechnungsp", 13);
    if (!b.found()) return layout_error();
    float expo = 0, gauge = 0, objective = 0, scs = 0;
    if (!b.real(expo) || !b.real(gauge) || !b.real(objective) || !b.real(scs) || !b.real(psi) || !b.real(efl))
      return layout_error();
    v.expo = expo;
    v.err_gauge = gauge / 100.0f;
    v.err_objective = objective / 100.0f;
    // A negative PsiEndScs switches the controls on, whichever kind keeps it.
    if (psi < 0.0f) v.do_control = true;
  }
  if (v.expo < 0.0f) warn(WRN_EXPO_NEGATIVE, "xxxx", "yyyy");
  if (v.err_gauge < 0.0f || v.err_gauge > 10.0f) {
    warn(WRN_ERRGAUGE_RANGE, "xxxx", "yyyy");
    if (v.err_gauge < 0.0f) v.err_gauge = 0.0f;
  }

  {
    Block b(unit, "*Ausgabeoptio", 13);
    if (!b.found()) return layout_error();
    bool mx = false, blz = false, prob = false, wel = false, csv = false, bin = false, ani = false, overview = false;
    b.flag(mx);
    b.flag(blz);
    b.flag(prob);
    prob = prob && blz;
    b.flag(wel);
    b.flag(csv);
    b.flag(bin);
    if (!wel) csv = bin = false;
    b.flag(ani);
    b.flag(overview);
    if (prob && (!blz || !wel)) {
      prob = false;
      warn(WRN_PROB_WITHOUT_OUTPUT, "ALL ", "    ");
    }
    v.out_max = mx;
    v.is_bil = blz;
    v.out_prb = prob;
    v.is_wel = wel;
    v.out_csv = csv;
    v.out_bin = bin;
    v.out_ani = ani;
    r.overview_only = overview;
  }
  v.max_iteration = 1;
  v.result_each_time_step = 1;
  v.decimals = 5;
  v.sim_start = start.view();
  v.sim_end = end.view();
  // The kinds' own options: those of the blocks by key, every other one
  // (OptionEzgScsLoss too: the fourth value above is not used) its fallback.
  kind_options_default();
  kind_option_set("STARTCONDITION", "StartLoss", start_loss);
  kind_option_set("STARTCONDITION", "ChannelFlow", channel);
  kind_option_set("STARTCONDITION", "SoilMoisture", soil);
  kind_option_set("CALC", "PsiEndScs", psi);
  kind_option_set("CALC", "EflThreshold", efl);
  if (!SYS_SIMINFO(sysidx, v)) {
    err(MSG_START_NOT_FOUND, "ALL ", "    ");
    return fail();
  }
  unit_rewind(unit);
  return sysidx;
}

}  // namespace qx
