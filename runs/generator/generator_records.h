// The records of the stochastic inflow generator: the generator itself and
// the eight kinds of its objects, each with the values its creation gives it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/fixed_text.h"
#include "core/missing_values.h"

namespace qx::generator {

// Result codes of the generator.
inline constexpr int32_t GEN_RC_OK = 1;
inline constexpr int32_t GEN_RC_CANNOT_OPEN = -101;
inline constexpr int32_t GEN_RC_END_OF_FILE = -106;
inline constexpr int32_t GEN_RC_READ_ERROR = -111;
inline constexpr int32_t GEN_RC_HEADER_READ = -122;
inline constexpr int32_t GEN_RC_BAD_KEY = -125;
inline constexpr int32_t GEN_RC_ALLOC = -136;
inline constexpr int32_t GEN_RC_INVALID = -145;
inline constexpr int32_t GEN_RC_NO_SLOT = -301;
inline constexpr int32_t GEN_RC_STEP_FAILED = -305;

// The missing value of single precision, held in double precision
// (-9999.9990234375).
inline constexpr double GEN_MISSING = static_cast<double>(MISSING_VALUE);

using Text16 = FixedText<16>;

// A generator (GENCONT).
struct GenRecord {
  float tA_Multiplikator = 0.0f;
  float dQ_HQ_QBasis = 0.0f;
  float Faktor_tA_deltaMax = 0.5f;
  float Faktor_Volab_Volan = 5.0f;
  int32_t ID = 0;
  int32_t NCount = 0;
  int32_t NCountProg = 0;
  int32_t NValues = 0;
  int32_t NParameter = 0;
  int32_t NRegression = 0;
  int32_t NRegressionObj = 0;
  int32_t NFunktion = 0;
  int32_t NFunktionObj = 0;
  int32_t NWellen = 0;
  int32_t NPafReader = 0;
  int32_t NQMonat = 0;
  int32_t NQJahr = 0;
  int32_t tA_MinZeit_min = 0;    // [min]
  int32_t NSteps = 0;            // time steps of the generation period
  int32_t Zschr_min = 0;         // [min]
  int32_t GanglSpreiz_min = 2;   // [min]
  int32_t MaxIteration = 100;
  int16_t Mode = 0;
  int16_t NRang = 0;             // highest rank among the parameters
  std::array<int16_t, 100> I2ANZAHLRANG{};  // parameters per rank, [1..99]
  bool QKritAbCheck = false;
  bool t90Check = false;
  bool t50Check = false;
  bool WriteErrorWellen = false;
  Text512 OutputFile;
  Text512 Titel;
  Text16 SimStart;  // DD.MM.YYYY HH:MM
  Text16 SimEnd;
};

// A regression (REGCONT): NOBJ pieces, each a line with a residual
// distribution on an interval of x.
struct RegRecord {
  double Wert = 0.0;  // value drawn last
  int32_t ID = 0;
  int32_t NOBJ = 0;
  Text512 Name;
};

// A piece of a regression (REGOBJCONT), found by (RegNr, ObjNr).
struct RegObjRecord {
  double Regression_Steigung = GEN_MISSING;
  double Regression_Achsenabschnitt = GEN_MISSING;
  double Residuen_Mittel = GEN_MISSING;
  double Residuen_StdAbw = GEN_MISSING;
  double Residuen_Schiefe = GEN_MISSING;
  double XWert_von = GEN_MISSING;  // included
  double XWert_bis = GEN_MISSING;  // excluded
  int32_t ID = 0;
  int32_t RegNr = 0;
  int32_t ObjNr = 0;
  int16_t Residuen_VertlgID = 0;
};

// A function (FKTCONT): one curve or a band between two curves.
struct FktRecord {
  double Wert = 0.0;
  float StdAbwProz = 25.0f;  // [% of the band width]
  float MittelProz = 50.0f;  // [% of the band width above the lower curve]
  int32_t ID = 0;
  int32_t ObjID = 0;
  int32_t ObjID_oben = 0;
  int32_t ObjID_unten = 0;
  int16_t Berechnungsart = 0;
  Text512 Name;
};

inline constexpr int32_t FKTOBJ_MAX_POINTS = 150;

// A support-point table of a function (FKTOBJCONT), found by (FktNr, ObjNr).
struct FktObjRecord {
  std::array<double, FKTOBJ_MAX_POINTS> R8X{};
  std::array<float, FKTOBJ_MAX_POINTS> R4Y{};
  int32_t ID = 0;
  int32_t FktNr = 0;
  int32_t ObjNr = 0;
  int32_t NStz = 0;
  Text512 Name;
};

inline constexpr int32_t PAF_MAX_COLUMNS = 9;

// A column of a parameter file.
struct PafColumn {
  double Wert = 0.0;  // value in the line read last
  Text512 ColumnName;
};

// A parameter-file reader (PAFCONT).
struct PafRecord {
  std::vector<PafColumn> PTRPARA;  // [0..8] are columns 1..9
  int32_t ID = 0;
  int32_t ReaderChannel = 0;
  int32_t NColumns = 0;
  bool Aktiv = false;
  Text512 PafFile;
  // The status of a failed header read (-101, -106, -122), or 1: a reader
  // whose header failed, or that stayed closed behind one that failed,
  // answers its value reads with this status.
  int32_t header_status = 1;
  bool is_open = false;
};

// A parameter (PARCONT).
struct ParRecord {
  double Wert = 0.0;
  double MinGrenzwert = 0.0;
  double MaxGrenzwert = 0.0 + static_cast<double>(0.001f);
  double Multiplikator = 1.0;
  double Mittel = 0.0;
  double StdAbw = 1.0;
  double Schiefe = GEN_MISSING;
  double XGU = GEN_MISSING;
  double XBGU = GEN_MISSING;
  double XMIN = GEN_MISSING;
  double GrenzWert = GEN_MISSING;
  double XGAMMA = GEN_MISSING;
  double XUA = GEN_MISSING;
  double XBETA = GEN_MISSING;
  double XALPHA = GEN_MISSING;
  std::array<double, 4> R8AUTOKORREL{};            // [0..3]
  std::array<double, 4> R8ANTEIL{0.0, 1.0, 0.0, 0.0};  // [1..3] used
  int32_t ID = 0;
  int32_t RegressionID = 0;
  int32_t FunktionID = 0;
  int32_t PafReaderID = 0;
  int32_t NMarkov = 1;
  int16_t Berechnungsart = 1;
  int16_t VerteilungID = 1;
  int16_t Rang = 0;
  int16_t MasterRang = 0;
  int16_t Dezimalstellen = 0;
  Text512 Name;
  Text512 FormelName;
  Text512 ParaName;
};

// A flood wave (WELCONT).
struct WelRecord {
  double VolDirekt = 0.0;  // [m3]
  double VolAblauf = 0.0;  // [m3]
  double VolGesamt = 0.0;  // [m3]
  float QMax1_m3s = 0.0f;  // [m3/s]
  float QMax2_m3s = 0.0f;  // [m3/s]
  float QGrz_m3s = 0.0f;   // [m3/s]
  float QBasis_m3s = 0.0f; // [m3/s]
  std::array<float, 11> RWERTOUT{};  // [1..10]
  int32_t ID = 0;
  int32_t OutputUnit = 0;
  int16_t WellenTyp = 0;
  int16_t WellenForm = 0;
  int16_t NRWERTOUT = 0;
  int16_t HQ_Rang = 0;
  int16_t tA_Rang = 0;
  int16_t man_Rang = 0;
  int16_t mab1_Rang = 0;
  int16_t mab2_Rang = 0;
  int16_t NScheitel = 1;
  int16_t RETb_Rang = 0;
  int16_t Qbas_Rang = 0;
  int16_t QsDauer_Rang = 0;
  int16_t QsVersatz_Rang = 0;
  bool Aktiv = true;
  Text512 OutputFile;
  Text512 Name;
};

// A monthly or yearly discharge object (QMONCONT).
struct QmonRecord {
  std::array<double, 13> SUMME1{}, SUMME2{}, SUMME3{};  // [0..12]
  std::array<float, 13> QMINWERT{}, QMAXWERT{};
  std::array<int32_t, 13> ANZAHL{};
  std::array<double, 13> SUMME1M{}, SUMME2M{}, SUMME3M{};
  std::array<int32_t, 13> ANZAHLM{};
  std::array<float, 13> QMAXWERTM{}, QMINWERTM{};
  double SUMME1J = 0.0, SUMME2J = 0.0, SUMME3J = 0.0;
  float QMINWERTJ = 0.0f, QMAXWERTJ = 0.0f;
  int32_t ANZAHLJ = 0;
  float Wert = 0.0f;
  float QMin = 0.0f;                  // [m3/s]
  std::array<float, 4> R4QLAST{};     // [1..3], [m3/s]
  std::array<float, 4> R4QT{};        // [1..3], months t-1..t-3 before the start [m3/s]
  int32_t ID = 0;
  int32_t Unit = 0;
  int32_t UnitBin = 0;
  int32_t UnitStatFile = 0;
  int16_t Interpretation = 0;
  bool IsLog = false;
  bool IsFirst = true;
  Text512 InputFile;
  Text512 InputBinFile;
  Text512 OutputFile;
  Text512 OutputStatFile;
};

}  // namespace qx::generator
