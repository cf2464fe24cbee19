/*
 * Runs a table of texts through TryStrToInt and StrToIntDef and checks both the verdict and the
 * number. Decimal, $ and 0x notation share the table, which feeds a parameterised suite, so a row
 * shows up as a test of its own, named after its label.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

#include "support/IntegerText.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// Serves as the start value for TryStrToInt and the default for StrToIntDef, so one Value column
// covers both. A row whose text reads as 4242 would hide the difference between a failed and a
// good read.
constexpr int32_t kUntouched = 4242;

struct IntegerCase {
  const char* Name;
  std::string Text;
  bool Read;
  int32_t Value;  // kUntouched where the text is no number
};

// The limits of both notations and their neighbours: decimal text must fit a signed 32-bit
// number, hexadecimal text is a 32-bit pattern of at most eight significant digits.
const IntegerCase kIntegerCases[] = {
    {"largest decimal", "2147483647", true, kMax},
    {"one past the largest decimal", "2147483648", false, kUntouched},
    {"far past the largest decimal", "99999999999999999999999", false, kUntouched},
    {"smallest decimal", "-2147483648", true, kMin},
    {"one below the smallest decimal", "-2147483649", false, kUntouched},
    {"largest decimal with a plus sign", "+2147483647", true, kMax},
    {"largest decimal behind leading zeros", "0000000000002147483647", true, kMax},
    {"smallest decimal behind leading zeros", "-0000000000002147483648", true, kMin},
    {"minus zero", "-0", true, 0},
    {"hex sign bit alone", "$80000000", true, kMin},
    {"hex just below the sign bit", "$7FFFFFFF", true, kMax},
    {"hex just above the sign bit", "$80000001", true, kMin + 1},
    {"hex all bits", "$FFFFFFFF", true, -1},
    {"hex all bits in lower case", "0xffffffff", true, -1},
    {"negated hex sign bit", "-$80000000", true, kMin},
    {"negated hex all bits", "-$FFFFFFFF", true, 1},
    {"hex eight digits after a leading zero", "$0FFFFFFFF", true, -1},
    {"hex nine significant digits", "$100000000", false, kUntouched},
    {"hex ten digits", "$FFFFFFFFFF", false, kUntouched},
    {"hex seven digits", "$FFFFFFF", true, 0x0FFFFFFF},
    {"hex letters next to the digit range", "$AF", true, 0xAF},
    {"hex letter after F", "$FG", false, kUntouched},
    {"hex digit after 9 in ASCII", "$1:", false, kUntouched},
    {"x after leading zero only", "0x", false, kUntouched},
    {"zero", "0", true, 0},
    {"blanks then a number", "  -12", true, -12},
    {"empty", "", false, kUntouched},
    {"sign alone", "+", false, kUntouched},
    {"two signs", "--1", false, kUntouched},
    {"tab before a number", "\t1", false, kUntouched},
};

class IntegerTextTest : public testing::TestWithParam<IntegerCase> {};

// A minus sign negates the 32-bit pattern: $FFFFFFFF reads as -1, so -$FFFFFFFF gives 1, and
// -$80000000 wraps back to kMin.
TEST_P(IntegerTextTest, ReadsTheNumberOrLeavesTheValue) {
  const IntegerCase& c = GetParam();
  int32_t value = kUntouched;
  EXPECT_EQ(TryStrToInt(c.Text, value), c.Read);
  EXPECT_EQ(value, c.Value);
  EXPECT_EQ(StrToIntDef(c.Text, kUntouched), c.Value);
}

// GoogleTest takes letters, digits and underscores in these names and requires them to be unique,
// so two labels must differ in more than punctuation.
std::string CaseName(const testing::TestParamInfo<IntegerCase>& info) {
  std::string name;
  for (const char* p = info.param.Name; *p != '\0'; ++p) {
    // isalnum is undefined for negative char values other than EOF, hence the cast.
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, IntegerTextTest, testing::ValuesIn(kIntegerCases), CaseName);

}  // namespace
