/*
 * Tests list-directed reading through read_list_items and parse_value, with records fed from an
 * in-memory list of lines. The lines type hands out one record per fetch and resets the inherited
 * read position, and read binds one read_item per kind letter to double or int storage prefilled
 * with -99, so any item still at -99 was left alone by a null or a slash. The cases cover
 * separators, nulls, repeat counts, slashes, number and integer forms, rejected values with their
 * context and reason, end of input, very long records and random text.
 */
#include "textio/list_read.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "textio/transfer_error.h"

namespace varod::textio {
namespace {

// Records from a list of lines.
struct lines final : list_input {
  explicit lines(std::vector<std::string> l) : all(std::move(l)) {}
  // Returns false once every record has been handed out; otherwise copies the next one into the
  // inherited rec and sets pos to 0, so scanning starts at the record's first character.
  bool fetch() override {
    if (next == all.size()) return false;
    rec = all[next++];
    pos = 0;
    return true;
  }
  std::vector<std::string> all;
  // Index of the next record to hand out; after a read it equals the number of records fetched,
  // which read reports as records_used.
  std::size_t next = 0;
};

// The start value of every item, so a result still equal to it shows that the read stored nothing
// there.
constexpr double untouched = -99;

// Reads doubles ('d') and integers ('i') per kinds; items start at -99.
struct read_result {
  std::vector<double> v;
  std::size_t records_used;
};
// Letter 'i' binds i[k], any other letter binds d[k]; afterwards the ints are copied into d so one
// vector can be compared. Example: kinds "di" on "   3.5 , 2" leaves d = {3.5, -99} and i = {-99,
// 2}, giving {3.5, 2}.
read_result read(std::vector<std::string> l, const std::string& kinds) {
  lines in(std::move(l));
  std::vector<double> d(kinds.size(), untouched);
  // Sized like d so index k lines up with kinds[k], even where slot k is a double.
  std::vector<int> i(kinds.size(), static_cast<int>(untouched));
  std::vector<read_item> items;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k] == 'i') {
      items.emplace_back(i[k]);
    } else {
      items.emplace_back(d[k]);
    }
  }
  read_list_items(in, items);
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    // An int item that was left alone is -99 here too, so untouched items compare equal whatever
    // their kind.
    if (kinds[k] == 'i') d[k] = i[k];
  }
  return {d, in.next};
}

using doubles = std::vector<double>;

// records_used shows where reading stopped: {"1", "2 3"} needs a second record for the third item,
// while in {"5*1", "2"} the repeat count fills both items from the first record and "2" is never
// fetched.
TEST(list_read, separators_nulls_repeats_and_slashes) {
  const struct {
    std::vector<std::string> records;
    const char* kinds;
    doubles want;
    std::size_t records_used;
  } cases[] = {
      {{"   3.5 , 2"}, "di", {3.5, 2}, 1},
      {{"3.5,2"}, "di", {3.5, 2}, 1},
      {{"3.5 2"}, "di", {3.5, 2}, 1},
      {{"3.5\t\t2"}, "di", {3.5, 2}, 1},
      {{"1.0,2.0,3.0,4.0", "9"}, "dd", {1, 2}, 1},  // the rest of the record is dropped
      {{"5*0.0"}, "ddddd", {0, 0, 0, 0, 0}, 1},
      {{"2*,7"}, "ddd", {untouched, untouched, 7}, 1},
      {{"2* 7"}, "ddd", {untouched, untouched, 7}, 1},
      {{"2*5 7"}, "did", {5, 5, 7}, 1},
      {{"5*1", "2"}, "dd", {1, 1}, 1},  // repeats beyond the items are dropped
      {{"1", "2 3"}, "ddd", {1, 2, 3}, 2},
      {{"", "  ", "1"}, "d", {1}, 3},  // blank records are skipped before a value
      {{"1,,3"}, "ddd", {1, untouched, 3}, 1},
      {{",2"}, "dd", {untouched, 2}, 1},
      {{"1,", "2"}, "dd", {1, 2}, 2},              // a comma ending a record is a separator
      {{"1", ",2"}, "ddd", {1, untouched, 2}, 2},  // one beginning a record is a null
      {{"1 , , 3"}, "ddd", {1, untouched, 3}, 1},
      {{"1 /", "2"}, "ddd", {1, untouched, untouched}, 1},
      {{"1,2/3"}, "ddd", {1, 2, untouched}, 1},
      {{"/"}, "d", {untouched}, 1},
      {{"3*/"}, "dddd", {untouched, untouched, untouched, untouched}, 1},
      {{"1.0 2.0 extra text, 9"}, "dd", {1, 2}, 1},
  };
  for (const auto& c : cases) {
    const auto r = read(c.records, c.kinds);
    // The first record labels the failing case.
    EXPECT_EQ(r.v, c.want) << c.records[0];
    EXPECT_EQ(r.records_used, c.records_used) << c.records[0];
  }
}

// The exponent may follow an e, E, d or D, or be a bare sign right after the digits, as in "1.5+3"
// and "1.5-3".
TEST(list_read, number_forms) {
  const struct {
    const char* text;
    double want;
  } cases[] = {
      {"1.5e3", 1500},
      {"1.5D3", 1500},
      {"1.5+3", 1500},
      {"1.5d+3", 1500},
      {"1.5E+03", 1500},
      {"15e2", 1500},
      {"1.5-3", 0.0015},
      {".5", 0.5},
      {"5.", 5},
      {"-.5e1", -5},
      {"+5", 5},
      {"0.1", 0.1},
      {"2.5e-3", 2.5e-3},
      {"007", 7},
      {"1e-400", 0},
      {"3e-324", 5e-324},
      {"2.5e-324", 5e-324},  // nearer the smallest subnormal than 0
      {"1.7976931348623157e308", DBL_MAX},
      {"1e-99999999", 0},
      {"0e99999999", 0},
      // Only 40 significant digits count: this is just above the midpoint
      // between 1 and the next double, but its first 40 digits are below it.
      {"1.0000000000000001110223024625156540423631668090820312500001", 1.0},
      // Digits beyond the 40th before the point count as zeros.
      {"123456789012345678901234567890123456789012345",
       std::strtod("123456789012345678901234567890123456789000000", nullptr)},
  };
  for (const auto& c : cases) {
    double d = untouched;
    int i = 0;
    // ASSERT stops the case at once, so d is not compared after a parse that failed.
    ASSERT_EQ(parse_value(c.text, false, d, i), value_error::none) << c.text;
    EXPECT_EQ(d, c.want) << c.text;
  }
  double d = 0;
  int i = 0;
  // -1e-400 underflows; -0 == 0 holds as well, so signbit is what shows the sign was kept.
  parse_value("-1e-400", false, d, i);
  EXPECT_TRUE(d == 0 && std::signbit(d));
}

// Integers take the bare-sign exponent, "1+3" reading as 1000 and "15-1" as 1, while "12.0" and
// "1e3" are rejected below.
TEST(list_read, integer_items) {
  const struct {
    const char* text;
    int want;
  } cases[] = {
      {"4096", 4096},
      {"-7", -7},
      {"+0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"1+3", 1000},
      {"15-1", 1},
      {"-15-1", -1},
      {"5-3", 0},
      {"00000000000012", 12},
  };
  for (const auto& c : cases) {
    double d = 0;
    // Starts at -99 so a parse that stored nothing would show.
    int i = -99;
    ASSERT_EQ(parse_value(c.text, true, d, i), value_error::none) << c.text;
    EXPECT_EQ(i, c.want) << c.text;
  }
}

// Every case must throw transfer_error with exactly this context and reason, flagged as a fault
// within the record.
TEST(list_read, rejected_values) {
  const struct {
    const char* text;
    const char* kinds;
    const char* context;
    const char* reason;
  } cases[] = {
      {"12.0", "i", "invalid integer", "read unexpected character"},
      {"1e3", "i", "invalid integer", "read unexpected character"},
      {"2147483648", "i", "invalid integer", "integer out of range"},
      {"-2147483649", "i", "invalid integer", "integer out of range"},
      {"1+10", "i", "invalid integer", "integer out of range"},
      {"abc", "d", "invalid number", "incomprehensible list input"},
      {"abc", "i", "invalid number", "incomprehensible list input"},
      {"1.2.3", "d", "invalid number", "incomprehensible list input"},
      {"1x", "d", "invalid number", "incomprehensible list input"},
      {"+", "d", "invalid number", "incomprehensible list input"},
      {".", "d", "invalid number", "incomprehensible list input"},
      {"--1", "d", "invalid number", "incomprehensible list input"},
      {"'1'", "d", "invalid number", "incomprehensible list input"},
      {"1e5x", "d", "invalid number", "incomprehensible list input"},
      {"1e309", "d", "invalid number", "number out of range"},
      {"-1.8e308", "d", "invalid number", "number out of range"},
      {"1e99999999", "d", "invalid number", "number out of range"},
      {"1e", "d", "exponent field", "incomprehensible list input"},
      {"1e+", "d", "exponent field", "incomprehensible list input"},
      {"1.5+", "d", "exponent field", "incomprehensible list input"},
      {"1d-", "d", "exponent field", "incomprehensible list input"},
      {"1ex", "d", "exponent field", "incomprehensible list input"},
      {"1e100000000", "d", "exponent field", "incomprehensible list input"},
      {"*5", "d", "bad repetition count", "incomprehensible list input"},
      {"0*5", "d", "bad repetition count", "incomprehensible list input"},
      {"+2*5", "d", "bad repetition count", "incomprehensible list input"},
      {"a*5", "d", "bad repetition count", "incomprehensible list input"},
      {"99999999999*5", "d", "bad repetition count", "incomprehensible list input"},
      {"2**5", "d", "invalid number", "incomprehensible list input"},
      {"1 2 x", "ddd", "invalid number", "incomprehensible list input"},
  };
  for (const auto& c : cases) {
    try {
      read({c.text}, c.kinds);
      // Reached only when the read did not throw.
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const transfer_error& e) {
      EXPECT_EQ(e.context, c.context) << c.text;
      EXPECT_EQ(e.reason, c.reason) << c.text;
      EXPECT_TRUE(e.on_record);
    }
  }
}

TEST(list_read, end_of_input_and_record_skips) {
  lines in({"title, with 1 2 3", "4"});
  // An empty item list still consumes the whole first record, numbers in it included, so the next
  // read starts on "4".
  read_list_items(in, {});  // a skip takes one whole record
  double a = 0;
  const read_item one[] = {read_item(a)};
  read_list_items(in, one);
  EXPECT_EQ(a, 4);
  // A skip at the end of the input is no failure (the unit notes the end);
  // a read that needs a value is.
  EXPECT_NO_THROW(read_list_items(in, {}));
  // Nothing is left, and an item needs a value, so this read must throw.
  try {
    read_list_items(in, one);
    ADD_FAILURE();
  } catch (const transfer_error& e) {
    EXPECT_EQ(e.context, "list in");
    EXPECT_EQ(e.reason, "end of file");
    // The end of the input is not tied to a record, unlike the value faults above.
    EXPECT_FALSE(e.on_record);
  }
  // Items still needed when the records run out.
  lines short_file({"1 2"});
  double b[3] = {};
  const read_item three[] = {read_item(b[0]), read_item(b[1]), read_item(b[2])};
  // Two values and then no more records for the third item.
  EXPECT_THROW(read_list_items(short_file, three), transfer_error);
}

TEST(list_read, long_records_are_read_in_one_pass) {
  // Four megabytes on one line: values, then blanks before the last value.
  std::string big;
  // A million copies of "1.5," make four megabytes, then four million blanks precede the 7:
  // 1000001 items in all, so the "8" on the second record is never reached.
  for (int k = 0; k < 1000000; ++k) big += "1.5,";
  big += std::string(4000000, ' ') + "7";
  lines in({big, "8"});
  std::vector<double> v(1000001);
  // Each element converts through read_item(double&), binding the item to that element of v.
  std::vector<read_item> items(v.begin(), v.end());
  read_list_items(in, items);
  EXPECT_EQ(v.front(), 1.5);
  EXPECT_EQ(v.back(), 7);
  // A single number with a million digits before its exponent.
  lines digits({"0." + std::string(1000000, '0') + "123e1000002"});
  double d = 0;
  const read_item one[] = {read_item(d)};
  read_list_items(digits, one);
  EXPECT_EQ(d, 12.3);
}

// The fixed seed 7 makes the records the same on every run; lengths from 0 to 12 include empty
// records.
TEST(list_read, arbitrary_text_ends_in_values_or_a_failure) {
  // Random records from the characters that matter: every read ends, either
  // with values or with one of the known failures.
  const std::string alphabet = "0123456789+-.eEdD*,/ \tx";
  std::mt19937 g(7);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), len(0, 12);
  int failures = 0;
  for (int k = 0; k < 20000; ++k) {
    std::vector<std::string> recs(3);
    for (auto& r : recs) {
      for (std::size_t n = len(g); n > 0; --n) r += alphabet[pick(g)];
    }
    lines in(recs);
    double a = 0, b = 0;
    int c = 0;
    // A double, an int and a double, so integer-only rejections can occur in the middle item.
    const read_item items[] = {read_item(a), read_item(c), read_item(b)};
    try {
      read_list_items(in, items);
    } catch (const transfer_error& e) {
      ++failures;
      // "list in" is the context of running out of records before all three items are filled.
      EXPECT_TRUE(e.context == "invalid number" || e.context == "invalid integer" ||
                  e.context == "exponent field" || e.context == "bad repetition count" ||
                  e.context == "list in")
          << e.context;
    }
  }
  // Proves the generated text actually reaches the failure paths.
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace varod::textio
