// The Monte-Carlo set loop, the choice of the stage by mode, the
// generation run and the end of a generator.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "runs/generator/generator.h"
#include "runs/generator/generator_stages.h"
#include "stats/stat_random.h"

namespace qx::generator {

namespace {

// The lines of the rejection listing, in the order of the counters.
constexpr const char* kLabels[13] = {
    "Summe:           ", "Qs zu klein:     ", "Qs < Qbasis:     ", "QKrit Ablauf:    ", "QKrit-NA Ablauf: ",
    "Ablauf zu lang:  ", "tA (Merkmal-NA): ", "Vol(an)/Vol(ab): ", "T90-Anlauf:      ", "T50-Ablauf:      ",
    "Gangl.Spreizung: ", "Ausnahmen (Txx): ", "Max-Iteration: "};

// A channel of zero or less stands for a file that was not assigned, so callers can pass the
// fields of a record unchecked.
void close_run_channel(int32_t channel) {
  if (channel > 0) FILE_CLOSE(gen_channel_unit(channel));
}

// Every file of the generator closed; the objects stay.
void close_generator_files() {
  GeneratorState& s = generator_state();
  for (int32_t i = 1; i <= s.WELCONT.count(); ++i)
    if (const WelRecord* w = WEL_GET(i)) close_run_channel(w->OutputUnit);
  for (int32_t i = 1; i <= s.PAFCONT.count(); ++i)
    if (PafRecord* p = PAF_GET(i)) {
      close_run_channel(p->ReaderChannel);
      // The flag has to follow the channel, or the record would still claim an open file.
      p->is_open = false;
    }
  for (int32_t i = 1; i <= s.QMONCONT.count(); ++i)
    if (const QmonRecord* q = QMON_GET(i)) {
      close_run_channel(q->Unit);
      close_run_channel(q->UnitBin);
      close_run_channel(q->UnitStatFile);
    }
  close_run_channel(s.yearly_channel);
}

// A PROGRESS entry, also on the console after 17 blanks.
void run_progress(std::string_view text, bool console) {
  gen_progress(text);
  if (console) {
    std::string r = " ";
    r.append(17, ' ');
    r += text;
    console_write_record(r);
  }
}

// The parameter of rank m for the current attempt: one candidate taken, of
// several one drawn by position; 0 when there is none.
int32_t choose_parameter(const GenRecord& g, int32_t m) {
  // A single candidate is taken without a draw, so it does not advance the random sequence.
  // Otherwise u is spread over 1..N and rounded: N = 3 and u = 0.6 give D = 2.2 and position 2.
  // With N = 0 the position ends up as 1 and the search decides.
  const int32_t N = g.I2ANZAHLRANG[static_cast<size_t>(m)];
  int32_t k = 1;
  if (N != 1) {
    const float u = stat_rand_draw();
    const float D = static_cast<float>(N - 1) * u + 1.0f;
    k = static_cast<int32_t>(std::lround(D));
  }
  return PAR_FIND_RANK(g.NParameter, m, k < 2 ? 1 : k);
}

}  // namespace

// Set 0 only chooses parameters; sets 1 to NCount each choose a parameter per rank, draw its value
// and generate the waves from the values, repeating all of it while a wave is rejected. Returns
// GEN_RC_OK or the code of what failed. A rejected set is no failure.
int32_t GEN_MONTECARLO_SETS(GenRecord& g, bool progress) {
  GeneratorState& s = generator_state();
  int32_t rc = GEN_RC_OK;
  for (int32_t c = 1; c <= g.NWellen; ++c) {
    // The headers of all waves are tried before a failure ends the run; the last failing code is
    // returned.
    const int32_t r = WEL_WRITE_HEADER(c, g.NCount);
    if (r < 1) rc = r;
  }
  if (rc < 1) return rc;
  console_write_record(" ");
  s.SceNr = 0;
  s.headers_written = false;
  if (g.NCount < 0) return GEN_RC_OK;
  // The rank arrays are used from index 1, and I2ANZAHLRANG ends at 99, so the clamp keeps every
  // access inside.
  const int32_t ranks = std::clamp<int32_t>(g.NRang, 0, 99);
  // A view, not a copy: by_rank[m - 1] is the value of rank m. Values drawn for lower ranks in
  // this attempt are visible to the higher ones at once, which is why the ranks must run upwards.
  const std::span<const float> by_rank(s.RWERT.data() + 1, static_cast<size_t>(ranks));
  for (;;) {
    bool accepted = true;
    // A new attempt chooses parameters and draws values again for every rank, not just for the
    // wave that was rejected.
    for (int32_t attempt = 0;; ++attempt) {
      for (int32_t m = 1; m <= ranks; ++m) {
        const int32_t p = choose_parameter(g, m);
        if (p < 1) {
          std::string line = "Bei der Generierung des Wertes ";
          put_I(line, s.SceNr, 8);
          gen_listing_line(line + " konnte kein Parameter ermittelt werden!");
          return GEN_RC_INVALID;
        }
        s.IDPARARR[static_cast<size_t>(m)] = static_cast<int16_t>(p);
        if (s.SceNr >= 1) {
          float v = 0.0f;
          if (PAR_DRAW_VALUE(p, ranks, by_rank, v) < 1) {
            std::string line = "Generierung: ";
            put_I(line, s.SceNr, 7);
            line += " Parameter: ";
            put_I(line, p, 3);
            gen_listing_line(line + "Generierung endet mit Fehler!");
            return GEN_RC_STEP_FAILED;
          }
          s.RWERT[static_cast<size_t>(m)] = v;
        }
      }
      // Set 0 ends here with no value drawn. Its choice of parameters can still consume random
      // numbers where a rank has several candidates, so skipping this set would shift the sequence
      // of the later ones.
      if (s.SceNr == 0) break;
      // This header takes the parameter numbers, which are known only after the choice for set 1.
      // The flag keeps a repeated attempt of that set from writing it twice. A failure is held in
      // rc until the set has been written.
      if (s.SceNr == 1 && !s.headers_written) {
        for (int32_t i = 1; i <= g.NWellen; ++i) {
          const int32_t r = WEL_WRITE_HEADER(i, ranks, s.IDPARARR);
          if (r < 1) rc = r;
        }
        s.headers_written = true;
      }
      accepted = true;
      bool again = false;
      for (int32_t i = 1; i <= g.NWellen && !again; ++i) {
        const int32_t r = WEL_GENERATE(i, g, ranks, s.RWERT);
        const WelRecord* w = WEL_GET(i);
        if (r <= 0) {
          // The sum grows once per attempt, however many waves fail in it, because accepted stays
          // false for the waves that follow.
          if (accepted) ++s.rejections[REJ_SUM];
          accepted = false;
        } else if (w && w->Aktiv) {
          s.last_volumes = {w->VolDirekt, w->VolAblauf, w->VolGesamt};
        }
        if (!accepted) {
          if (g.WriteErrorWellen) WEL_WRITE_REJECTED(i, s.SceNr, ranks);
          // Another attempt leaves the wave loop at once. With MaxIteration 100, attempts 0 to 100
          // can be repeated and attempt 101 is the last; in that one the remaining waves are still
          // generated, so that the set can be written in full.
          if (attempt <= g.MaxIteration) again = true;
        }
      }
      if (!again) break;
    }
    if (s.SceNr >= 1) {
      // A set that used up its attempts is written too, with accepted false, and counted
      // separately. Set numbers in the output therefore have no gaps.
      for (int32_t i = 1; i <= g.NWellen; ++i) WEL_WRITE_SET(i, s.SceNr, ranks, s.RWERT, accepted);
      if (!accepted) ++s.rejections[REJ_MAX_ITERATION];
    }
    if (rc < 1) return rc;
    ++s.SceNr;
    if (s.SceNr > g.NCount) return rc;
    if (progress) gen_progress_record(17, "Aktuelle Generierung: " + gen_of_count(s.SceNr, g.NCount));
    // Every reader moves on one line per set. If a read fails from set 2 on, the run ends early
    // with success: when the line for set 51 cannot be read, 50 sets stand, whatever NCount says.
    for (int32_t j = 1; j <= g.NPafReader; ++j) {
      const int32_t r = PAF_READ_LINE(j);
      // Before the first set nothing stands: the reader's own code.
      if (r < 1) return s.SceNr == 1 ? r : rc;
    }
  }
}

// Writes the rejection counters in mode 1, then gives up the work arrays and all objects. The
// listing must come first, as it depends on the generator's Mode, and g must not be used after
// GEN_RELEASE.
void GEN_REJECT_STATS(int32_t gen) {
  const GenRecord* g = GEN_GET(gen);
  if (!g) return;
  GeneratorState& s = generator_state();
  if (g->Mode == 1 && s.list_channel > 0) {
    unit_write_line(s.list_channel, "");
    unit_write_line(s.list_channel, " Anzahl abgelehnter Parameter: ");
    for (size_t i = 0; i < 13; ++i) {
      std::string line = " ";
      line += kLabels[i];
      put_I(line, s.rejections[i], 12);
      unit_write_line(s.list_channel, line);
    }
  }
  s.M_SNGL_ALLOC.clear();
  s.M_SNGL_ALLOC.shrink_to_fit();
  s.M_DBLE_ALLOC.clear();
  s.M_DBLE_ALLOC.shrink_to_fit();
  s.sngl_allocated = s.dble_allocated = false;
  GEN_RELEASE();
  PAR_RELEASE();
  REG_RELEASE();
  FKT_RELEASE();
  WEL_RELEASE();
  PAF_RELEASE();
  QMON_RELEASE();
  close_run_channel(s.yearly_channel);
}

// first, last, first_call and finish are passed on in mode 4 only; the other modes leave them
// untouched. A mode outside 1 to 6 generates nothing and succeeds.
int32_t GEN_GENERATE(int32_t gen, bool progress, int32_t& first, int32_t& last, bool& first_call, bool finish) {
  GenRecord* g = GEN_GET(gen);
  if (!g) return GEN_RC_INVALID;
  switch (g->Mode) {
    case 1:
      return GEN_MONTECARLO_SETS(*g, progress);
    case 2:
      return GEN_MONTHLY_SERIES(*g, progress);
    case 3:
      return GEN_YEARLY_SERIES(*g, progress);
    case 4:
      return GEN_MONTHLY_FORECAST(*g, first, last, first_call, finish, progress);
    case 5:
      return GEN_FORECAST_HINDCAST(*g, progress);
    case 6:
      return GEN_MONTH_RESIDUALS(*g, progress);
    default:
      return GEN_RC_OK;
  }
}

// Runs read, check, prepare and generate in that order, each relying on the one before. The result
// is 1 or 0; the specific codes of the steps are not passed on.
int32_t STOCHGEN_RUN(int32_t gen, int32_t channel, std::string_view file) {
  run_progress("PreProcess - Input stoch. Zuflussgenerierung lesen ...", true);
  if (STOCHGEN_READINI(gen, channel, file) < 1) return 0;
  run_progress("PreProcess - Input stoch. Zuflussgenerierung pruefen ...", true);
  if (GEN_CHECK(gen) < 1) return 0;
  run_progress("PreProcess - stoch. Zuflussgenerierung Start ...", true);
  if (!GEN_GET(gen)) return 0;
  // The counters, the period, the steps, the parameter files behind their
  // headers, the number of values and the current inflow.
  if (GEN_PREPARE(gen) < 1) return 0;
  run_progress("PreProcess - stoch. Zuflussgenerierung Berechnung ...", true);
  // Needed for the mode 4 call, which here is made once: it is the first call, and finish is
  // false.
  int32_t first = 0, last = 0;
  bool first_call = true;
  const int32_t rc = GEN_GENERATE(gen, true, first, last, first_call, false);
  // Comes before the test of rc so that a failed generation closes its files as well.
  close_generator_files();
  if (rc < 1) return 0;
  run_progress("PreProcess - stoch. Zuflussgenerierung erfolgreich ...", false);
  return 1;
}

}  // namespace qx::generator
