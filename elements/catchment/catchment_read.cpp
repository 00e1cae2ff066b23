// The catchment reader: finds the element's record in the data file, checks
// it with numbered messages, corrects a few values with warnings, resolves
// the receivers of the runoff components, links the distributions, the
// groundwater element, the hydrotopes and a snow object of its own, and
// creates the entry.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/fixed_fields.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "elements/catchment/catchment.h"
#include "elements/hydrology/evapotranspiration.h"
#include "elements/hydrology/snow.h"
#include "elements/hydrotope/hydrotopes.h"
#include "model/run_error.h"
#include "model/system_series.h"
#include "model/system_series_spatial.h"
#include "network/run_context.h"

namespace qx {

namespace {

constexpr std::string_view BLANK4 = "    ";

// Changes the letters a to z alone, so other bytes, umlauts for example, stay as they are. The
// index stores its keys in this form and EZG_READ looks them up in it, which makes the match
// independent of case.
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// Reads the whole data file once: the layout of its version, then every
// line; the first readable non-comment record of each key is kept.
void build_index(int32_t unit, EzgFileIndex& ix) {
  // Starting from an empty index drops the records of a unit read earlier, since try_emplace below
  // would otherwise keep the old ones.
  ix = EzgFileIndex{};
  ix.built = true;
  ix.unit = unit;
  Text512 version;
  int32_t status = 0;
  // The version must be known before the first record is parsed because it decides the layout. A
  // file without the entry counts as version 1.0.
  INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "1.0", version, status);
  const EzgLayout layout = ezg_layout_of(version.view());
  // The record loop has to begin at the first line, wherever the version lookup left the file.
  unit_rewind(unit);
  std::string_view line;
  size_t line_no = 0;
  while (unit_read_line_view(unit, line)) {
    ++line_no;
    EzgFileRecord r;
    std::array<size_t, 2> fault{};
    if (!ezg_parse_line(line, layout, r, &fault)) {
      if (char_at(line, 1) != '*' && !text_at(line, 4, 4).empty())
        ix.unreadable.try_emplace(upper(text_at(line, 4, 4)), unreadable_field_text(line, line_no, fault[0], fault[1]));
      continue;
    }
    if (r.marker == '*') continue;
    // A later record with the same key is ignored. A key can also stand in both maps; EZG_READ
    // looks here first, so a readable record wins over an unreadable line of the same key.
    ix.records.try_emplace(upper(r.KENSYS.view()), r);
  }
  unit_rewind(unit);
}

// The reader's messages: each error sets the record's error flag, each
// warning the run's warning flag.
struct Reporter {
  std::string key;  // the record key, four characters
  bool error = false;
  bool* warning = nullptr;
  // Sets the flag and returns, so the checks go on and one pass reports the faults of a record
  // together. EZG_READ tests the flag once, after the distribution links.
  void E(int32_t n, std::string_view text, int32_t ival) {
    MSG_ERROR(n, key, text, ival);
    error = true;
  }
  void W(int32_t n, std::string_view text, int32_t ival) {
    MSG_WARNING(n, key, text, ival);
    if (warning) *warning = true;
  }
  // A fault without a numbered message: an ERROR entry of the log.
  void log_error(std::string_view file, std::string_view field, std::string_view what) {
    LOG_WRITE(std::string(LOG_SEPARATOR()) + std::string(file) + ": element " + std::string(trim_right_blanks(key)) +
                  ": " + std::string(field) + " " + std::string(what),
              LOG_KIND_ERROR());
    error = true;
  }
};

// Gives 0 for a blank key or when no groundwater FIND is registered. Callers take a value above 0
// as an element found.
int32_t groundwater_index(std::string_view key) {
  const ElementKindOps& g = element_kind_table().grw;
  const std::string_view k = trim_right_blanks(key);
  return g.FIND && !k.empty() ? g.FIND(k) : 0;
}

// The data file's name for the log.
std::string data_file_name(int32_t unit) {
  const UnitInfo* u = unit_connection(unit);
  if (u == nullptr) return ".EZG";
  // Cuts the path at the last slash or backslash; a name without either is returned whole.
  const size_t p = u->name.find_last_of("/\\");
  return p == std::string::npos ? u->name : u->name.substr(p + 1);
}

}  // namespace

bool EZG_READ(const ElementReadArgs& args) {
  CatchmentState& st = catchment_state();
  const RunContext& rc = run_context();
  const int32_t unit = EZG_FILE_UNIT;
  const int32_t idx = args.object_index;
  const std::string element_key(args.key.full());

  // 1. The record.
  if (!st.file.built || st.file.unit != unit) build_index(unit, st.file);
  // The file is scanned on the first call, or when the index belongs to another unit. The
  // catchments read after that cost one map lookup.
  const auto found = st.file.records.find(upper(args.key.view()));
  if (found == st.file.records.end()) {
    // A record that is there but does not read is reported as unreadable
    // (file, line, columns, element); only a missing record is message 150.
    if (const auto bad = st.file.unreadable.find(upper(args.key.view())); bad != st.file.unreadable.end())
      LOG_WRITE(std::string(LOG_SEPARATOR()) + data_file_name(unit) + ": element " +
                    std::string(trim_right_blanks(args.key.view())) + ": " + bad->second,
                LOG_KIND_ERROR());
    else {
      MSG_ERROR(MSG_RECORD_NOT_FOUND, element_key, element_key, 0);
      LOG_WRITE(std::string(LOG_SEPARATOR()) + data_file_name(unit) + ": element " +
                    std::string(trim_right_blanks(args.key.view())) + ": the file holds no record of the element",
                LOG_KIND_ERROR());
    }
    return false;
  }
  // A copy, because the steps below correct and convert values in place. The index keeps the
  // values of the file, so reading the same element again does not convert its area twice.
  EzgFileRecord r = found->second;
  Reporter rep{std::string(r.KENSYS.full()), false, args.warning};

  // 2. Calculation mode.
  if (r.LOSSOPTION < 1 || r.LOSSOPTION > 3) rep.E(MSG_EZG_MODE, "EZG ", 0);
  if (r.LOSSOPTION == 3) {
    if (!rc.has_boa) rep.E(MSG_SECTION_MISSING, "BOA ", 0);
    if (!rc.has_bod) rep.E(MSG_SECTION_MISSING, "BOD ", 0);
    if (!rc.has_efl) rep.E(MSG_SECTION_MISSING, "EFL ", 0);
  }

  // 3. Receivers of the runoff components.
  std::array<int32_t, 7> iablauf{};
  // Tells how to read iablauf: false means an outlet number from 1 to 3 of this catchment, true
  // means the index of a groundwater element.
  std::array<bool, 7> bgw{};
  for (int32_t v = 1; v <= 7; ++v) {
    const size_t k = static_cast<size_t>(v - 1);
    const FixedText<4>& receiver = r.KENSYSAB[k];
    if (!receiver.empty())
      for (int32_t i = 1; i <= 3; ++i) {
        const FixedText<4>& out = args.outflow_keys[static_cast<size_t>(i - 1)];
        // A receiver equal to the second outflow key gives 2. The loop does not stop at a match,
        // so with the same key on two outlets the higher number stays.
        if (!out.empty() && out.view() == receiver.view()) iablauf[k] = i;
      }
    if (iablauf[k] != 0) continue;
    // Components 5 and 6 may drain to a groundwater element. If the key names none, they go to
    // outlet 1 without a warning, as component 7 does; components 1 to 4 also fall back to outlet
    // 1 but raise a warning with their number.
    if (v == 5 || v == 6) {
      iablauf[k] = groundwater_index(receiver.view());
      if (iablauf[k] > 0)
        bgw[k] = true;
      else
        iablauf[k] = 1;
    } else if (v == 7) {
      iablauf[k] = 1;
    } else {
      rep.W(WRN_EZG_NO_RECEIVER, BLANK4, v);
      iablauf[k] = 1;
    }
  }

  // 4. Plain values.
  if (r.Aezg < 1e-6f) rep.E(MSG_EZG_INVALID, "Aezg", 0);
  if (r.LG < 1e-6f) rep.E(MSG_EZG_INVALID, "LG  ", 0);
  if (r.HMin > r.HMax) rep.E(MSG_EZG_ELEVATION, BLANK4, 0);
  if (r.VG >= 99.999f) rep.E(MSG_EZG_SEALED, BLANK4, 0);
  if (r.Muld < 0.0f) rep.E(MSG_EZG_INVALID, "Muld", 0);
  // This and the next check only warn. Step 9 then replaces the value, the scale by 1 and the
  // demand by 0, using the same limits.
  if (r.ScalePrecip <= 0.0f) rep.W(WRN_EZG_SCALE, "ScalePrecip", 0);
  if (r.CWRDemand < 0.0f || r.CWRDemand > 1.0f) rep.W(WRN_EZG_CWR, "CWR Demand", 0);

  // 5. Inputs that a forecast run does not take from the system.
  if (!rc.forecast_run) {
    if (r.JGGTEm > 0 && !rc.has_jgg) rep.E(MSG_SECTION_MISSING, "JGG ", 0);
    if (r.TGGTem > 0 && !rc.has_tgg) rep.E(MSG_SECTION_MISSING, "TGG ", 0);
    if (r.QbJGG > 0 && !rc.has_jgg) rep.E(MSG_SECTION_MISSING, "JGG ", 0);
    if (!ZRE_CHECKACTIVE(r.ZreIDN)) rep.E(MSG_EZG_PRECIP, BLANK4, 0);
    if (r.EtpOption < 1 || r.EtpOption > 3) {
      rep.E(MSG_EZG_ETP_OPTION, "", r.EtpOption);
    } else if (r.EtpOption == 1) {
      if (r.ETp <= 1e-6f) rep.E(MSG_EZG_ETP_SUM, BLANK4, 1);
    } else if (r.EtpOption == 2) {
      if (!ZRE_CHECKACTIVE(r.ZreIDEtp)) rep.E(MSG_EZG_ETP_SERIES, BLANK4, 2);
    } else {
      // An object number beyond the objects read would be used as an index.
      if (r.ETPID < 1 || (rc.has_hyo && r.ETPID > ETP_COUNT())) rep.E(MSG_EZG_ETP_OBJECT, BLANK4, 3);
      if (!rc.has_hyo) rep.E(MSG_SECTION_MISSING, "HYO ", 0);
    }
    if (r.TempOption < 1 || r.TempOption > 2) {
      rep.E(MSG_EZG_TEMP_OPTION, "", r.TempOption);
    } else if (r.TempOption == 1) {
      if (r.TempM <= 1e-6f) rep.E(MSG_EZG_TEMP_MEAN, BLANK4, 1);
    } else if (!ZRE_CHECKACTIVE(r.ZreIDT)) {
      rep.E(MSG_EZG_TEMP_SERIES, BLANK4, 2);
    }
    if (r.SnowOption < 0 || r.SnowOption > 3) {
      rep.E(MSG_EZG_SNOW_OPTION, "", r.SnowOption);
    } else if (r.SnowOption == 1) {
      if (!ZRE_CHECKACTIVE(r.ZreIDSnow)) rep.E(MSG_EZG_SNOW_SERIES, "Wasserabgabe aus Schnee", 1);
    } else if (r.SnowOption >= 2) {
      // Options 2 and 3 pass the range check above but are refused here, so in a normal run an
      // entry has option 0 or 1.
      rep.E(MSG_EZG_SNOW_UNSUPPORTED, "", r.SnowOption);
    }
  }

  // 6. Mode-dependent values. A negative storage constant would make its
  // cascade grow without bound, so it is refused wherever the cascade runs.
  if (r.QBasis < 0.0f) {
    rep.W(WRN_EZG_QBASIS, BLANK4, 0);
    r.QBasis = 0.0f;
  }
  if (r.LOSSOPTION == 1 && (r.PSI <= 0.0f || r.PSI > 1.0f)) rep.E(MSG_EZG_PSI, BLANK4, 0);
  if (r.LOSSOPTION == 2) {
    if (r.CNII <= 0.0f || r.CNII > 100.0f) rep.E(MSG_EZG_CN, BLANK4, 0);
    if (r.VorregenAnf < 0.0f) rep.E(MSG_EZG_ANTECEDENT, BLANK4, 0);
  }
  // The letter gives three cases: J skips the check of the surface constants, N demands values
  // above 0, and anything else also accepts 0 but no negative value. Every constant that fails
  // raises its own message.
  const bool empiric = r.KSPEmpiric == 'J' || r.KSPEmpiric == 'j';
  const bool must_be_positive = r.KSPEmpiric == 'N' || r.KSPEmpiric == 'n';
  if (!empiric)
    for (float k : r.KOBFL)
      if (must_be_positive ? k <= 0.0f : k < 0.0f) rep.E(MSG_EZG_KSURFACE, BLANK4, 0);
  const bool soil_model = r.LOSSOPTION == 2 && r.WITHSOIL != 0;
  if (r.LOSSOPTION == 3) {
    // Mode 3 needs constants above 0, while the soil variant of mode 2 also accepts 0.
    if (r.kINT <= 0.0f) rep.E(MSG_EZG_KINT, BLANK4, 0);
    if (r.kBAS <= 0.0f) rep.E(MSG_EZG_KBAS, BLANK4, 0);
  } else if (soil_model) {
    if (r.kINT < 0.0f) rep.E(MSG_EZG_KINT, BLANK4, 0);
    if (r.kBAS < 0.0f) rep.E(MSG_EZG_KBAS, BLANK4, 0);
  }
  if (r.LOSSOPTION == 3 || soil_model) {
    const std::string file = data_file_name(unit);
    if (r.kINT2 < 0.0f) rep.log_error(file, "kINT2", "(storage constant of the deep interflow) is negative");
    if (r.kBAS2 < 0.0f) rep.log_error(file, "kBAS2", "(storage constant of the deep base flow) is negative");
  }
  const bool scs_flag = r.EZG_SCSVerlustansatz == 'J' || r.EZG_SCSVerlustansatz == 'j';
  if (scs_flag && r.kExpo < 0.0f) rep.E(MSG_EZG_KEXPO, BLANK4, 0);
  // Sealed share, Beta1 and Beta2 must add up to 1 within 0.001; Beta2 takes the difference. With
  // VG 20, Beta1 0.5 and Beta2 0.4 the sum is 1.1, so Beta2 becomes 0.3. VG is still a percentage
  // here, so this has to run before step 9 divides it by 100.
  if (std::fabs(1.0f - (r.VG / 100.0f + r.Beta1 + r.Beta2)) > 0.001f) {
    r.Beta2 = std::max(0.0f, 1.0f - r.VG / 100.0f - r.Beta1);
    rep.W(WRN_EZG_SHARES, BLANK4, 0);
  }

  // 7. Distribution links.
  int32_t distn = 0, distt = 0, distetp = 0;
  int32_t status = 0;
  if (rc.has_rfd) distn = ZRED_LINKRAIN(element_key, status);
  if (rc.has_tmd) distt = ZRED_LINKTEMP(element_key, status);
  if (rc.has_etd) distetp = ZRED_LINKETP(element_key, status);
  if (status < 0) rep.error = true;

  // 8. No entry for a faulty record.
  if (rep.error) return false;

  // 9. Internal units.
  if (r.AreaUnit == 1) r.Aezg *= 100.0f;
  if (r.AreaUnit == 2) r.Aezg *= 100.0f * 100.0f;
  // Uses the converted area, so it must follow the two lines above. With AreaUnit 1, an area of
  // 2.5 becomes 250, and a QBasis of 4 becomes 250 / 100 * 4 / 1000 = 0.01.
  r.QBasis = (r.Aezg / 100.0f) * (r.QBasis / 1000.0f);
  r.VG /= 100.0f;
  const double bfanf = static_cast<double>(r.BFAnf_EZG) / 100.0;
  // From here to the snow options, numbers left in the record for an input the chosen option does
  // not use are cleared, so that they do not reach the entry.
  if (r.EtpOption == 1) r.ZreIDEtp = r.ETPID = 0;
  if (r.TempOption == 1) r.ZreIDT = 0;
  if (r.SnowOption == 0) r.ZreIDSnow = r.ZreIDSnowWE = 0;
  if (r.SnowOption == 1) r.ZreIDSnowWE = 0;
  // Option 2 gets here in a forecast run only, because step 5 refuses it otherwise.
  if (r.SnowOption == 2) r.ZreIDSnow = 0;
  // PSI is checked in mode 1 and CNII in mode 2 only. In the other modes any value can arrive, so
  // both are forced into range here; a PSI of 0 becomes 1e-6.
  r.PSI = std::max(r.PSI, 1e-6f);
  r.CNII = std::max(std::min(r.CNII, 100.0f), 1e-6f);
  if (r.ScalePrecip <= 0.0f) r.ScalePrecip = 1.0f;
  if (r.CWRDemand < 0.0f || r.CWRDemand > 1.0f) r.CWRDemand = 0.0f;
  std::string_view grw = r.GrwKey.view();
  // For an all-blank key the search returns npos, which min cuts to the length. The view is then
  // empty and the groundwater index 0.
  grw.remove_prefix(std::min(grw.find_first_not_of(' '), grw.size()));
  const std::string grw_key(grw.substr(0, 4));
  const int32_t grwidx = groundwater_index(grw_key);

  // 10. Hydrotopes.
  bool network = false;
  // Mode 3 has already been refused without the EFL section. Mode 2 uses hydrotopes only with its
  // soil option on and that section present, and otherwise runs without them.
  const bool with_hydrotopes = r.LOSSOPTION == 3 || (r.LOSSOPTION == 2 && r.WITHSOIL >= 1 && rc.has_efl);
  if (with_hydrotopes) {
    bool error = false;
    const int32_t method = r.LOSSOPTION == 3 ? 2 : 1;
    bool warning = false;
    // Takes the area after its conversion in step 9, so this step cannot move ahead of it.
    const bool ok =
        EFL_AGGREGATE(EFL_UNIT, idx, element_key, r.HRUOPTION, method, r.Aezg, r.LG, error, warning, network);
    if (warning && args.warning) *args.warning = true;
    if (!ok)
      return false;
    if (error) return false;
  }

  // 11.
  if (network)
    LOG_WRITE(std::string(trim_right_blanks(LOG_SEPARATOR())) + std::string(args.key.view()) + " has a HRU Flownetwork.");

  // 12. A snow object of the catchment's own.
  const int32_t snowid = SNOW_NEWID();
  // The snow object comes before the entry because EZG_DERIVE takes its number. No valid number or
  // a failed creation ends the read with no entry made.
  if (snowid < 1 || !SNOW_CREATE(snowid)) return false;

  // 13. The entry.
  EzgDeriveInput in;
  // The values handed over are the corrected and converted ones: VG is a fraction, Aezg and QBasis
  // are in internal units, and the series numbers are cleared according to the options.
  in.LOSSOPTION = r.LOSSOPTION;
  in.UrbanLoss = rc.urban_loss;
  in.Aezg = r.Aezg;
  in.AreaUnit = r.AreaUnit;
  in.VG = r.VG;
  in.HMax = r.HMax;
  in.HMin = r.HMin;
  in.LG = r.LG;
  in.ZreIDN = r.ZreIDN;
  in.ZreIDEtp = r.ZreIDEtp;
  in.ZreIDT = r.ZreIDT;
  in.ETPID = r.ETPID;
  in.ETp = r.ETp;
  in.TempM = r.TempM;
  in.JGGTEm = r.JGGTEm;
  in.TGGTem = r.TGGTem;
  in.QbJGG = r.QbJGG;
  in.ScalePrecip = r.ScalePrecip;
  in.CWRDemand = r.CWRDemand;
  in.DISTN = distn;
  in.DISTT = distt;
  in.DISTETP = distetp;
  in.SNOWID = snowid;
  in.QBasis = r.QBasis;
  in.PSI = r.PSI;
  in.CNII = r.CNII;
  in.VorregenAnf = r.VorregenAnf;
  in.BFAnf_EZG = bfanf;
  // False with KSPEmpiric J, the case in which the surface constants were not checked above.
  in.constants_given = !empiric;
  in.KOBFL = r.KOBFL;
  in.kINT = r.kINT;
  in.kINT2 = r.kINT2;
  in.kBAS = r.kBAS;
  in.kBAS2 = r.kBAS2;
  in.Beta1 = r.Beta1;
  in.Beta2 = r.Beta2;
  in.BetaBasis = r.BetaBasis;
  in.SCSRAW = scs_flag ? -1 : 0;
  in.kExpo = r.kExpo;
  in.Muld = r.Muld;
  in.HRUOPTION = r.HRUOPTION;
  in.WITHSOIL = r.WITHSOIL;
  in.WITHINT2 = r.WITHINT2;
  in.WITHBAS2 = r.WITHBAS2;
  in.IABLAUF = iablauf;
  in.BGWABLAUF = bgw;
  in.GRWIDX = grwidx;
  in.HRUNETWORK = network;
  if (!EZG_DERIVE(idx, args.key.full(), EZG_KSYS, in)) {
    MSG_ERROR(MSG_SEVERE, rep.key, element_key, SIM_ERRCODE());
    return false;
  }

  // 14.
  EZG_SETSNOWSERIES(idx, r.ZreIDSnow);

  // 15. The catchment's hydrotopes.
  if (r.LOSSOPTION == 3) {
    EZG_RECORD* e = EZG_GET(idx);
    int32_t first = 0, last = 0;
    const int32_t n = EFL_LINKCATCHMENT(idx, first, last);
    e->NEFL = n;
    e->EFLFIRST = first;
    if (n >= 1) {
      try {
        // Reserving the full count puts the allocation inside the try block; the loop below adds
        // at most n pointers and so never allocates again.
        e->PTREFL.reserve(static_cast<size_t>(n));
      } catch (const std::bad_alloc&) {
        MSG_ERROR(MSG_NO_MEMORY, "EZG ", BLANK4, 0);
        return false;
      }
      for (int32_t i = first; i <= last && static_cast<int32_t>(e->PTREFL.size()) < n; ++i) {
        EFL_RECORD* h = EFL_GET(i);
        // The range from first to last may hold hydrotopes of other catchments, hence the test of
        // IEZG. The list keeps plain pointers to records of the hydrotope module, so those records
        // must not move or be freed while the catchment uses it.
        if (h != nullptr && h->IEZG == idx) e->PTREFL.push_back(h);
      }
    }
  }
  return true;
}

}  // namespace qx
