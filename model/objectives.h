// Objectives: target bands on one state or function value of one element,
// the penalty points they give in every pass, and their penalty tables.
//
// An objective holds a lower target (bound 1) and an upper target (bound 2),
// each with its penalty-function kind, weight, exponent, normalising
// deviation and optional annual, weekly and daily cycles. The objectives
// file <System>.ZIE holds them as fixed-column records after its [SETTINGS]
// section; an objective of upper kind 99 takes its points from a table file
// of (X, Y) points. The objectives of one element occupy consecutive slots,
// and LNEXT chains them: it is set only when the next slot holds another
// objective of the same element, so a walk along the chain never leaves the
// element's objectives.
//
// Every statistic is a pair: index 1 is recomputed by every pass of a step
// from index 2, which ZIEL_SAVESTEP sets once at the end of the step.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"

namespace qx {

// Points of a penalty table.
inline constexpr int32_t ZFKT_MAXPOINTS = 27;
// Unit of the penalty-table files.
inline constexpr int32_t ZFKT_UNIT = 36;

struct ZIEL_RECORD {
  std::array<std::array<float, 2>, 2> FUNKWERT{};  // [bound-1][1 step, 2 saved] penalty points
  std::array<float, 2> SOLLWERT{};                 // target per bound (state unit / CALCFACTOR)
  std::array<float, 2> GEWICHT{};
  std::array<float, 2> EXPO{};
  std::array<float, 2> ABW{};
  std::array<float, 2> MAXWERT{};  // largest deviation [1 step, 2 saved]
  std::array<float, 2> SUMME{};
  float ISTWERT = 0.0f;
  float SOLLAKT = 0.0f;
  float STRAFWERT = 0.0f;
  float CALCFACTOR = 1.0f;
  std::array<int32_t, 2> FKT{};
  std::array<int32_t, 2> JGG{}, WGG{}, TGG{};
  int32_t ABLAUF = 0;
  bool LNEXT = false;
  bool LAKTIV = false;
  bool LMAXTAB = false;
  bool LITER = false;
  bool LVERLETZT = false;
  std::array<FixedText<14>, 2> DATUM;
  FixedText<4> KENSYS;
  FixedText<3> SYSZUST;
  FixedText<3> BASEKEY;
  FixedText<4> STOFFKNG;
  // Resolved at reading: where the judged value lies in the state vector
  // (ZUST_FINDANY); `value_found` false when neither a function key nor a
  // state code matched. `table` is the slot of the penalty table (0 none).
  int32_t ISTD = 0, IFKT = 0, ISUB = 0;
  bool value_found = false;
  int32_t table = 0;
};

struct ZFKT_RECORD {
  std::array<float, ZFKT_MAXPOINTS> X{};
  std::array<float, ZFKT_MAXPOINTS> Y{};
  int32_t IDZFKT = 0;
  int32_t IZIEL = 0;
  int32_t NWERT = 0;
};

struct ObjectiveState {
  ObjectContainer<ZIEL_RECORD> ZIELCONT;
  ObjectContainer<ZFKT_RECORD> ZFKTCONT;
  // Layout version of the objectives file; blank until read.
  FixedText<3> version;
  // The first objective of every element of the flow network (by element
  // index 1..n at [i-1]; 0 when it has none), filled while the rules are read.
  std::vector<int32_t> first_of_element;
};
ObjectiveState& objective_state();
void objectives_reset();

// --- Reading ------------------------------------------------------------------

// Counts the records of the objectives file open on `unit`; m receives the
// number of them whose bound-2 kind is 99. The unit is rewound.
int32_t ZIEL_COUNT(int32_t unit, int32_t& m);
// Containers for n objectives and m penalty tables (m < 1: no tables).
bool ZIEL_ALLOCATE(int32_t n, int32_t m);
// The penalty-table container alone, m slots all free; error 50 with "ZFKT"
// when it cannot be made.
bool ZFKT_ALLOCATE(int32_t m);
// Reserve the first free slot of the objectives (of the penalty tables): its
// number, or 0 with error 50 "ZIEL" ("ZFKT") when every slot is taken.
int32_t ZIEL_NEWSLOT();
int32_t ZFKT_NEWSLOT();
// A fresh record in slot i, counted among the created ones; nullptr with
// error 50 "ZIEL" ("ZFKT") for a slot outside the container.
ZIEL_RECORD* ZIEL_CREATE(int32_t i);
ZFKT_RECORD* ZFKT_CREATE(int32_t i);
// Reads the objectives of element KENSYS. `kind` receives the kind code of
// the key's first letter when the element has a record (a work value of the
// caller; the element's own kind code is not touched). False on an error.
bool ZIEL_READ(int32_t unit, int32_t& kind, std::string_view KENSYS, bool& error, bool& warning,
               bool has_wgg, bool has_jgg, bool has_tgg);
// Reads the penalty table of objective i from the file `name` on `unit`.
// A file that does not open, more than 27 points, fewer than 2 points or X
// values that do not rise write a log ERROR naming element and file; false.
bool ZFKT_READFILE(int32_t unit, int32_t i, std::string_view name);
// Remembers the first objective of element `element` (1-based) with key `key`.
void ziel_bind_element(int32_t element, std::string_view key);

// --- Run ----------------------------------------------------------------------

// Resets every objective (date: the 17-character date text). False, with a
// log ERROR giving both counts, when fewer objectives were created than the
// container holds.
bool ZIEL_START(std::string_view date);
bool ZIEL_SAVESTEP();
void ZIEL_FREE();
// Releases the penalty tables alone.
void ZFKT_FREE();

// Evaluates the objectives of element KENSYS against the current state
// vector; always true.
bool ZIEL_EVAL(std::string_view AKTDATUM, int32_t month, int32_t day, int32_t weekday, int32_t hour, float tol,
               std::string_view KENSYS, float QZU);
// The same for element index `element` through the table of first objectives.
bool ziel_eval_element(int32_t element, std::string_view AKTDATUM, int32_t month, int32_t day, int32_t weekday,
                       int32_t hour, float tol, float QZU);
// True when an objective marked for iteration was violated in the latest pass.
bool ZIEL_ANYACTIVE();
// The value at A of the first penalty table of objective i; 0 without one.
float ZFKT_VALUE(int32_t i, float A);

// --- Accessors (slot i 1..created; anything else is "none") -------------------

int32_t ZIEL_FINDFIRST(std::string_view key);
bool ZIEL_HASNEXT(int32_t i);
float ZIEL_GETIST(int32_t i);
float ZIEL_GETSOLL(int32_t i, int32_t g, int32_t month, int32_t day, int32_t weekday, int32_t hour);
int32_t ZIEL_GETSOLLTYPE(int32_t i, int32_t g);
// The target of bound g without cycles, by slot.
float ZIEL_GETSOLLWERT(int32_t i, int32_t g);
FixedText<3> ZIEL_GETSYSZUST(int32_t i);
FixedText<3> ZIEL_GETBASEKEY(int32_t i);
int32_t ZIEL_GETABLAUF(int32_t i);
// The slot of the first objective of element `key` with state code
// `state_key` (trailing blanks ignored); 0 when none.
int32_t ZIEL_FINDBYKEYS(std::string_view key, std::string_view state_key);
// The target of bound g of the first objective with both keys; found false
// and 0 when there is none (found true and 0 for g outside 1..2).
float ZIEL_GETSOLLBYKEY(std::string_view key, std::string_view state_key, int32_t g, bool& found);
// The latest penalty points of the first objective with both keys; 0 when none.
float ZIEL_GETPENALTYBYKEY(std::string_view key, std::string_view state_key);
// Number of objectives created.
int32_t ZIEL_NUMBER();
const ZIEL_RECORD* ZIEL_GET(int32_t i);
const ZFKT_RECORD* ZFKT_GET(int32_t i);
// The first penalty table of objective 1 (0 when there is none).
int32_t ZIEL_FIRSTFKT();
// Over the active objectives: the weighted penalty points of the step of
// both bounds, and the penalty values of the step.
float ZIEL_PENALTYSUM();
float ZIEL_STEPPENALTYSUM();

}  // namespace qx
