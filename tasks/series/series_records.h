// The job records of the series module's types PREPARE, SEARCH, FLT_PEAKLOW
// and FLT_THRESHOLD, with the start values that CREATE gives them. Every
// reference field is the number of the task variable that stands for the
// attribute (0: the value is the attribute's own).
#pragma once
#include <array>
#include <cstdint>

#include "core/fixed_text.h"

namespace qx {

// Factor and Expo start at 1 and AddValue at 0, the neutral values of a product, a power and a
// sum. All variable numbers start at 0, so a fresh record refers to no task variable until its
// attributes are read.
struct PrepareJob {
  float Factor = 1.0f;
  float AddValue = 0.0f;
  float Expo = 1.0f;
  float ErrorSubstitute = 0.0f;
  int32_t object_number = 0;
  int32_t id = 0;
  int32_t TimeStepCount = 0;
  int32_t MoveStepCount = 0;
  int32_t MathZreLag = 0;
  // The variable numbers of Input, Output and of every other attribute.
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t startdate_var = 0;
  int32_t enddate_var = 0;
  int32_t timestepdate_var = 0;
  int32_t interpretation_var = 0;
  int32_t timestep_var = 0;
  int32_t movestep_var = 0;
  int32_t timestepcount_var = 0;
  int32_t movestepcount_var = 0;
  int32_t factor_var = 0;
  int32_t addvalue_var = 0;
  int32_t expo_var = 0;
  int32_t errormode_var = 0;
  int32_t errorsubstitute_var = 0;
  int32_t mathzre_var = 0;
  int32_t mathmode_var = 0;
  int32_t mathzrelag_var = 0;
  int32_t mathinterpretation_var = 0;
  int32_t timemode_var = 0;
  int32_t datesource_var = 0;
  int16_t Interpretation = 0;
  int16_t gap_mode = 0;
  int16_t operator_code = 0;
  int16_t MathInterpretation = 0;
  int16_t period_code = 0;
  bool linked_series = false;
  bool date_source = false;
  Text512 section;
  Text512 Key;
  FixedText<16> StartDate;
  FixedText<16> EndDate;
  FixedText<16> TimeStepDate;
  Text512 input;
  Text512 output;
  Text512 ErrorMode;
  Text512 MathZre;
  Text512 MathMode;
  Text512 TimeMode;
  Text512 DateSource;
  FixedText<1> TimeStep;
  FixedText<1> MoveStep;
};

// object_number and id start at 0, which the look-up by id refuses, so a record cannot be found
// before CREATE has set both to its slot.
struct SearchJob {
  int32_t object_number = 0;
  int32_t id = 0;
  Text512 section;
  int32_t date_count = 0;
  int32_t DeltaTime_h = 0;
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t datesource_var = 0;
  int32_t returnmode_var = 0;
  int32_t deltatime_var = 0;
  int32_t datemode_var = 0;
  int32_t valuemode_var = 0;
  int16_t valuemode_code = 0;
  Text512 Key;
  Text512 input;
  Text512 output;
  Text512 DateSource;
  Text512 ReturnMode;
  Text512 DateMode;
  Text512 ValueMode;
  Text512 report;
};

// The five float parameters and the variable numbers from threshold_var to peak_peak_var stand in
// the same order; keep both lists in step when a parameter is added.
struct PeakLowJob {
  float Threshold = 0.0f;
  float FactorLowerRight = 0.0f;
  float FactorLowerLeft = 0.0f;
  float FactorPeakLower = 0.0f;
  float FactorPeakPeak = 0.0f;
  int32_t object_number = 0;
  int32_t id = 0;
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t peak_var = 0;
  int32_t dtan_var = 0;
  int32_t dtab_var = 0;
  int32_t key_var = 0;
  int32_t threshold_var = 0;
  int32_t lower_right_var = 0;
  int32_t lower_left_var = 0;
  int32_t peak_lower_var = 0;
  int32_t peak_peak_var = 0;
  Text512 section;
  Text512 further;  // not used by the job
  Text512 Key;
  Text512 input;
  Text512 output;
  Text512 OutputPeak;
  Text512 OutputdtAn;
  Text512 OutputdtAb;
  Text512 report;
};

// The record is filled in stages: the start values here, then the attributes or their defaults in
// READ, then the values for the current element in TFLTTHD_PROCESS, which also derives
// valuemode_code.
struct ThresholdJob {
  float ThresholdLow = 0.0f;
  // This 0 holds just until READ: an attribute left out is set to 1.0E15 by its row in
  // kThresholdRows.
  float ThresholdHigh = 0.0f;
  int32_t object_number = 0;
  int32_t id = 0;
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t low_var = 0;
  int32_t high_var = 0;
  int32_t valuemode_var = 0;
  int32_t returnmode_var = 0;
  int32_t interpretation_var = 0;
  int32_t keeporiginal_var = 0;
  int32_t showdirection_var = 0;
  int32_t dateincreasing_var = 0;
  int32_t keepvalid_var = 0;
  // Derived from the text ValueMode on each run of TFLTTHD_PROCESS, so a value put here beforehand
  // is overwritten. Code 5 is the band comparison with two thresholds.
  int16_t valuemode_code = 0;
  int16_t Interpretation = 0;
  bool KeepOriginalValues = false;
  // TFLTTHD_PROCESS clears this in the record itself when KeepOriginalValues is also set.
  bool ShowDirection = false;
  // The one switch of this record that starts as true, in agreement with the default "1" of its
  // row.
  bool DateIncreasing = true;
  bool KeepValidOnly = false;
  Text512 section;
  Text512 Key;
  Text512 input;
  Text512 output;
  Text512 ValueMode;
  Text512 ReturnMode;
};

}  // namespace qx
