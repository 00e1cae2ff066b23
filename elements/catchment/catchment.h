// The catchment element's set-up half: the record and its container
// EZGCONT, the system-wide catchment calibration of <System>.KAL, the reader
// of the catchment data file <System>.EZG with its checks and links, and the
// derived cascade and loss parameters with the listing TSTELEM.TMP.
//
// Pairs: index 0 holds the value of the current step, index 1 the value
// committed at the end of the previous step.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "network/element_kinds.h"

namespace qx {

struct EFL_RECORD;  // elements/hydrotope/hydrotopes.h

// <System>.EZG while the system is read: the unit of the kind's traits row.
inline constexpr int32_t EZG_FILE_UNIT = kind_traits(KSYS_EZG).data_unit;
inline constexpr int32_t EZG_LISTING_UNIT = 9945;  // TSTELEM.TMP, open while the listing is on
inline constexpr int32_t EZG_KSYS = KSYS_EZG;      // element-kind code of a catchment
inline constexpr int32_t EZG_NBALANCE = 21;        // balance sums of a record

using FloatPair = std::array<float, 2>;
using DoublePair = std::array<double, 2>;
using Float3Pair = std::array<FloatPair, 3>;    // (3, 2)
using Float5Pair = std::array<FloatPair, 5>;    // (5, 2)
using Float53Pair = std::array<Float3Pair, 5>;  // (5, 3, 2)

// The names of the balance sums, in record order.
inline constexpr std::array<std::string_view, EZG_NBALANCE> EZG_BALANCE_NAMES = {
    "Nied", "DurchNied", "ETp", "ETa", "ETa_INTC", "Excess", "Infil",
    "Int", "Exx", "hNBrutto", "hNSnowAkk", "hNSnowAb", "Irrig", "Upstream",
    "UiS", "DurchNiedUrb", "ETa_Urb", "ETa_Nat", "DepLoss", "RunoffNat", "RunoffUrb"};

// Positions of the balance sums in EZG_RECORD::BALANCE, as EZG_BALANCE_NAMES.
enum EzgBalance : size_t {
  EZG_B_NIED,
  EZG_B_DURCHNIED,
  EZG_B_ETP,
  EZG_B_ETA,
  EZG_B_ETA_INTC,
  EZG_B_EXCESS,
  EZG_B_INFIL,
  EZG_B_INT,
  EZG_B_EXX,
  EZG_B_HNBRUTTO,
  EZG_B_HNSNOWAKK,
  EZG_B_HNSNOWAB,
  EZG_B_IRRIG,
  EZG_B_UPSTREAM,
  EZG_B_UIS,
  EZG_B_DURCHNIEDURB,
  EZG_B_ETA_URB,
  EZG_B_ETA_NAT,
  EZG_B_DEPLOSS,
  EZG_B_RUNOFFNAT,
  EZG_B_RUNOFFURB,
};
static_assert(EZG_B_RUNOFFURB + 1 == EZG_NBALANCE);

// One catchment. Value-initialised at creation: a field no reader sets is 0.
struct EZG_RECORD {
  std::vector<EFL_RECORD*> PTREFL;  // the catchment's hydrotopes in chain order
  FloatPair HN{};                   // [mm] precipitation of the step
  FloatPair WIN{};                  // [mm] liquid water reaching the ground: rain and snow release
  float NEF = 0.0f;                 // [mm] effective precipitation
  FloatPair SumHN{}, SumREG{};      // [mm]
  float ETp = 0.0f;                 // [mm/a] annual sum of potential evapotranspiration
  FloatPair ETpot{};                // [mm]
  float TEM = 0.0f;                 // [degC]
  float TempM = 0.0f;               // [degC]
  float PRECIPFACTOR = 0.0f;        // [-]
  float CWRDemand = 0.0f;           // [-] 0..1
  std::array<double, 3> BFLAYER{}, BFLAYERMM{}, BFLAYERPROZ{}, BFLAYERX{}, EZGWP{}, EZGGPV{}, EZGKF{};
  DoublePair ETa{}, Inc{}, Bof{}, Runoff{}, Inf{}, Int{}, Int2{}, Exx{};  // [mm] (Bof [mm/m])
  DoublePair UiS{};                                                       // [mm]
  double BFAnf_EZG = 0.0;                                                 // [-] initial soil moisture
  std::array<DoublePair, EZG_NBALANCE> BALANCE{};                         // [mm] balance sums, EZG_BALANCE_NAMES
  FloatPair r4Irr{}, Del{}, VWERT{};                                      // [mm]
  std::array<float, 21> VRG{};                                            // [mm] daily sums, 1 = latest day
  std::array<float, 21> VRGOLD{};  // [mm] the daily sums as committed at the end of the previous step
  Float3Pair SVAB{}, SUNVAB{};                                            // [mm]
  Float53Pair UFFLA{}, UFVG{};                                            // [mm per step]
  Float5Pair UFINT{}, UFINT2{}, UFBAS{}, UFBAS2{};
  Float5Pair UFZUURB{}, UFZUNAT{}, UFZUINT{}, UFZUINT2{}, UFZUBAS{}, UFZUBAS2{};
  float PSI = 0.0f;                         // [-]
  std::array<float, 3> VMULD{}, UNVMULD{};  // [mm]
  float CNII = 0.0f;
  float HVA0U = 0.0f;  // [mm] initial loss
  FloatPair HVAU{};    // [mm]
  float CVW = 0.0f;
  std::array<float, 3> BETA{};                                 // [-]
  std::array<float, 3> KSP{};                                  // [h]
  float kINT = 0.0f, kINT2 = 0.0f, kBAS = 0.0f, kBAS2 = 0.0f;  // [h]
  float kExpo = 0.0f;
  float BetaBasis = 0.0f;                                                                    // [-]
  float Aezg = 0.0f;                                                                         // [ha]
  float VG = 0.0f;                                                                           // [-]
  float GEF = 0.0f;                                                                          // [-]
  float QBasis = 0.0f;                                                                       // [m3/s]
  float Q1ZU = 0.0f;                                                                         // [m3/s] inflow from upstream (result 1ZU)
  float QOB = 0.0f, QNO = 0.0f, QIN = 0.0f, QIT = 0.0f, QBA = 0.0f, QGW = 0.0f, QUO = 0.0f;  // [m3/s]
  Float3Pair QEZG{};                                                                         // [m3/s] outflow of the outlets
  FloatPair Sbas{}, Sbas2{}, Sint{}, Sint2{};
  float VorregenAnf = 0.0f;  // [mm]
  float PROGN = 0.0f, PROGFAK = 0.0f, PROGETP = 0.0f, PROGTEMP = 0.0f;
  float DECAYH = 0.0f;      // [h]
  float HMEAN = 0.0f;       // [m]
  float STARTLOSSF = 0.0f;  // [-]
  int32_t EZGNR = 0, KSYS = 0, LOSSOPTION = 0, EZG_SCSVerlustansatz = 0;
  std::array<int32_t, 3> NSP{};
  int32_t JGGTEm = 0, TGGTem = 0, QbJGG = 0;
  int32_t ZreIDN = 0, ZreIDEtp = 0, ZreIDT = 0, IZREN = 0, IZREETP = 0, IZRET = 0;
  int32_t ZreIDSnow = 0, IZRESNOW = 0, SNOWID = 0;
  int32_t PROGNVAL = 0, PROGTYP = 0, PROGSTART = 0, PROGDAUER = 0, PROGOFFSET = 0, PROGEND = 0;
  int32_t NEFL = 0, EFLFIRST = 0;
  std::array<int32_t, 7> IQAB{};
  int32_t NQAB = 0;
  int32_t ETPID = 0, SCEID = 0, DISTN = 0, DISTT = 0, DISTETP = 0, GRWIDX = 0;
  std::array<bool, 7> BGWABLAUF{};
  int32_t SCSRAW = 0;  // the file's switch as read: -1 for "J", else 0
  bool ISPROG = false, IsSCE = false, HRUOPTION = false, WITHSOIL = false, WITHINT2 = false, WITHBAS2 = false;
  bool STA = false, BF0SET = false, QBASSET = false, QBAS2SET = false, INFLOWIRRIG = false, HRUNETWORK = false;
  bool EFLCOMMITTED = false;  // the hydrotopes moved on right after this step's pass (see RunContext)
  FixedText<4> KENSYS;
  // Start: the layer values the hydrotopes hand back beside EZGWP, EZGGPV, EZGKF
  std::array<double, 3> EZGFK{};  // field capacity per layer, area-weighted
  // Step: cascade constants of the run and committed copies the step takes at a time step's first pass
  std::array<float, 8> CASC_K{};    // [h] storage constants of the eight cascades
  std::array<float, 8> CASC_E{};    // [-] exp(-dh/K)
  std::array<float, 8> CASC_C{};    // [-] (K/dh)(1 - e)
  std::array<int32_t, 8> CASC_N{};  // storages of each cascade, 0..5
  int32_t CASC_DTSEC = 0;           // [s] step length the constants were formed for (0: not formed)
  // The curve number's initial loss and decay constant as the step last
  // formed them (EZG_SCSPARAM), by the bits of the curve number they were
  // formed from: a step with the same curve number takes them again.
  bool SCS_FORMED = false;
  uint32_t SCS_CNII_BITS = 0;
  float SCS_HVA0U = 0.0f, SCS_CVW = 0.0f;
  float QOBOLD = 0.0f;              // [m3/s] QOB as the previous time step left it
};

// The system-wide catchment calibration.
struct EzgCalibration {
  bool EZGKALOLD = true;
  std::array<double, 12> EZG_CN_JGG{};  // monthly curve-number factors (read, never applied)
  float RetKonFakUrb = 1.0f, RetKonFakNat = 1.0f, RetKonFakInt = 1.0f, RetKonFakInt2 = 1.0f;
  float RetKonFakBas = 1.0f, RetKonFakBas2 = 1.0f;
  std::array<float, 12> EZG_FAKTOR_MULD_VG_JGG{}, EZG_FAKTOR_MULD_UNV_JGG{};
  int32_t NKasInt = 3, NKasInt2 = 3, NKasBas = 3, NKasBas2 = 3;
  float SInt = 1.0f, SInt2 = 1.0f, SBas = 1.0f, SBas2 = 1.0f;
  float GWShare = 1.0f;  // multiplier of the deep share of percolation
  EzgCalibration() {
    EZG_CN_JGG.fill(1.0);
    EZG_FAKTOR_MULD_VG_JGG.fill(1.0f);
    EZG_FAKTOR_MULD_UNV_JGG.fill(1.0f);
  }
};

// One record of the catchment data file, every field as read (fields a
// layout lacks at their stated values).
struct EzgFileRecord {
  char marker = ' ';
  FixedText<4> KENSYS;
  int32_t LOSSOPTION = 0, AreaUnit = 0;
  float Aezg = 0.0f, VG = 0.0f, HMax = 0.0f, HMin = 0.0f, LG = 0.0f;
  int32_t ZreIDN = 0, EtpOption = 0;
  float ETp = 0.0f;
  int32_t ZreIDEtp = 0, ETPID = 0, TempOption = 0;
  float TempM = 0.0f;
  int32_t JGGTEm = 0, TGGTem = 0, ZreIDT = 0;
  float QBasis = 0.0f;
  int32_t QbJGG = 0;
  float PSI = 0.0f, CNII = 0.0f, VorregenAnf = 0.0f, BFAnf_EZG = 0.0f;
  char KSPEmpiric = ' ';
  std::array<float, 3> KOBFL{};
  float kINT = 0.0f, kBAS = 0.0f;
  char EZG_SCSVerlustansatz = ' ';
  float kExpo = 0.0f, Beta1 = 0.0f, Beta2 = 0.0f, Muld = 0.0f;
  int32_t WITHSOIL = 0, HRUOPTION = 0, WITHINT2 = 0;
  float kINT2 = 0.0f;
  std::array<FixedText<4>, 7> KENSYSAB;  // receivers of components 1..7 (7 never read)
  int32_t WITHBAS2 = 0;
  float kBAS2 = 0.0f, BetaBasis = 0.0f;
  int32_t SnowOption = 0, ZreIDSnow = 0, ZreIDSnowWE = 0;
  float ScalePrecip = 1.0f, CWRDemand = 0.0f;
  FixedText<10> GrwKey;
};

// Layouts of the data file, by version ("1.3" reads as "1.4").
enum class EzgLayout { V10,
                       V11,
                       V12,
                       V14,
                       V15,
                       V16,
                       V17,
                       V18 };

// The layout of a VERSION value: its first three characters.
EzgLayout ezg_layout_of(std::string_view version);
// One line read with a layout; false when a field does not read (the
// record is then unchanged, and `fault` gets the field's column and width).
bool ezg_parse_line(std::string_view line, EzgLayout layout, EzgFileRecord& record,
                    std::array<size_t, 2>* fault = nullptr);

// What the data file holds, read once: the first readable non-comment
// record of each upper-cased key.
struct EzgFileIndex {
  bool built = false;
  int32_t unit = 0;
  std::unordered_map<std::string, EzgFileRecord> records;
  // Per upper-cased key, what the log says of its first line that did not
  // read, for a key without a readable record.
  std::unordered_map<std::string, std::string> unreadable;
};

struct CatchmentState {
  ObjectContainer<EZG_RECORD> EZGCONT;  // with its identifier table EZG_KNG
  int32_t NEZG = 0;
  int32_t NEZGREC = 0;
  bool error = false;  // the module's error flag
  float PsiEndScs = 0.8f;
  std::array<bool, 4> forecast_allocated{};  // the forecast-precipitation tables
  EzgCalibration cal;
  EzgFileIndex file;
  // Forecast precipitation: the four tables of prog_rows rows by NEZG
  // columns (column idx-1 holds catchment idx); the catchments read the first two.
  std::vector<float> EZG_PROG_NIED_SNGLALLOC, EZG_PROG_DT_SNGLALLOC, EZG_PROG_TAB3, EZG_PROG_TAB4;
  int32_t prog_rows = 0;
};

CatchmentState& catchment_state();
void catchment_reset();

// The catchments' own settings of the simulation environment, kept here
// and filled through the kind's options row (catchment_kind.cpp); the
// start takes them from here. Before the environment is read they hold
// these values.
struct CatchmentOptions {
  int32_t scs_loss_option = 1;  // OptionEzgScsLoss: 0 or 1
  float psi_end_scs = 1.0f;     // PsiEndScs
  float efl_threshold = 0.0f;   // EflThreshold: least area share of a hydrotope [fraction]
  float start_loss = 0.0f;      // StartLoss: filled share of the depressions at the start [fraction]
  double soil_moisture = 0.0;   // SoilMoisture: start soil moisture [fraction of capacity]
};
CatchmentOptions& catchment_options();

// --- Container ---------------------------------------------------------------

// The container for n catchments, the hydrotope month values and settings,
// and the calibration from `calibration_file` (<Path><System>.KAL). False
// after message 50 or when the calibration holds a value that does not read.
bool EZG_ALLOCATE(int32_t n, std::string_view calibration_file);
// Reserves the first free slot: its number, 0 after message 50.
int32_t EZG_FIND();
// The name under which the element readers reserve the slot.
inline int32_t EZG_NEWID() { return EZG_FIND(); }
// The record of slot i, nullptr outside 1..NEZGREC.
EZG_RECORD* EZG_GET(int32_t i);
// Releases the hydrotopes and every record.
void EZG_FREE();

// --- Calibration -------------------------------------------------------------

// Reads [SETTINGS], [EZG] and [EZGKALIB]; false when a value does not read
// as a number of its type or a pattern has fewer than twelve numbers (the
// default is kept and an ERROR entry logged).
bool EZG_READKAL(std::string_view calibration_file);

// --- Derived parameters --------------------------------------------------------

// The values EZG_DERIVE takes, as the reader has checked and converted them.
struct EzgDeriveInput {
  int32_t LOSSOPTION = 0;
  float UrbanLoss = 0.0f;                     // [mm]
  float Aezg = 0.0f;                          // [ha]
  int32_t AreaUnit = 0;                       // not used
  float VG = 0.0f;                            // [-]
  float HMax = 0.0f, HMin = 0.0f, LG = 0.0f;  // [m]
  int32_t ZreIDN = 0, ZreIDEtp = 0, ZreIDT = 0, ETPID = 0;
  float ETp = 0.0f, TempM = 0.0f;
  int32_t JGGTEm = 0, TGGTem = 0, QbJGG = 0;
  float ScalePrecip = 1.0f, CWRDemand = 0.0f;
  int32_t DISTN = 0, DISTT = 0, DISTETP = 0;
  int32_t SNOWID = 0;
  float QBasis = 0.0f;  // [m3/s]
  float PSI = 0.0f, CNII = 0.0f, VorregenAnf = 0.0f;
  double BFAnf_EZG = 0.0;        // [-]
  bool constants_given = false;  // the storage constants and shares are the file's
  std::array<float, 3> KOBFL{};
  float kINT = 0.0f, kINT2 = 0.0f, kBAS = 0.0f, kBAS2 = 0.0f;
  float Beta1 = 0.0f, Beta2 = 0.0f, BetaBasis = 0.0f;
  int32_t SCSRAW = 0;  // -1 for "J"/"j", else 0
  float kExpo = 0.0f, Muld = 0.0f;
  int32_t HRUOPTION = 0, WITHSOIL = 0, WITHINT2 = 0, WITHBAS2 = 0;
  std::array<int32_t, 7> IABLAUF{};
  std::array<bool, 7> BGWABLAUF{};
  int32_t GRWIDX = 0;
  bool HRUNETWORK = false;
};

// Creates the entry of slot `idx` and derives its parameters; false (after
// message 50) only when the entry cannot be made.
bool EZG_DERIVE(int32_t idx, std::string_view key, int32_t ksys, const EzgDeriveInput& in);
// Slope, shares, storage numbers and constants of the three surface
// cascades from flow length [m], sealed share [-] and elevations [m].
void EZG_CASCADE_EMPIRIC(float lg, float vg, float hmax, float hmin, int32_t ncascades, int32_t nstorages,
                         std::array<float, 3>& beta, std::array<int32_t, 3>& nsp, std::array<float, 3>& ksp,
                         float& gef);
// Depression capacities in thirds and, for mode 2, the curve-number
// initial loss and its decay constant (EZG_SCSPARAM). Always true.
bool EZG_DEPRESSIONCAP(int32_t lossoption, float urban_loss, float muld, int32_t nparts,
                       std::array<float, 3>& vmuld, std::array<float, 3>& unvmuld, float cnii, float& hva0u,
                       float& cvw);
void EZG_SETSNOWSERIES(int32_t idx, int32_t zre_id_snow);

// --- Reader ----------------------------------------------------------------------

// Reads, checks, links and creates one catchment from the data file on
// EZG_FILE_UNIT; the run's files and switches come from the run context.
bool EZG_READ(const ElementReadArgs& args);

}  // namespace qx
