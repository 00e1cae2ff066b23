// The numbered messages whose wording the system's documentation states in
// English and German, written through the message writers into a message
// file and compared byte for byte in Windows-1252.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/cp1252.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

constexpr bool k_error = false;
constexpr bool k_warning = true;
constexpr bool k_en = true;
constexpr bool k_de = false;

// Every message is written with the same parameters: TEXT1 "K001", TEXT2
// "F02 " (with its trailing blank), IVAL 7 and TEXT3 "T3" (errors only).
constexpr std::string_view k_text1 = "K001";
constexpr std::string_view k_text2 = "F02 ";
constexpr int32_t k_ival = 7;
constexpr std::string_view k_text3 = "T3";

struct StatedText {
  int32_t number;
  bool warning;
  bool english;
  const char* expected;  // UTF-8, one "\n" after every line
};

// The stated lines, with the parameters above in their places.
const StatedText k_stated[] = {
    {3, k_error, k_en,
     "    3 The element ..............................  K001\n"
     "      at which the simulation of the sub-system should start was not found!\n"},
    {6, k_error, k_en,
     "    6 No general parameters (*.ALL file) found!\n"},
    {7, k_error, k_en,
     "    7 Time step                              (*.K001\n"
     "      is missing!\n"},
    {8, k_error, k_en,
     "    8 Time step                              (*.K001\n"
     "      is too small or too big!!\n"},
    {10, k_error, k_en,
     "   10 Date                                   (*.K001\n"
     "      for start-/end of simulation is wrong!      \n"
     "      Keyword: .................................F02 \n"},
    {11, k_error, k_en,
     "   11 File (*.K001) is missing!\n"},
    {14, k_error, k_en,
     "   14 Error while generating inflow ..........*.K001\n"
     "      during initialisation!\n"},
    {15, k_error, k_en,
     "   15 Error while generating inflow ..........*.K001\n"
     "      using Monte-Carlo-Simulation!\n"},
    {50, k_error, k_en,
     "   50 Error while allocating memory             \n"
     "      Is most likely a follow-up error from:    K001\n"
     "      Possible causes:                          \n"
     "      a) Wrong order of the flow network.       \n"
     "      b) Referenced elements are missing.       \n"
     "      c) States or clusters not set.            \n"},
    {51, k_error, k_en,
     "   51 Severe error at ........................  K001\n"
     "      Error-number: ..........................         7\n"
     "      No. 1: Storage overtopping!               \n"
     "      No. 2: Reservoir overtopping!             \n"
     "      No. 3: River reach capacity too small!    \n"
     "      No. 4: Slope almost vertical at function! \n"
     "      No. 5: Time-series initialisation error!  \n"
     "      No. 6: Error while loading time series!   \n"
     "      No. 7: Unable to open time-series!        \n"
     "      No. 8: General allocation error!          \n"
     "      No. 9: Division by Zero!                  \n"},
    {61, k_error, k_en,
     "   61 Error while reallocating ................ K001\n"
     "      New number of objects ................... \n"
     "       7\n"
     "      could not be allocated!\n"},
    {101, k_error, k_en,
     "  101 Element: ................................ K001\n"
     "      No inflow is allowed !\n"},
    {102, k_error, k_en,
     "  102 Inflow element .......................... K001\n"
     "      at element .............................. F02 \n"
     "      does not exist !\n"},
    {103, k_error, k_en,
     "  103 Outflow element ......................... K001\n"
     "      at element .............................. F02 \n"
     "      does not exist !\n"},
    {104, k_error, k_en,
     "  104 Inflow from ............................. K001\n"
     "      to ...................................... F02 \n"
     "      is invalid (not possible)!\n"},
    {105, k_error, k_en,
     "  105 Outflow from ............................ F02 \n"
     "      to ...................................... K001\n"
     "      is invalid (not possible)!\n"},
    {106, k_error, k_en,
     "  106 Element of flow network ................. K001\n"
     "      is not an outflow element of: ........... F02 \n"},
    {107, k_error, k_en,
     "  107 Element of flow network ................. K001\n"
     "      is not an inflow element of: ............ F02 \n"},
    {108, k_error, k_en,
     "  108 Diversion ............................... K001\n"
     "      requires two outflows!\n"},
    {109, k_error, k_en,
     "  109 At element .............................. K001\n"
     "      the inflow element ...................... F02 \n"
     "      is defined more than once!\n"},
    {110, k_error, k_en,
     "  110 System outlet (ZPG) ..................... K001\n"
     "      must have only one inflow!\n"},
    {111, k_error, k_en,
     "  111 At element .............................. K001\n"
     "      only one outflow may exist!\n"},
    {112, k_error, k_en,
     "  112 Element ................................. K001\n"
     "      must not have three outflows!\n"},
    {150, k_error, k_en,
     "  150 Element ................................. K001\n"
     "      not found among the specific elementgroup!\n"},
    {152, k_error, k_en,
     "  152 With element ............................ K001\n"
     "      max. allowed number of ..................   7\n"
     "      F02 -elements are exceeded!\n"},
    {157, k_error, k_en,
     "  157 Element ................................. K001\n"
     "      requires the section (file) .......... *. F02 \n"
     "      which is not available!\n"},
    {161, k_error, k_en,
     "  161 At element .............................. K001\n"
     "      in the section (file) ................ *. F02 \n"
     "      is the input-structure wrong ............ \n"
     "      or not compatible with the current version!\n"},
    {230, k_error, k_en,
     "  230 In sub-basin ........................... K001\n"
     "      the total area of all HRUs ............  \n"
     "      is not 100%!\n"},
    {231, k_error, k_en,
     "  231 In sub-basin ........................... K001\n"
     "      no Hydro Response Unit has been found!\n"},
    {232, k_error, k_en,
     "  232 In sub-basin ........................... K001\n"
     "      the Hydro Response Unit ................        7\n"
     "      refers to an invalid Soil-ID!\n"},
    {233, k_error, k_en,
     "  233 In sub-basin ........................... K001\n"
     "      the Hydro Response Unit ................        7\n"
     "      refers to an invalid Landuse-ID!\n"},
    {238, k_error, k_en,
     "  238 In sub-basin ........................... K001\n"
     "      the number of Hydro Response Units .....        7\n"
     "      after aggregation is implausible!\n"},
    {240, k_error, k_en,
     "  240 In sub-basin ........................... K001\n"
     "      the maximum number of HRUs .............     7\n"
     "      was exceeded!\n"},
    {249, k_error, k_en,
     "  249 In sub-basin ........................... K001\n"
     "      the Hydro Response Unit ................        7\n"
     "      refers to an invalid Irrigation-ID!\n"},
    {253, k_error, k_en,
     "  253 At sub-basin ............................. K001\n"
     "      is a HRU flownetwork in place.             \n"
     "      However, more than one outlet was found!  \n"
     "      Only one outlet is allowed in a HRU flow network.\n"},
    {256, k_error, k_en,
     "  256 At sub-basin ............................ K001\n"
     "      is the combination ...................... F02 \n"
     "      not allowed!                              \n"
     "      Possible is:                              T3\n"},
    {257, k_error, k_en,
     "  257 At sub-basin ...........................  K001\n"
     "      and HRU ID .............................         7\n"
     "      the number of predecessors is > 8! Reduce the number of elements that drain into this HRU to a maximum of 8!\n"},
    {258, k_error, k_en,
     "  258 At sub-basin ...........................  K001\n"
     "      and HRU ID .............................         7\n"
     "      is the indicated downstream element (Outflow) actually upstream in the flow sequence! Check and revise the flow sequence.\n"},
    {259, k_error, k_en,
     "  259 At sub-basin ...........................  K001\n"
     "      settings for HRUs cannot be read!\n"
     "      (Datenset: *.EFL)\n"},
    {2000, k_error, k_en,
     " 2000 Initial or max. storage volume at ....... K001\n"
     "      is < 0!\n"},
    {2001, k_error, k_en,
     " 2001 Initial storage volume at ............... K001\n"
     "      is larger than max. storage volume!\n"},
    {2200, k_error, k_en,
     " 2200 The element ............................. K001\n"
     "      has more functions assigned to it ....... \n"
     "      than the max. possible number ........... \n"
     "      of ......................................   7\n"},
    {2201, k_error, k_en,
     " 2201 At element .............................. K001\n"
     "      and function ............................ F02 \n"
     "      is either Mean, file link or the key wrong!\n"},
    {2203, k_error, k_en,
     " 2203 At elememt .............................  K001\n"
     "      with the function ......................  F02 \n"
     "      is the linked file number ...............        7\n"
     "      not allowed!\n"},
    {2208, k_error, k_en,
     " 2208 At element .............................  K001\n"
     "      with the function ......................  F02 \n"
     "      is an element linked to it, which is not  \n"
     "      in the flow network!\n"},
    {2216, k_error, k_en,
     " 2216 At element .............................  K001\n"
     "      is the max. number of releases .........         7\n"
     "      exceeded!\n"},
    {2217, k_error, k_en,
     " 2217 At element .............................  K001\n"
     "      is the max. number of constraint .......         7\n"
     "      functions exceeded!\n"},
    {2218, k_error, k_en,
     " 2218 At element .............................  K001\n"
     "      with the constraint-function ...........  F02 \n"
     "      is the pointer to an other constraint     \n"
     "      invalid!\n"},
    {2220, k_error, k_en,
     " 2220 At element .............................  K001\n"
     "      with the constraint function ...........  F02 \n"
     "      and given type is no pointer allowed. !\n"},
    {2221, k_error, k_en,
     " 2221 At element .............................  K001\n"
     "      with the constraint function ...........  F02 \n"
     "      with the given type is a pointer required!\n"},
    {2222, k_error, k_en,
     " 2222 At element .............................  K001\n"
     "      with the internal dependency ...........  F02 \n"
     "      is the name of the function invalid!\n"},
    {2223, k_error, k_en,
     " 2223 At element .............................  K001\n"
     "      with the internal dependency ...........  F02 \n"
     "      is the given storage volumen to large!\n"},
    {2230, k_error, k_en,
     " 2230 At element .............................  K001\n"
     "      with the values in function ............  F02 \n"
     "      is the given sequence not ascending!\n"},
    {2231, k_error, k_en,
     " 2231 At element .............................  K001\n"
     "      with the values in function ............  F02 \n"
     "      is the last entry not the max. volume!\n"},
    {2234, k_error, k_en,
     " 2234 At element .............................  K001\n"
     "      woth the values in function ............  F02 \n"
     "      are more nodes required!\n"},
    {2235, k_error, k_en,
     " 2235 At element .............................  K001\n"
     "      creates the sequence of internal ..........  \n"
     "      dependencies an invalid circular reference!\n"},
    {2236, k_error, k_en,
     " 2236 At element ...................... ....... K001\n"
     "      at function ............................  F02 \n"
     "      is the key for parameter-change .........   7\n"
     "      invalid! Possible is 0 to 3.\n"},
    {2237, k_error, k_en,
     " 2237 At element .............................. K001\n"
     "      at function ............................  F02 \n"
     "      is the interval type for parameter-change   7\n"
     "      invalid. Possible is 1 to 6!\n"},
    {2238, k_error, k_en,
     " 2238 At element .............................. K001\n"
     "      at function ............................  F02 \n"
     "      is a interval factor of > 0 required!\n"},
    {2239, k_error, k_en,
     " 2239 At element .............................. K001\n"
     "      at function ............................  F02 \n"
     "      is the reference date for parameter-change\n"
     "      invalid!\n"},
    {2240, k_error, k_en,
     " 2240 At element .............................  K001\n"
     "      at function ............................  F02 \n"
     "      is a hydraulic function set but cannot be \n"
     "      found!\n"},
    {2242, k_error, k_en,
     " 2242 At element .............................  K001\n"
     "      creates the internal dependency a ......  F02 \n"
     "      circular reference by pointing on itself!\n"},
    {2243, k_error, k_en,
     " 2243 At Element .............................. K001\n"
     "      at release .............................. F02 \n"
     "      is a state or control cluster required, but states or control clusters are not available!\n"},
    {2244, k_error, k_en,
     " 2244 At Element .............................  K001\n"
     "      is the max. number of functions ........         7\n"
     "      connected to the internal dependency exceeded!\n"},
    {2245, k_error, k_en,
     " 2245 Systemelement ..........................  K001\n"
     "      has no releases! At least one release is necessary.\n"},
    {2305, k_error, k_en,
     " 2305 In section FKT at element ..............  K001\n"
     "      and function ............................ F02 \n"
     "      is a date invalid!\n"},
    {2306, k_error, k_en,
     " 2306 In section FKT at element ..............  K001\n"
     "      and function ............................ F02 \n"
     "      is the date not ascending!\n"},
    {2313, k_error, k_en,
     " 2313 At element .............................  K001\n"
     "      with the key ............................ F02 \n"
     "      exists an invalid function mode!          \n"
     "      Possible is : 0 - manual releases         \n"
     "                    1 - const. annual pattern   \n"
     "                    2 - flexible pattern        \n"
     "                    3 - Capacity curve          \n"
     "                    4 - Pool-based rule         \n"
     "                    5 - Time-dependent curve    \n"},
    {2314, k_error, k_en,
     " 2314 While trying to update a function ......  \n"
     "      the file ................................ K001\n"
     "      could not be opened!\n"},
    {2315, k_error, k_en,
     " 2315 While updating a Variations-Attribute ... K001\n"
     "      the keyword ............................. F02 \n"
     "      is invalid!\n"},
    {2316, k_error, k_en,
     " 2316 While updating a Variations-Attribute ... K001\n"
     "      the End of File in .....................  F02 \n"
     "      was reached!\n"},
    {2317, k_error, k_en,
     " 2317 While updating a Variations-Attribute ... K001\n"
     "      the max. volume/storage is exceeded!\n"},
    {2318, k_error, k_en,
     " 2318 While updating a Variations-Attribute ... K001\n"
     "      the function values could not be set!\n"},
    {2319, k_error, k_en,
     " 2319 While updating a Variations-Attribute ... K001\n"
     "      the storage values in column ............     7\n"
     "      must be ascending!\n"},
    {2320, k_error, k_en,
     " 2320 While updating a Variations-Attribute ... K001\n"
     "      is the FUNCTION not indicated as .......  F02 \n"
     "      !\n"},
    {2321, k_error, k_en,
     " 2321 While updating a Variations-Attribute ... K001\n"
     "      entries for the months 1 to 12   \n"
     "      are invalid!\n"},
    {2322, k_error, k_en,
     " 2322 While updating a Variations-Attribute ... K001\n"
     "      the date format  .........................  F02 \n"
     "      is found to be invalid!\n"},
    {2323, k_error, k_en,
     " 2323 While updating a Variations-Attribute ... K001\n"
     "      the number of nodes is too high!          \n"
     "      Max. possible is: .......................    7\n"},
    {2324, k_error, k_en,
     " 2324 While updating a Variations-Attribute ... K001\n"
     "      the nmumber of nodes for values is too large!\n"
     "      Max. possible is: .......................    7\n"},
    {2325, k_error, k_en,
     " 2325 While updating a Variations-Attribute ... K001\n"
     "      the first X-value must be 0.0!\n"},
    {2326, k_error, k_en,
     " 2326 While updating a Variations-Attribute ... K001\n"
     "      the first Y-Value must be 0.0!\n"},
    {2327, k_error, k_en,
     " 2327 The functions indicate a missing element . K001\n"
     "      with the function ........................ F02 \n"
     "      and function type  .......................    7\n"},
    {2824, k_error, k_en,
     " 2824 In the file ............................. K001\n"
     "      is the version .......................... F02 \n"
     "      used. This version is not supported anymore!\n"
     "      Please change to version 2.0.\n"},
    {2825, k_error, k_en,
     " 2825 In file ................................  K001\n"
     "      at Element .............................. F02 \n"
     "      is a time series referenced that was not added to the simulation!\n"},
    {2826, k_error, k_en,
     " 2826 The file ................................ K001\n"
     "      results in an error in line .............    7\n"
     "      in [DistanceMatrix] while looking for     F02 \n"},
    {3200, k_error, k_en,
     " 3200 The hydraulic-element ...................        7\n"
     "      is missing the option parameter (1 to 3)!\n"},
    {3201, k_error, k_en,
     " 3201 The hydraulic-element ...................        7\n"
     "      is missing the diameter.                  \n"
     "      Alternatively, cross-section and perimeter must be provided!\n"},
    {3202, k_error, k_en,
     " 3202 The hydraulic-element ...................        7\n"
     "      is missing a loss coefficient and/or length!\n"},
    {3203, k_error, k_en,
     " 3203 The hydraulic-element ...................        7\n"
     "      has a length but no roughness kB Value!\n"},
    {3205, k_error, k_en,
     " 3205 The hydraulic-element ...................        7\n"
     "      contains a wrong elevation!\n"},
    {3206, k_error, k_en,
     " 3206 The hydraulic-element ...................        7\n"
     "      contains an invalid crest width!\n"},
    {3207, k_error, k_en,
     " 3207 The hydraulic-element ...................        7\n"
     "      contains an invalid weir/crest coefficient!\n"},
    {3208, k_error, k_en,
     " 3208 The hydraulic-element ...................        7\n"
     "      is no weir type selected!\n"},
    {3209, k_error, k_en,
     " 3209 The hydraulic-element ...................        7\n"
     "      contains invalid values for power P!\n"},
    {3210, k_error, k_en,
     " 3210 The hydraulic-element ...................        7\n"
     "      contains an invalid turbine capacity!\n"},
    {3211, k_error, k_en,
     " 3211 At hydraulic-element ...................        7\n"
     "      values for \"% of Qmax\" must be between . \n"
     "      0% and 100%!\n"},
    {3212, k_error, k_en,
     " 3212 At hydraulic-element ...................        7\n"
     "      values for eta must be between ......... \n"
     "      0 and 1!\n"},
    {3213, k_error, k_en,
     " 3213 At hydraulic-element ...................        7\n"
     "      values for \"% of Qmax\" are not ascending!\n"},
    {3214, k_error, k_en,
     " 3214 At hydraulic-element ...................        7\n"
     "      the minimum flow \"Qmin\" is invalid!\n"},
    {6000, k_error, k_en,
     " 6000 The file .................................K001\n"
     "      could not be opened!\n"},
    {6002, k_error, k_en,
     " 6002 In section/file (*.UPD) ..................K001\n"
     "      and parameter ............................F02 \n"
     "      values are incomplete!\n"},
    {6004, k_error, k_en,
     " 6004 In section/file (*.UPD) the object .......   7\n"
     "      was not found!                            \n"
     "      last line was : ..................K001\n"
     "       \n"},
    {6005, k_error, k_en,
     " 6005 In section/file (*.UPD) at object ........   7\n"
     "      the parameter ............................K001\n"
     "      is invalid!\n"},
    {6006, k_error, k_en,
     " 6006 In section/file (*.UPD) at object ........   7\n"
     "      delimiters  ..............................K001\n"
     "      are missing (wrong format)!\n"},
    {6007, k_error, k_en,
     " 6007 In section/file (*.UPD) at object ........   7\n"
     "      with identification code .................K001\n"
     "      the file  ................................F02 \n"
     "      cannot be opened!\n"},
    {6008, k_error, k_en,
     " 6008 In section/file (*.UPD) the object .......   7\n"
     "      was not found. The number of objects .....K001\n"
     "      is obviously wrong!\n"},
    {6009, k_error, k_en,
     " 6009 The Variations-Attribute .................K001\n"
     "      at  Variation ............................   7\n"
     "      contains an invalid data type ............F02 \n"
     "      !\n"},
    {6010, k_error, k_en,
     " 6010 The Variations-Attribute .................K001\n"
     "      at  Variation ............................   7\n"
     "      with Parameter key .......................F02 \n"
     "      No valid Control state or control cluster found!\n"},
    {6011, k_error, k_en,
     " 6011 The Variations-Attribute .................K001\n"
     "      at  Variation ............................   7\n"
     "      The parameter combination is invalid!\n"},
    {8002, k_error, k_en,
     " 8002 Substance/Constituent: ...................K001\n"
     "      Header in file ...........................F02 \n"
     "      could not be written!\n"},
    {8005, k_error, k_en,
     " 8005 Substance/Constituent: ...................K001\n"
     "      Unable to allocate the vector for output!\n"},
    {3, k_error, k_de,
     "    3 Das angegebene Startelement ..............  K001\n"
     "      fuer die Berechnung des Teilsystems wurde nicht gefunden!\n"},
    {6, k_error, k_de,
     "    6 Keine *.ALL Datei vorhanden!\n"},
    {7, k_error, k_de,
     "    7 Der Zeitschritt in den Allg. Angaben   (*.K001\n"
     "      ist nicht gewählt!\n"},
    {8, k_error, k_de,
     "    8 Der Zeitschritt in den Allg. Angaben   (*.K001\n"
     "      ist zu groß oder zu klein!\n"},
    {10, k_error, k_de,
     "   10 Das Datum in der Datei allg. Angaben   (*.K001\n"
     "      für Simulationsanfang oder -ende ist falsch!\n"
     "      Keyword: .................................F02 \n"},
    {11, k_error, k_de,
     "   11 Die Datei (*.K001) fehlt!\n"},
    {14, k_error, k_de,
     "   14 Fehler bei der Zuflussgenerierung ......*.K001\n"
     "      beim Initialisieren!\n"},
    {15, k_error, k_de,
     "   15 Fehler bei der Zuflussgenerierung ......*.K001\n"
     "      im Modus Monte-Carlo-Simulation!\n"},
    {51, k_error, k_de,
     "   51 Schwerer Fehler bei ....................  K001\n"
     "      Fehlernummer: ..........................         7\n"
     "      Nr. 1: Speicher übergelaufen!             \n"
     "      Nr. 2: Talsperre übergelaufen!            \n"
     "      Nr. 3: Transportstrecke übergelaufen!     \n"
     "      Nr. 4: Steigung zu hoch bei Funktionen    \n"
     "      Nr. 5: Zeitreihen-Initialisierung Fehler! \n"
     "      Nr. 6: Fehler beim Lesen von Zeitreihen!  \n"
     "      Nr. 7: Öffnen der Zeitreihe unmöglich!    \n"
     "      Nr. 8: Fehler beim Allokieren!            \n"
     "      Nr. 9: Division by Zero!                  \n"},
    {61, k_error, k_de,
     "   61 Fehler beim Redimensionieren von ........ K001\n"
     "      Anzahl der neuen Werte von .............. \n"
     "       7\n"
     "      konnte nicht allokiert werden!\n"},
    {101, k_error, k_de,
     "  101 Fuer das Systemelement .................. K001\n"
     "      darf kein Zulaufelement ausgewiesen werden !\n"},
    {102, k_error, k_de,
     "  102 Das Zulaufelement ....................... K001\n"
     "      beim Systemelement ...................... F02 \n"
     "      existiert nicht !\n"},
    {103, k_error, k_de,
     "  103 Das Ablaufelement ....................... K001\n"
     "      beim Systemelement ...................... F02 \n"
     "      existiert nicht !\n"},
    {104, k_error, k_de,
     "  104 Der Zulauf von .......................... K001\n"
     "      nach .................................... F02 \n"
     "      ist nicht moeglich !\n"},
    {105, k_error, k_de,
     "  105 Der Ablauf von .......................... F02 \n"
     "      nach .................................... K001\n"
     "      ist nicht moeglich !\n"},
    {106, k_error, k_de,
     "  106 Systemelement der Systemlogik ........... K001\n"
     "      liegt nicht als Ablaufelement vor bei: .. F02 \n"},
    {107, k_error, k_de,
     "  107 Systemelement der Systemlogik ........... K001\n"
     "      liegt nicht als Zulaufelement vor bei: .. F02 \n"},
    {108, k_error, k_de,
     "  108 Bei der Verzweigung ..................... K001\n"
     "      sind 2 Ablaufelemente erforderlich !\n"},
    {109, k_error, k_de,
     "  109 Beim Systemelement der Systemlogik ...... K001\n"
     "      wird das Zulaufelement .................. F02 \n"
     "      mehrfach eingeleitet !\n"},
    {110, k_error, k_de,
     "  110 Zum Endpegel (ZPG) ...................... K001\n"
     "      ist nur 1 Zulaufelement zugelassen !\n"},
    {111, k_error, k_de,
     "  111 Beim Systemelement der Systemlogik ...... K001\n"
     "      ist nur 1 Ablaufelement zulaessig!\n"},
    {112, k_error, k_de,
     "  112 Beim Systemelement der Systemlogik ...... K001\n"
     "      sind keine 3 Ablaufelemente zulaessig!\n"},
    {150, k_error, k_de,
     "  150 Systemelement der Systemlogik ........... K001\n"
     "      liegt nicht in Kenngroessendatei vor !\n"},
    {152, k_error, k_de,
     "  152 Mit dem Systemelement ................... K001\n"
     "      ist die max. zulaessige Anzahl von ......   7\n"
     "      der F02 -Elemente ueberschritten !\n"},
    {157, k_error, k_de,
     "  157 Beim Systemelement ...................... K001\n"
     "      wird eine Option/Datei ............... *. F02 \n"
     "      verlangt, die nicht vorhanden ist!\n"},
    {161, k_error, k_de,
     "  161 Beim Systemelement ...................... K001\n"
     "      in der Datei ......................... *. F02 \n"
     "      ist die Eingabestruktur falsch!\n"},
    {230, k_error, k_de,
     "  230 Beim Element ........................... K001\n"
     "      ist die Summe der Elementarflächen .....  \n"
     "      ungleich 100%!\n"},
    {231, k_error, k_de,
     "  231 Beim Element ........................... K001\n"
     "      ist keine Elementarfläche zugeordnet!\n"},
    {232, k_error, k_de,
     "  232 Beim Element ........................... K001\n"
     "      und der Elementarfläche ................        7\n"
     "      ist eine unzulässige BodentypID angegeben!\n"},
    {233, k_error, k_de,
     "  233 Beim Element ........................... K001\n"
     "      und der Elementarfläche ................        7\n"
     "      ist eine unzulässige LandnutzungsID angegeben!\n"},
    {238, k_error, k_de,
     "  238 Beim Element ........................... K001\n"
     "      stimmt nach der Aggregation die Anzahl          7\n"
     "      der Elementarflächen nicht mehr!\n"},
    {240, k_error, k_de,
     "  240 Beim Element ........................... K001\n"
     "      ist die maximale Anzahl von ............     7\n"
     "      Elementarflächen überschritten!\n"},
    {249, k_error, k_de,
     "  249 Beim Element ........................... K001\n"
     "      und der Elementarfläche ................        7\n"
     "      ist eine unzulässige BewaesserungsID angegeben!\n"},
    {253, k_error, k_de,
     "  253 Beim Element ............................. K001\n"
     "      ist ein Fliessnetz der Elemtarflaechen ... \n"
     "      aktiv aber es gibt mehr als einen Auslauf!\n"
     "      In einem Fliessnetz darf es nur einen Auslauf geben.\n"},
    {256, k_error, k_de,
     "  256 Beim Element ............................ K001\n"
     "      ist die Kombination aus ................. F02 \n"
     "      nicht erlaubt!                            \n"
     "      Moeglich ist ............................ T3\n"},
    {257, k_error, k_de,
     "  257 Beim Element ...........................  K001\n"
     "      und HRU ID .............................         7\n"
     "      ist die Anzahl von Oberliegern > 8! Es sind maximal 8 Oberlieger je Element möglich!\n"},
    {258, k_error, k_de,
     "  258 Beim Element ...........................  K001\n"
     "      und HRU ID .............................         7\n"
     "      ist der Unterlieger in der Fliessreihenfolge oberhalb! Es muss die Fliessreihenfolge korrigiert werden.\n"},
    {259, k_error, k_de,
     "  259 Beim Element ...........................  K001\n"
     "      koennen die Settings zu den Elementarflaechen nicht gelesen werden!\n"
     "      (Datensatz: *.EFL)\n"},
    {2000, k_error, k_de,
     " 2000 Anfangsfuellung oder max. Volumen von ... K001\n"
     "      ist kleiner als Null !\n"},
    {2001, k_error, k_de,
     " 2001 Die Anfangsfuellung von ................. K001\n"
     "      ist groesser als das max. Volumen!\n"},
    {2200, k_error, k_de,
     " 2200 Beim Systemelement ...................... K001\n"
     "      ist die Summe aller Funktionen .......... \n"
     "      groeser als die Anzahl der .............. \n"
     "      max. mögl. Funktionen von:                  7\n"},
    {2201, k_error, k_de,
     " 2201 Beim Systemelement ...................... K001\n"
     "      und der Funktion ........................ F02 \n"
     "      fehlt entweder der QMITTEL-Wert oder die  \n"
     "      Datei-Nr oder die Kennung Kng ist falsch!\n"},
    {2203, k_error, k_de,
     " 2203 Beim Systemelement .....................  K001\n"
     "      und der Funktion .......................  F02 \n"
     "      ist die angegebene Dateinummer ..........        7\n"
     "      nicht erlaubt!\n"},
    {2208, k_error, k_de,
     " 2208 Beim Systemelement .....................  K001\n"
     "      und der Funktion .......................  F02 \n"
     "      ist ein Abgabelement angegeben            \n"
     "      das nicht der Systemlogik entspricht!\n"},
    {2216, k_error, k_de,
     " 2216 Beim Systemelement .....................  K001\n"
     "      ist die Anzahl von maximal .............         7\n"
     "      Steuerfunktionen ueberschritten!\n"},
    {2217, k_error, k_de,
     " 2217 Beim Systemelement .....................  K001\n"
     "      ist die Anzahl von maximal .............         7\n"
     "      Grenzfunktionen ueberschritten!\n"},
    {2218, k_error, k_de,
     " 2218 Beim Systemelement .....................  K001\n"
     "      und der Grenz-Funktion .................  F02 \n"
     "      ist der Zeiger auf eine unzulaessige      \n"
     "      Grenzfunktionen gerichtet!\n"},
    {2220, k_error, k_de,
     " 2220 Beim Systemelement .....................  K001\n"
     "      und der Grenz-Funktion .................  F02 \n"
     "      ist mit dem gewaehlten Abgabentyp die     \n"
     "      Angabe einer Zeigerfunktion unzulaessig!\n"},
    {2221, k_error, k_de,
     " 2221 Beim Systemelement .....................  K001\n"
     "      und der Grenz-Funktion .................  F02 \n"
     "      ist mit dem gewaehlten Abgabentyp die     \n"
     "      Angabe einer Zeigerfunktion notwendig!\n"},
    {2222, k_error, k_de,
     " 2222 Beim Systemelement .....................  K001\n"
     "      und der internen Abhaengigen............  F02 \n"
     "      ist ein Funktionsname falsch!\n"},
    {2223, k_error, k_de,
     " 2223 Beim Systemelement .....................  K001\n"
     "      und der internen Abhaengigen............  F02 \n"
     "      ist die Angabe des Speichers zu gross!\n"},
    {2230, k_error, k_de,
     " 2230 Beim Systemelement .....................  K001\n"
     "      bei den Funktionswerten fuer ...........  F02 \n"
     "      ist die Vol-Kennlinie nicht aufsteigend!\n"},
    {2231, k_error, k_de,
     " 2231 Beim Systemelement .....................  K001\n"
     "      bei den Funktionswerten fuer ...........  F02 \n"
     "      muss der letzte Volumen-Wert = Smax sein!\n"},
    {2234, k_error, k_de,
     " 2234 Beim Systemelement .....................  K001\n"
     "      bei den Funktionswerten fuer ...........  F02 \n"
     "      sind weitere Stuetzstellen erforderlich!\n"},
    {2235, k_error, k_de,
     " 2235 Beim Systemelement .....................  K001\n"
     "      erzeugt die Reihenfolge der internen ...  \n"
     "      Abhaengigkeiten einen Ringschluss!\n"},
    {2236, k_error, k_de,
     " 2236 Beim Systememelemt .............. ....... K001\n"
     "      bei den Funktionswerten fuer ...........  F02 \n"
     "      ist die Kennung für Werte-Änderung ......   7\n"
     "      unzulässig. Möglich ist ein Wert zwischen \n"
     "      0 und 3!\n"},
    {2237, k_error, k_de,
     " 2237 Beim Systemelement ...................... K001\n"
     "      bei den Funktionswerten fuer ...........  F02 \n"
     "      ist der Intervalltyp für Werte-Änderung .   7\n"
     "      unzulässig. Möglich ist ein Wert zwischen \n"
     "      1 und 6!\n"},
    {2238, k_error, k_de,
     " 2238 Beim Systemelement ...................... K001\n"
     "      bei den Funktionswerten fuer ...........  F02 \n"
     "      muss der Intervallfaktor für ............ \n"
     "      Werte-Änderung > 0 sein!\n"},
    {2239, k_error, k_de,
     " 2239 Beim Systememelemnt ..................... K001\n"
     "      bei den Funktionswerten fuer ...........  F02 \n"
     "      ist das Bezugsdatum für Werte-Änderung .. \n"
     "      unzulässig!\n"},
    {2240, k_error, k_de,
     " 2240 Beim Systemelement .....................  K001\n"
     "      und der Funktion .......................  F02 \n"
     "      soll eine Hydraulik-Funktion benutzt      \n"
     "      werden. Der Eintrag dazu ist nicht vorhanden!\n"},
    {2242, k_error, k_de,
     " 2242 Beim Systemelement .....................  K001\n"
     "      zeigt die interne Abhaengigkeit ........  F02 \n"
     "      auf sich selbst!\n"},
    {2243, k_error, k_de,
     " 2243 Beim Element ............................ K001\n"
     "      und der Funktion ........................ F02 \n"
     "      wird eine Kontrollfunktion verlangt, die aber nicht vorhanden sind!\n"},
    {2244, k_error, k_de,
     " 2244 Beim Systemelement .....................  K001\n"
     "      ist die Anzahl von maximal .............         7\n"
     "      angeschlossenen Internen Abhaengigkeiten ueberschritten!\n"},
    {2245, k_error, k_de,
     " 2245 Beim Systemelement .....................  K001\n"
     "      gibt es keine Abgaben! Mindestens eine Abgabe ist erforderlich\n"},
    {2305, k_error, k_de,
     " 2305 In der *.FKT Datei bei Element .........  K001\n"
     "      und Funktion ............................ F02 \n"
     "      ist ein Datum falsch!\n"},
    {2306, k_error, k_de,
     " 2306 In der *.FKT Datei bei Element .........  K001\n"
     "      und Funktion ............................ F02 \n"
     "      ist das Datum nicht aufsteigend!\n"},
    {2313, k_error, k_de,
     " 2313 Beim Element ...........................  K001\n"
     "      mit der Kennung ......................... F02 \n"
     "      ist eine falsche Funktionsart angegeben!  \n"
     "      Moeglich ist: 0 - Abgaben                 \n"
     "                    1 - konst. Jahresgang       \n"
     "                    2 - variabler Jahresgang    \n"
     "                    3 - Kennlinie               \n"
     "                    4 - Lamellenplan            \n"
     "                    5 - zeitabh. Kennlinien     \n"},
    {2314, k_error, k_de,
     " 2314 Beim Update der Funktion ...............  \n"
     "      kann die Datei .......................... K001\n"
     "      nicht geöffnet werden!\n"},
    {2315, k_error, k_de,
     " 2315 Beim Update von Variations-Attribut .....  K001\n"
     "      ist der Eintrag beim Schlüsselwort ....... F02 \n"
     "      unzulässig!\n"},
    {2316, k_error, k_de,
     " 2316 Beim Update von Variations-Attribut .....  K001\n"
     "      wurde beim Lesen von ....................  F02 \n"
     "      das Dateiende erreicht!\n"},
    {2317, k_error, k_de,
     " 2317 Beim Update von Variations-Attribut .....  K001\n"
     "      ist der maximale Volumenwert ueberschritten!\n"},
    {2318, k_error, k_de,
     " 2318 Beim Update von Variations-Attribut .....  K001\n"
     "      konnten die Funktionswerte nicht gesetzt werden!\n"},
    {2319, k_error, k_de,
     " 2319 Beim Update von Variations-Attribut .....  K001\n"
     "      sind die Inhaltswerte in Spalte .........     7\n"
     "      nicht aufsteigend!\n"},
    {2320, k_error, k_de,
     " 2320 Beim Update von Variations-Attribut .....  K001\n"
     "      ist die FUNCTION nicht als ..............  F02 \n"
     "      gekennzeichnet!\n"},
    {2321, k_error, k_de,
     " 2321 Beim Update von Variations-Attribut .....  K001\n"
     "      sind die Angaben zu den Monaten 1 bis 12   \n"
     "      nicht korrekt!\n"},
    {2322, k_error, k_de,
     " 2322 Beim Update von Variations-Attribut .....  K001\n"
     "      ist das angegebene Datumsformat .........  F02 \n"
     "      nicht korrekt!\n"},
    {2323, k_error, k_de,
     " 2323 Beim Update von Variations-Attribut .....  K001\n"
     "      ist die Anzahl an Zeitstuetzstellen zu hoch!\n"
     "      Maximal möglich sind ....................     7\n"},
    {2324, k_error, k_de,
     " 2324 Beim Update von Variations-Attribut .....  K001\n"
     "      ist die Anzahl an Wertestuetzstellen zu hoch!\n"
     "      Maximal möglich sind ....................     7\n"},
    {2325, k_error, k_de,
     " 2325 Beim Update von Variations-Attribut .....  K001\n"
     "      muss der erste X-Wert = 0.0 sein\n"},
    {2326, k_error, k_de,
     " 2326 Beim Update von Variations-Attribut .....  K001\n"
     "      muss der erste Y-Wert = 0.0 sein\n"},
    {2327, k_error, k_de,
     " 2327 Bei den Funktionen fehlt das Element....  K001\n"
     "      mit der Funktion ........................ F02 \n"
     "      und der Funktionsart ....................    7\n"},
    {2824, k_error, k_de,
     " 2824 In der Regenverteilung *.                 K001\n"
     "      wird Version ............................ F02 \n"
     "      angesprochen. Diese Version wird nicht .. \n"
     "      mehr unterstuetzt. Bitte auf Version 2.0 wechseln!\n"},
    {2825, k_error, k_de,
     " 2825 In der Datei ...........................  K001\n"
     "      bei Element ............................. F02 \n"
     "      ist eine Zeitreihe referenziert, die nicht zur Simulation hinzugefügt wurde.\n"},
    {2826, k_error, k_de,
     " 2826 Die Regenverteilung in Datei ...........  K001\n"
     "      ergibt einen Fehler beim Lesen in Zeile      7\n"
     "      in [DistanceMatrix] auf der Suche nach    F02 \n"},
    {3200, k_error, k_de,
     " 3200 Beim Hydraulik-Element ..................        7\n"
     "      ist keine Kennung (1 bis 3) angegeben!\n"},
    {3201, k_error, k_de,
     " 3201 Beim Hydraulik-Element ..................        7\n"
     "      ist kein Durchmesser angegeben.           \n"
     "      Deshalb müssen Querschnitt und Umfang     \n"
     "      gegeben sein!\n"},
    {3202, k_error, k_de,
     " 3202 Beim Hydraulik-Element ..................        7\n"
     "      ist kein Verlustbeiwert und ............. \n"
     "      keine Länge angegeben!\n"},
    {3203, k_error, k_de,
     " 3203 Beim Hydraulik-Element ..................        7\n"
     "      ist eine Laenge aber kein kB-Wert gegeben!\n"},
    {3205, k_error, k_de,
     " 3205 Beim Hydraulik-Element ..................        7\n"
     "      ist die absolute Höhe der Kante falsch!\n"},
    {3206, k_error, k_de,
     " 3206 Beim Hydraulik-Element ..................        7\n"
     "      ist die Wehrbreite falsch!\n"},
    {3207, k_error, k_de,
     " 3207 Beim Hydraulik-Element ..................        7\n"
     "      ist der Überfallbeiwert falsch!\n"},
    {3208, k_error, k_de,
     " 3208 Beim Hydraulik-Element ..................        7\n"
     "      ist keine zulaessige Wehrform angegeben!\n"},
    {3209, k_error, k_de,
     " 3209 Beim Hydraulik-Element ..................        7\n"
     "      ist die angegebene Leistung P falsch!\n"},
    {3210, k_error, k_de,
     " 3210 Beim Hydraulik-Element ..................        7\n"
     "      ist die angegebene Schluckfaehigkeit falsch!\n"},
    {3211, k_error, k_de,
     " 3211 Beim Hydraulik-Element ..................        7\n"
     "      muessen die Werte \"%von Qmax\" zwischen .. \n"
     "      0% und 100% liegen!\n"},
    {3212, k_error, k_de,
     " 3212 Beim Hydraulik-Element ..................        7\n"
     "      muessen die Werte \"eta\" zwischen ........ \n"
     "      0 und 1 liegen!\n"},
    {3213, k_error, k_de,
     " 3213 Beim Hydraulik-Element ..................        7\n"
     "      sind die Werte fuer \"%von Qmax\" nicht ... \n"
     "      aufsteigend!\n"},
    {3214, k_error, k_de,
     " 3214 Beim Hydraulik-Element ..................        7\n"
     "      ist der minimale Durchfluss \"Qmin\" falsch!\n"},
    {6000, k_error, k_de,
     " 6000 Die Datei  ...............................K001\n"
     "      kann nicht geoeffnet werden!\n"},
    {6002, k_error, k_de,
     " 6002 In Datei (*.UPD) bei der Section .........K001\n"
     "      und dem Attribut .........................F02 \n"
     "      sind die Angaben unvollstaendig!\n"},
    {6004, k_error, k_de,
     " 6004 In Datei (*.UPD) wurde das Objekt.........   7\n"
     "      nicht gefunden!                          .\n"
     "      Letzte gelesene Zeile: ..................K001\n"
     "       \n"},
    {6005, k_error, k_de,
     " 6005 In Datei (*.UPD) bei Objekt ..............   7\n"
     "      beim Attribut ............................K001\n"
     "      ist der Eintrag unzulässig!\n"},
    {6006, k_error, k_de,
     " 6006 In Datei (*.UPD) bei Objekt ..............   7\n"
     "      sind keine Trennzeichen ..................K001\n"
     "      vorhanden (Formatfehler)!\n"},
    {6007, k_error, k_de,
     " 6007 In Datei (*.UPD) bei Objekt ..............   7\n"
     "      mit dem Identifier .......................K001\n"
     "      kann die Datei ...........................F02 \n"
     "      nicht geöffnet werden!\n"},
    {6008, k_error, k_de,
     " 6008 In Datei (*.UPD) wurde das Objekt ........   7\n"
     "      nicht gefunden. Die Anzahl an Objekten ...K001\n"
     "      ist nicht korrekt!\n"},
    {6009, k_error, k_de,
     " 6009 Beim Variations-Attribut .................K001\n"
     "      und der Variation ........................   7\n"
     "      ist der angegebene Datentyp ..............F02 \n"
     "      nicht korrekt!\n"},
    {6010, k_error, k_de,
     " 6010 Beim Variations-Attribut .................K001\n"
     "      und der Variation ........................   7\n"
     "      ist beim angegebenen Parameterkey ........F02 \n"
     "      kein(e) Kontrollpunkt/-gruppe gefunden worden!\n"},
    {6011, k_error, k_de,
     " 6011 Beim Variations-Attribut .................K001\n"
     "      mit der ID ...............................   7\n"
     "      ist die Parameterkombination ungültig!\n"},
    {8002, k_error, k_de,
     " 8002 Beim Stoffparameter ......................K001\n"
     "      kann der Header in Datei .................F02 \n"
     "      nicht geschrieben werden!\n"},
    {8005, k_error, k_de,
     " 8005 Der Ausgabevektor fuer den Stoffparameter K001\n"
     "      nicht allokiert werden!\n"},
    {10, k_warning, k_en,
     "   10 In the simulation properties ...........  K001\n"
     "      are objective functions activated but no objective function exists!\n"},
    {2200, k_warning, k_en,
     " 2200 At element .............................. K001\n"
     "      with the function ....................... F02 \n"
     "      is the mean value < Null. Was set to Null.\n"},
    {2201, k_warning, k_en,
     " 2201 At element .............................. K001\n"
     "      with the function ....................... F02 \n"
     "      is the mean vlaue = Null!\n"},
    {2208, k_warning, k_en,
     " 2208 At element .............................. K001\n"
     "      with the function/release ............... F02 \n"
     "      is the Min-Value < Null!. Was set to >=Null.\n"},
    {2209, k_warning, k_en,
     " 2209 At element .............................. K001\n"
     "      with the internal dependency ............ F02 \n"
     "      is the mean value < Null! Was set to >= Null.\n"},
    {10, k_warning, k_de,
     "   10 In der Datei zu den allg. Angaben .....*  K001\n"
     "      ist die Berechnung der Zielfunktion aktiv \n"
     "      es fehlt jedoch die *.ZIE Datei\n"},
    {2200, k_warning, k_de,
     " 2200 Beim Element ............................ K001\n"
     "      und der Funktion ........................ F02 \n"
     "      ist der QMITTEL Wert kleiner Null!        \n"
     "      Er wurde positiv gesetzt.\n"},
    {2201, k_warning, k_de,
     " 2201 Beim Element ............................ K001\n"
     "      und der Funktion ........................ F02 \n"
     "      ist der QMITTEL-Wert = Null!\n"},
    {2208, k_warning, k_de,
     " 2208 Beim Element ............................ K001\n"
     "      und der Funktion ........................ F02 \n"
     "      ist der Min-Wert < Null!                  \n"
     "      Er wurde positiv gesetzt.\n"},
    {2209, k_warning, k_de,
     " 2209 Beim Element ............................ K001\n"
     "      und der internen Abhaengigen ............ F02 \n"
     "      ist ein Mittelwert < Null!            \n"
     "      Er wurde positiv gesetzt.\n"},
};

class StatedMessageTexts : public test::FreshJobTest {
 protected:
  // Writes one message into fresh message files and returns the file's bytes.
  std::string written(const StatedText& s, int32_t index) {
    test::fresh_job();
    const std::string err = dir_.file("M" + std::to_string(index) + ".err");
    const std::string wrn = dir_.file("M" + std::to_string(index) + ".wrn");
    msg_set_file_names(err, wrn);
    MSG_SET_UNITS(7, 8);
    MSG_SET_LANGUAGE(s.english);
    if (s.warning) {
      EXPECT_TRUE(MSG_WARNING(s.number, k_text1, k_text2, k_ival));
    } else {
      EXPECT_TRUE(MSG_ERROR(s.number, k_text1, k_text2, k_ival, k_text3));
    }
    unit_table_reset();
    return test::TempDir::read(s.warning ? wrn : err);
  }
  test::TempDir dir_;
};

TEST_F(StatedMessageTexts, EveryStatedTextIsWrittenByteForByte) {
  int32_t index = 0;
  for (const StatedText& s : k_stated) {
    SCOPED_TRACE(std::string(s.warning ? "warning " : "error ") + std::to_string(s.number) +
                 (s.english ? " en" : " de"));
    EXPECT_EQ(written(s, ++index), utf8_to_cp1252(s.expected));
  }
}

}  // namespace
}  // namespace qx
