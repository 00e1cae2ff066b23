// The date texts and the conversions between a date value, its fields and
// the internal, German, ISO, UVF and ZRX forms.
//
// Formatting conversions write numbers right-aligned and fill the blanks of
// leading digits with "0"; moving conversions copy each field's characters
// unchanged. The readers of the German and ISO forms first check the form
// (every separator and blank in its place, digits in every field, blanks
// only before a field's first digit) and the calendar, and give the error
// date 0001-01-01 00:00:00 for a text that fails. Positions beyond the end
// of a text read as blanks and are not written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fixed_text.h"
#include "timeseries/date_value.h"

namespace qx {

using DateTextIso = FixedText<20>;

// The internal text of a date: the short form YYYYMMDD HH:MM into a text of 14
// characters, otherwise the full form followed by blanks.
void DATE_R82TEXT(DATE_VALUE date, MutableText datstr);
// The full internal form into the first 17 characters.
void DATE_R82TEXT17(DATE_VALUE date, MutableText text);
// YYYY-MM-DDThh:mm:ss followed by a blank.
DateTextIso DATE_R82ISO(DATE_VALUE date);

void DATE_INTERN2GER(std::string_view datum, MutableText neudatum);
// DATE_INTERN2GER into a text of 16 characters.
std::string date_german_text(std::string_view datum);
// The German text DD.MM.YYYY HH:MM of a date, as DATE_R82TEXT and then
// DATE_INTERN2GER give it, formed from its calendar fields without the
// internal text: the report lines that write a date per value.
void date_german_text16(DATE_VALUE date, char out[16]);
// date_german_text16 of a run of dates: the day's part of the text
// ("DD.MM.YYYY ") is kept for the last two days met.
class GermanDateTexts {
 public:
  void text16(DATE_VALUE date, char out[16]);

 private:
  struct Day {
    int64_t day = -2;  // none: no day 0 or later follows it
    DateSplit fields{};
    char head[16] = {};  // "DD.MM.YYYY " and room up to a word's end
  };
  Day days_[2];
  int next_ = 0;
};
void DATE_GER2INTERN(std::string_view datum, MutableText neudatum);
// YYYY-MM-DDThh:mm:00Z; with the flag false a blank for the "T" and the "Z".
void DATE_INTERN2ISO(std::string_view datumintern, MutableText datumiso, bool flag = true);
DateText17 DATE_ISO2INTERN(std::string_view datumiso);
DATE_VALUE DATE_ISO2R8(std::string_view dateiso);
void DATE_INTERN2UVF(std::string_view datum, MutableText uvfdatum);
void DATE_UVF2INTERN(std::string_view uvfdatum, MutableText zredatum, int32_t century);
void DATE_ZRX2INTERN(std::string_view zrxdatum, MutableText zredatum);

// Writes the fields into an internal text; the seconds only when the text
// held something after position 14 before the call.
void DATE_TEXT_JOIN(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                    int32_t second, MutableText neudatum);
// Reads the fields of a checked internal text.
void DATE_TEXT_SPLIT(std::string_view neudatum, int32_t& year, int32_t& month, int32_t& day,
                     int32_t& hour, int32_t& minute, int32_t* second = nullptr);
void DATE_TEXT_SPLIT_HM(std::string_view neudatum, DateFields& fields);

bool DATE_ISO2FIELDS(std::string_view cdateiso, int32_t& year, int32_t& month, int32_t& day,
                     int32_t& hour, int32_t& minute, int32_t& second);
// Returns 0, or 1 when the text is too short for the 19 characters.
int32_t DATE_FIELDS2ISO(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                        int32_t second, MutableText cdateiso);
// With the flag true the text ends after the minutes.
DateTextIso DATE_GER2ISO(std::string_view dateout, bool flag = false);
DateText17 DATE_GER2INTERN_F(std::string_view datum);
void DATE_INTERN2UVF_Z(std::string_view zredatum, MutableText uvfdatum);
// DD.MM.YYYY, followed by a blank and hh:mm when the text is longer than 15.
void DATE_INTERN2CSV(std::string_view aktdatum, MutableText csvdatum);

}  // namespace qx
