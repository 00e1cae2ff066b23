// The three names of an object kind and the two record tests of the
// line-by-line readers of section tables.
//
// An object kind is named by the first letter of an element key, by an
// integer kind code and by a three-letter kind key (the extension of the
// kind's input file and the family key of parameter updates). The letter
// table here is the one of the objective and control readers ("F" 1,
// "R" 4); the table that sets an element's kind code when the flow network
// is read is ksys_of_key (network/element_kinds.h) and differs from it.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// Kind code of the first character of an element key: "A" 2, "B" 5, "E" 6,
// "F" 1, "R" 4, "S" 3, "T" 10, "U" 8, "V" 7; 0 for any other character
// (lower-case letters included) and for an empty key.
int32_t KNG_KIND_FROM_LETTER(std::string_view kng);

// Three-letter kind key of a code (1 "FKA" ... 10 "TAL", 21 "BOA" ...
// 32 "TGG"); three blanks for every other code (9, 11 and 12 included).
std::string_view KIND_TO_KNG(int32_t ikind);

// Code of a three-letter kind key; trailing blanks do not count, anything
// else must match exactly (a shortened or lower-case key gives 0).
int32_t KNG_TO_KIND(std::string_view ckng);

// A comment, a blank line or a section head: the first character is "#",
// "*" or "[", or the line holds nothing but blanks.
bool LINE_IS_COMMENT(std::string_view czeile);

// Whether the record just read belongs to the object asked for. ckeyreq is
// the key asked for (blank: any object), ckeyrec the record's key (blank on
// a continuation record), ntaken the records already taken for the current
// object. With a key asked for: records are skipped (false, lskip true)
// until the first record with that key, the continuation records after it
// are taken, and the next record with any key stops (false, lskip false).
// Without a key: a blank record is taken when lblank is set, a keyed
// record when it is not.
bool RECORD_KEY_MATCH(std::string_view ckeyreq, std::string_view ckeyrec, int32_t ntaken, bool lblank,
                      bool& lskip);

}  // namespace qx
