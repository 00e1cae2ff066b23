// The reach containers, the section limit of the calibration file, the
// reach numbers, and the records of translation and pipe reaches.
#include "elements/reach/reach.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <string>

#include "core/calibration_file.h"
#include "core/edit_descriptor.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "elements/reach/reach_run.h"

namespace qx {

namespace {

ReachState g_trs;  // the module's one state
ReachOptions g_trs_options;  // the kind's options of the simulation environment

constexpr std::string_view TRS_KIND_TEXT = "TRS ";
constexpr std::string_view TRS_LOG_LABEL = "Kalibrierung - TRS Abschnitte:";

}  // namespace

ReachState& reach_state() { return g_trs; }
void reach_reset() {
  g_trs = ReachState{};
  g_trs_options = ReachOptions{};
}

ReachOptions& reach_options() { return g_trs_options; }

bool TRS_READKAL(std::string_view calibration_file) {
  g_trs.MAXNKM = TRS_NSECT_MAX;
  if (!calibration_open(calibration_file)) return true;
  if (const std::optional<std::string> text = calibration_find("TRS", "MAXNKM")) {
    int32_t v = 0;
    // A value that is no whole number, or one below 1 (which would leave a
    // channel without sections), keeps the limit of 12.
    if (!calibration_convert(*text, v) || v < 1) {
      LOG_WRITE(std::string(LOG_SEPARATOR()) + std::string(TRS_LOG_LABEL) + " MAXNKM=" + *text +
                    " is not a whole number of at least 1; 12 is kept",
                LOG_KIND_WARNING());
    } else {
      g_trs.MAXNKM = std::min(v, TRS_NSECT_MAX);
      std::string cmsg(TRS_LOG_LABEL);
      cmsg += ' ';
      put_I(cmsg, g_trs.MAXNKM, 5);
      LOG_WRITE(std::string(LOG_SEPARATOR()) + cmsg);
    }
  }
  calibration_close();
  return true;
}

void TRS_SETTESTUNIT(int32_t unit) { g_trs.test_unit = unit > 0 ? unit : 0; }

bool TRS_ALLOCATE(int32_t n, std::string_view calibration_file, int32_t test_unit) {
  const int32_t count = std::max(n, 0);
  g_trs.NTRS = count;
  g_trs.NTRSREC = 0;
  g_trs.error = false;
  g_trs.file = TrsFileIndex{};
  TRS_SETTESTUNIT(test_unit);
  // In the order of the tables; a failure leaves the later ones unallocated.
  if (!g_trs.TRSCONT.ALLOCATE(count, TRS_KIND_TEXT) || !g_trs.TFIKCONT.ALLOCATE(count, TRS_KIND_TEXT) ||
      !g_trs.TRORCONT.ALLOCATE(count, TRS_KIND_TEXT) || !g_trs.TGERCONT.ALLOCATE(count, TRS_KIND_TEXT) ||
      !g_trs.TKNLCONT.ALLOCATE(count, TRS_KIND_TEXT)) {
    g_trs.error = true;
    return false;
  }
  return TRS_READKAL(calibration_file);
}

int32_t TRS_NEWID() {
  const int32_t slot = g_trs.TRSCONT.NEWID();
  if (slot == 0) g_trs.error = MSG_ERROR(MSG_NO_MEMORY, TRS_KIND_TEXT, "    ", g_trs.NTRS);
  return slot;
}

TRS_RECORD* TRS_GET(int32_t i) { return g_trs.TRSCONT.GET(i); }

int32_t TRS_CREATE_TFIK(int32_t ntrans, int32_t transtime, float share2ab) {
  const int32_t j = g_trs.TFIKCONT.NEWID();
  if (j == 0) return 0;
  TFIK_RECORD* r = g_trs.TFIKCONT.CREATE(j);
  try {
    r->PTRTRANS.assign(static_cast<size_t>(std::max(ntrans, 0)) + 1, 0.0f);
  } catch (const std::bad_alloc&) {
    g_trs.TFIKCONT.release(j);
    return 0;
  }
  r->SHARE2AB = share2ab;
  r->NTRANS = ntrans;
  r->TRANSTIME = transtime;
  return j;
}

void TRS_TRORPARAM(int32_t max_sections, float length, float& area, float d, float slope, float ks, int32_t& nsect,
                   float& dx, float& kstor, float& qfull, double& volfull) {
  if (area == 0.0f) area = 3.141593f * (d * 0.5f) * (d * 0.5f);
  const float u = std::sqrt(19.613f * d * slope);
  const float x = 3.2881e-6f / (d * u) + ks / (3.71f * d);
  qfull = -2.0f * std::log10(x) * u * area;
  const float lchar = 0.4f * d / slope;
  nsect = reach_sections(static_cast<double>(length / lchar), std::max(max_sections, 1));
  dx = length / static_cast<float>(nsect);
  kstor = dx * 0.64f * d * d / qfull / 60.0f;
  volfull = static_cast<double>(area) * static_cast<double>(length);
}

int32_t TRS_CREATE_TROR(float length, float d, float a, float js, float kb, float share2ab, float& qfull,
                        std::string_view key) {
  qfull = 0.0f;
  int32_t n = 0;
  float dx = 0.0f, kstor = 0.0f, q = 0.0f;
  double volfull = 0.0;
  TRS_TRORPARAM(TRS_NSECT_MAX, length, a, d, js, kb, n, dx, kstor, q, volfull);
  // A roughness of the order of the diameter leaves no positive full-flow
  // discharge, and every storage constant would divide by it.
  if (!(q > 0.0f) || !std::isfinite(q)) {
    LOG_WRITE(std::string(LOG_SEPARATOR()) + "Reach " + std::string(trim_right_blanks(key)) +
                  ": the pipe's roughness kB is too large for its diameter D: no full-flow discharge; "
                  "the reach is not created",
              LOG_KIND_ERROR());
    return 0;
  }
  const int32_t j = g_trs.TRORCONT.NEWID();
  if (j == 0) return 0;
  TROR_RECORD* r = g_trs.TRORCONT.CREATE(j);
  r->VOLFULL = volfull;
  r->AREA = a;
  r->QFULL = q;
  r->NSECT = n;
  r->DX = dx;
  r->KSTOR = kstor;
  r->SHARE2AB = share2ab;
  qfull = q;
  return j;
}

int32_t reach_sections(double ratio, int32_t max) {
  if (!(ratio >= 1.5)) return 1;  // below 1.5 and NaN
  if (ratio >= static_cast<double>(max)) return max;
  return std::min(std::max(static_cast<int32_t>(std::floor(ratio + 0.5)), 1), max);
}

}  // namespace qx
