#include "textio/list_write.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace varod::textio {
namespace {

struct records final : record_sink {
  std::vector<std::string> r;
  void end_record(std::string_view rec) override { r.emplace_back(rec); }
};

std::vector<std::string> write(std::vector<list_item> items) {
  records sink;
  std::string scratch;
  write_list_records(items, scratch, sink);
  return sink.r;
}

using strings = std::vector<std::string>;

TEST(list_write, single_items) {
  const struct {
    list_item item;
    const char* text;
  } cases[] = {
      // The examples of the program's output conventions.
      {4096, " 4096"},
      {-7, " -7"},
      {1.5, "  1.5"},
      {100.0, "  100."},
      {-2.5, " -2.5"},
      {0.001, "  0.001"},
      {0.00001, "  1.E-005"},
      {1.5e9, "  1.5E+009"},
      {1.0 / 3.0, "  0.333333333"},
      {0.0, "  0."},
      {-0.0, "  0."},
      // Worked out by hand: 9 significant digits, form chosen after rounding.
      {2.0 / 3.0, "  0.666666667"},
      {123456789.0, "  123456789."},
      {999999999.5, "  1.E+009"},  // exact tie, rounded up into the exponent form
      {0.0001, "  0.0001"},
      {9.99999999999e-5, "  0.0001"},
      {0.00012345, "  0.00012345"},
      {-1234.5678, " -1234.5678"},
      {1e300, "  1.E+300"},
      {5e-324, "  4.94065646E-324"},
      {std::numeric_limits<double>::quiet_NaN(), "  NaN"},
      {std::numeric_limits<double>::infinity(), "  Infinity"},
      {-std::numeric_limits<double>::infinity(), " -Infinity"},
      {"text", " text"},
      {"  two blanks  ", "   two blanks  "},
  };
  for (const auto& c : cases) EXPECT_EQ(write({c.item}), strings{c.text}) << c.text;
}

TEST(list_write, items_on_one_record) {
  // Text after an item follows it directly; numbers bring their own blank.
  EXPECT_EQ(write({"  Fault L and W (m) =", 20000.0, 10000.0}),
            strings{"   Fault L and W (m) =  20000.  10000."});
  EXPECT_EQ(write({"FROM OTDAT:NOB>NC", 52, 51}), strings{" FROM OTDAT:NOB>NC 52 51"});
  EXPECT_EQ(write({1, "x", 2.5, "y"}), strings{" 1x  2.5y"});
  EXPECT_EQ(write({}), strings{""});
}

TEST(list_write, wraps_before_column_80) {
  // A 45-character text and four doubles of 14 characters: the third wraps.
  const std::string text(45, 't');
  const std::string d = "  0.0012345678";
  EXPECT_EQ(write({text, 0.0012345678, 0.0012345678, 0.0012345678, 0.0012345678}),
            (strings{" " + text + d + d, d + d}));

  // An integer wraps when the position plus its digits reaches 80.
  const std::string t75(74, 'a');  // 75 characters with the leading blank
  EXPECT_EQ(write({t75, 123, 5}), (strings{" " + t75 + " 123", " 5"}));
  const std::string t77(76, 'a');
  EXPECT_EQ(write({t77, 123}), (strings{" " + t77, " 123"}));
  EXPECT_EQ(write({t77, -12}), (strings{" " + t77, " -12"}));  // the sign counts

  // Text is moved to a new record only when the record holds something,
  // and is never split.
  const std::string long_text(100, 'L');
  EXPECT_EQ(write({long_text}), strings{" " + long_text});
  EXPECT_EQ(write({1, long_text, 2}), (strings{" 1", " " + long_text, " 2"}));
  const std::string t40(40, 'a');
  EXPECT_EQ(write({t40, t40}), (strings{" " + t40, " " + t40}));
  EXPECT_EQ(write({t40, std::string(38, 'b')}), strings{" " + t40 + std::string(38, 'b')});
}

}  // namespace
}  // namespace varod::textio
