/*
 * Checks the SAFEARRAY and BSTR functions the code builds on, the conversions between UTF-16, code
 * page 1252 and UTF-8, and the transfer of texts between string arrays and fixed-length texts. The
 * SA_ functions share a saved text length in safe_array_text_state, which some calls set and later
 * ones use, so the order of calls within a test matters. The helpers put wide strings in and read
 * them back without going through the functions under test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/cp1252.h"
#include "core/safe_array_text.h"
#include "support/fresh_job.h"

namespace qx {
namespace {

using namespace qx::ole;

// Lets unique_ptr destroy the array together with the strings it holds; unique_ptr does not call
// it for a null pointer, such as a refused SafeArrayCreate gives.
struct ArrayDeleter {
  void operator()(SAFEARRAY* sa) const { SafeArrayDestroy(sa); }
};
using Array = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

Array make_array(int32_t lb, uint32_t count) {
  // The element count comes before the lower bound: make_array(-2, 4) covers the indices -2 to 1.
  SAFEARRAYBOUND b{count, lb};
  return Array(SafeArrayCreate(1, &b));
}

void put_wide(SAFEARRAY* sa, int32_t i, const std::u16string& s) {
  BSTR b = SysAllocString(s.c_str());
  ASSERT_EQ(SafeArrayPutElement(sa, &i, b), S_OK);
  // The array keeps its own copy of the string, so this one still has to be freed here.
  SysFreeString(b);
}

std::u16string get_wide(const SAFEARRAY* sa, int32_t i) {
  BSTR b = nullptr;
  EXPECT_EQ(SafeArrayGetElement(sa, &i, &b), S_OK);
  // An element that was never set comes back as a null BSTR, whose length is 0; the empty literal
  // avoids building a string from a null pointer. The BSTR delivered is a copy that the caller
  // frees.
  std::u16string s(b == nullptr ? u"" : b, SysStringLen(b));
  SysFreeString(b);
  return s;
}

std::string padded(std::string s, size_t n) {
  // Also cuts a text longer than `n`.
  s.resize(n, ' ');
  return s;
}

// Tests here count on the saved text length being 0 at their start, so it must not carry over from
// one test to the next.
class SafeArrayText : public test::FreshJobTest {};

TEST_F(SafeArrayText, StandInStringsAndBounds) {
  BSTR b = SysAllocString(u"abc");
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(b[3], u'\0');
  SysFreeString(b);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);

  Array sa = make_array(-2, 4);
  int32_t lb = 0, ub = 0;
  EXPECT_EQ(SafeArrayGetDim(sa.get()), 1u);
  EXPECT_EQ(SafeArrayGetLBound(sa.get(), 1, &lb), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(sa.get(), 1, &ub), S_OK);
  EXPECT_EQ(lb, -2);
  EXPECT_EQ(ub, 1);
  EXPECT_EQ(SafeArrayGetUBound(sa.get(), 2, &ub), DISP_E_BADINDEX);
  int32_t out_of_range = 2;
  BSTR got = SysAllocString(u"x");
  // The failing call sets `got` to null without freeing what it pointed to, so a second pointer is
  // needed to free the string.
  BSTR keep = got;
  EXPECT_EQ(SafeArrayGetElement(sa.get(), &out_of_range, &got), DISP_E_BADINDEX);
  EXPECT_EQ(got, nullptr);
  SysFreeString(keep);
  EXPECT_EQ(SafeArrayPutElement(sa.get(), &out_of_range, nullptr), DISP_E_BADINDEX);
  put_wide(sa.get(), 1, u"first");
  put_wide(sa.get(), 1, u"second");  // the old copy is freed
  EXPECT_EQ(get_wide(sa.get(), 1), u"second");
  EXPECT_EQ(get_wide(sa.get(), -2), u"");

  EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
  // Two elements from INT32_MAX would need an upper bound of INT32_MAX + 1, which does not fit.
  SAFEARRAYBOUND too_high{2, INT32_MAX};
  EXPECT_EQ(SafeArrayCreate(1, &too_high), nullptr);
  EXPECT_EQ(SafeArrayCreate(0, &too_high), nullptr);
}

TEST_F(SafeArrayText, Utf16ConversionThroughTheCodePage) {
  // The literal is split because a hex escape would take the following "e" as another digit. Byte
  // 0x81 has no character in the code page and passes as U+0081 in both directions.
  const std::string bytes = "Gr\xF6\xDF" "e \x80 \x81";
  const std::u16string wide = cp1252_to_utf16(bytes);
  EXPECT_EQ(wide, u"Größe € \u0081");
  EXPECT_EQ(utf16_to_cp1252(wide), bytes);
  EXPECT_EQ(utf16_to_cp1252(u"a\u4E2Db\U0001F600c"), "a?b?c");  // one '?' per character
  // 0xD800 is followed by "b" and 0xDC00 ends the text, so neither has a partner and each gives
  // its own '?'.
  EXPECT_EQ(utf16_to_cp1252(std::u16string{u'a', char16_t{0xD800}, u'b', char16_t{0xDC00}}), "a?b?");
  // To UTF-8: one, two, three and (a surrogate pair) four bytes per character;
  // a lone surrogate is U+FFFD (EF BF BD).
  EXPECT_EQ(utf16_to_utf8(u"a\u00FC\u20AC\U0001F600"), "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16_to_utf8(std::u16string{u'a', char16_t{0xDC00}, u'b'}), "a\xEF\xBF\xBD" "b");
}

TEST_F(SafeArrayText, BoundsSetTheDefaultLength) {
  Array sa = make_array(3, 2);
  int32_t lb = 0, ub = 0;
  EXPECT_EQ(SA_BOUNDS(sa.get(), lb, ub), 1);
  EXPECT_EQ(lb, 3);
  EXPECT_EQ(ub, 4);
  // The saved length was 0 before SA_BOUNDS succeeded; that call set it to 512.
  EXPECT_EQ(safe_array_text_state().text_length, 512);

  SA_SET_TEXT_LENGTH(7);
  SAFEARRAYBOUND two[2] = {{2, 0}, {3, 1}};
  Array matrix(SafeArrayCreate(2, two));
  lb = -5;
  ub = -6;
  // A matrix or a null array is refused with -1, leaving both bounds and the saved length of 7 as
  // they were.
  EXPECT_EQ(SA_BOUNDS(matrix.get(), lb, ub), -1);
  EXPECT_EQ(lb, -5);
  EXPECT_EQ(ub, -6);
  EXPECT_EQ(SA_BOUNDS(nullptr, lb, ub), -1);
  EXPECT_EQ(safe_array_text_state().text_length, 7);
}

TEST_F(SafeArrayText, ToTexts) {
  Array sa = make_array(0, 3);
  put_wide(sa.get(), 0, u"a");
  put_wide(sa.get(), 1, u"bc");
  put_wide(sa.get(), 2, u"");
  SaTexts texts;
  // Old contents with another lower bound and size show that the call replaces all of it: 5 and
  // nine items become 0 and three.
  texts.allocated = true;
  texts.lower = 5;
  texts.items.assign(9, Text512("old"));

  SA_TO_TEXTS(0, sa.get(), texts);  // a length below 1 becomes 512
  EXPECT_EQ(safe_array_text_state().text_length, 512);
  ASSERT_TRUE(texts.allocated);
  EXPECT_EQ(texts.lower, 0);
  ASSERT_EQ(texts.items.size(), 3u);
  EXPECT_EQ(texts[0].full(), padded("a", 512));
  EXPECT_EQ(texts[1].full(), padded("bc", 512));
  EXPECT_EQ(texts[2].full(), padded("", 512));

  // A length of 2 cuts each element, then it is padded to 512 in STRINGS.
  put_wide(sa.get(), 0, u"\u00C4xyz");
  // The cut counts characters of the code page, one byte each, so "Ä" and "x" are kept.
  SA_TO_TEXTS(2, sa.get(), texts);
  EXPECT_EQ(texts[0].full(), padded("\xC4x", 512));
  EXPECT_EQ(safe_array_text_state().text_length, 2);

  // An empty SafeArray gives an allocated STRINGS without elements.
  Array empty = make_array(1, 0);
  SA_TO_TEXTS(10, empty.get(), texts);
  EXPECT_TRUE(texts.allocated);
  EXPECT_TRUE(texts.items.empty());

  // Not one-dimensional: STRINGS is released.
  SAFEARRAYBOUND two[2] = {{2, 0}, {2, 0}};
  Array matrix(SafeArrayCreate(2, two));
  SA_TO_TEXTS(10, matrix.get(), texts);
  EXPECT_FALSE(texts.allocated);
  EXPECT_TRUE(texts.items.empty());
}

TEST_F(SafeArrayText, TextsToSafeArray) {
  Array sa = make_array(1, 3);
  SaTexts texts;
  texts.allocated = true;
  texts.lower = 1;
  texts.items = {Text512("abc   "), Text512("  lead"), Text512("\xE4\x80")};
  // Trailing blanks are dropped and leading ones kept. The last argument says whether `texts` is
  // released afterwards: false keeps it here, true releases it below.
  TEXTS_TO_SA(texts, sa.get(), false);
  EXPECT_EQ(get_wide(sa.get(), 1), u"abc");
  EXPECT_EQ(get_wide(sa.get(), 2), u"  lead");
  EXPECT_EQ(get_wide(sa.get(), 3), u"ä€");
  EXPECT_TRUE(texts.allocated);

  // STRINGS covering only part of the range: the rest stays as it is.
  texts.lower = 2;
  texts.items = {Text512("two")};
  TEXTS_TO_SA(texts, sa.get(), true);
  EXPECT_EQ(get_wide(sa.get(), 1), u"abc");
  EXPECT_EQ(get_wide(sa.get(), 2), u"two");
  EXPECT_EQ(get_wide(sa.get(), 3), u"ä€");
  EXPECT_FALSE(texts.allocated);

  // Round trip with SA_TO_TEXTS.
  SaTexts back;
  SA_TO_TEXTS(512, sa.get(), back);
  // SA_TO_TEXTS takes over the lower bound 1 of the array, so index 2 means the same element on
  // both sides.
  EXPECT_EQ(back[2].str(), "two");
  EXPECT_EQ(back[3].str(), "\xE4\x80");
}

TEST_F(SafeArrayText, GetAndPutSingleElements) {
  Array sa = make_array(0, 2);
  put_wide(sa.get(), 0, u"abcdefghijklmn");
  // The arguments behind the array are the index and the caller's lower and upper bounds. The
  // saved length sets the size of the result, so with 0 even a filled element reads as an empty
  // text.
  EXPECT_EQ(SA_GET_TEXT(sa.get(), 0, 0, 1), "");  // L still 0
  SA_SET_TEXT_LENGTH(10);
  EXPECT_EQ(SA_GET_TEXT(sa.get(), 0, 0, 1), "abcdefghij");
  EXPECT_EQ(SA_GET_TEXT(sa.get(), 1, 0, 1), padded("", 10));
  // An index outside the given bounds is no error; it reads as blanks in the saved length.
  EXPECT_EQ(SA_GET_TEXT(sa.get(), 2, 0, 1), padded("", 10));
  EXPECT_EQ(SA_GET_TEXT(sa.get(), -1, 0, 1), padded("", 10));
  // Bounds wider than the SafeArray's own: the missing element reads blank.
  EXPECT_EQ(SA_GET_TEXT(sa.get(), 5, 0, 9), padded("", 10));
  SA_SET_TEXT_LENGTH(-3);
  // A negative saved length acts like 0.
  EXPECT_EQ(SA_GET_TEXT(sa.get(), 7, 0, 1), "");

  SA_PUT_TEXT(" x  ", sa.get(), 1, 0, 1);
  EXPECT_EQ(get_wide(sa.get(), 1), u" x");
  SA_PUT_TEXT("changed", sa.get(), 2, 0, 1);
  // Element 0 exists, but the bounds passed are 1 to 1, so the write is ignored; index 2 above
  // fails the upper bound in the same way.
  SA_PUT_TEXT("changed", sa.get(), 0, 1, 1);
  EXPECT_EQ(get_wide(sa.get(), 0), u"abcdefghijklmn");
  SA_PUT_TEXT("beyond", sa.get(), 4, 0, 9);  // outside the SafeArray itself: ignored
  EXPECT_EQ(get_wide(sa.get(), 1), u" x");
}

}  // namespace
}  // namespace qx
