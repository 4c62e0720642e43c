/*
 * Tests for parsing formats into ops, for the single-field editors edit_i, edit_f and edit_e, and
 * for write_records driving a whole format over a list of items. The write helper parses the
 * format text anew on each call and returns the records in the order the sink received them, so
 * each expectation is a list of whole lines. Mismatched item kinds must surface as transfer_error
 * with context "fmt".
 */
#include "textio/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "textio/edit.h"
#include "textio/transfer_error.h"

namespace varod::textio {
namespace {

// Keeps a copy of each ended record, since the view handed to end_record is not held past the
// call.
struct records final : record_sink {
  std::vector<std::string> r;
  void end_record(std::string_view rec) override { r.emplace_back(rec); }
};

std::vector<std::string> write(const char* fmt, std::vector<fmt_item> items) {
  records sink;
  std::string scratch;
  write_records(format(fmt), items, scratch, sink);
  return sink.r;
}

using strings = std::vector<std::string>;
using kind = format::op_kind;

TEST(format, parses_the_descriptors_the_program_uses) {
  // The count 6 stays on the single E op as repeat rather than expanding into six ops, so only two
  // ops result.
  const format a("(1X,6E12.5)");
  ASSERT_EQ(a.ops().size(), 2u);
  EXPECT_EQ(a.ops()[0].kind, kind::skip);
  EXPECT_EQ(a.ops()[0].w, 1);
  EXPECT_EQ(a.ops()[1].kind, kind::e);
  EXPECT_EQ(a.ops()[1].w, 12);
  EXPECT_EQ(a.ops()[1].d, 5);
  EXPECT_EQ(a.ops()[1].repeat, 6);
  EXPECT_EQ(a.text(), "(1X,6E12.5)");

  // Ops come out as F8.4 (0), group_open (1), literal "," (2), E17.5 (3), group_close (4); the
  // group's ends name each other through partner, and reversion is 1 because that group is the
  // last one opened directly inside the outer parentheses.
  const format b(R"f((F8.4,300(",",E17.5)))f");
  ASSERT_EQ(b.ops().size(), 5u);
  EXPECT_EQ(b.ops()[1].kind, kind::group_open);
  EXPECT_EQ(b.ops()[1].repeat, 300);
  EXPECT_EQ(b.ops()[1].partner, 4);
  EXPECT_EQ(b.ops()[4].partner, 1);
  EXPECT_EQ(b.ops()[2].text, ",");
  EXPECT_EQ(b.reversion(), 1u);

  // The parentheses inside the quoted literal open no group, and with no I, F or E op the format
  // has no data.
  const format c(R"f((/, /, " Density,Vp(real),   Qp  "))f");
  ASSERT_EQ(c.ops().size(), 3u);
  EXPECT_EQ(c.ops()[2].text, " Density,Vp(real),   Qp  ");
  EXPECT_FALSE(c.has_data());

  // 1X, I10 and three slashes make five ops.
  EXPECT_EQ(format("(1X,I10///)").ops().size(), 5u);  // a slash needs no comma
  EXPECT_EQ(format("( a20 )").ops()[0].kind, kind::a);
  EXPECT_EQ(format("('it''s')").ops()[0].text, "it's");
  EXPECT_EQ(format("(1x, 2f9.2)").ops()[1].kind, kind::f);
}

TEST(format, rejects_malformed_text) {
  // In order: no outer parentheses, unclosed group, empty item after or before a comma, unknown
  // letter, F without d, two descriptors without a comma, E with d of 0, unclosed quote, extra
  // close, width 0, point without d, and a count with no descriptor.
  for (const char* bad : {"1X,I5", "(I5", "(I5,)", "(,I5)", "(Q5)", "(F8)", "(I5 I6)", "(E12.0)",
                          "(\"abc)", "(I5))", "(I0)", "(F8.)", "(2)"}) {
    EXPECT_THROW(format{bad}, std::invalid_argument) << bad;
  }
}

// Expected fields are the examples given for the formats, or worked out by
// hand from the exact binary value.
struct field_case {
  char kind;
  int w, d;
  double v;
  const char* text;
};

TEST(edit, fixed_and_exponent_fields) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Example of the narrow case: 0.5 in F5.4 needs "0.5000", six columns, so the leading 0 is
  // dropped to fit five; one more column short and the field becomes all asterisks. Exponents of
  // three digits drop the E letter, as in 0.10000-100.
  const field_case cases[] = {
      {'F', 8, 4, 0.5, "  0.5000"},
      {'F', 5, 4, 0.5, ".5000"},  // one column too wide: the 0 goes
      {'F', 6, 4, -0.5, "-.5000"},
      {'F', 5, 1, 6.25, "  6.3"},  // exact tie, away from zero
      {'F', 5, 1, -6.25, " -6.3"},
      {'F', 5, 1, 0.25, "  0.3"},
      {'F', 5, 1, 0.35, "  0.3"},  // 0.34999999999999997...
      {'F', 5, 0, 12.5, "  13."},
      {'F', 4, 0, 0.5, "  1."},
      {'F', 4, 0, -0.4, "  0."},  // rounds to zero: no minus sign
      {'F', 8, 4, -0.00001, "  0.0000"},
      {'F', 8, 4, -0.0, "  0.0000"},
      {'F', 9, 3, 1.0e6, "*********"},
      {'F', 12, 4, 1234567.0, "1234567.0000"},
      {'F', 11, 4, 1234567.0, "***********"},
      {'F', 10, 6, 0.0766990393942821, "  0.076699"},
      {'F', 8, 4, 999.99995, "********"},  // 999.99995000000001... rounds to 1000.0000
      {'F', 9, 4, 999.99996, "1000.0000"},
      {'F', 8, 4, nan, "********"},
      {'F', 8, 4, -inf, "********"},
      {'E', 12, 5, 123.456, " 0.12346E+03"},
      {'E', 12, 5, -0.00123456, "-0.12346E-02"},
      {'E', 12, 5, 0.0, " 0.00000E+00"},
      {'E', 12, 5, -0.0, " 0.00000E+00"},
      {'E', 12, 5, 1.0e-101, " 0.10000-100"},
      {'E', 12, 5, -1.0e-101, "-0.10000-100"},
      {'E', 12, 5, 9.99999e-100, " 0.10000E-98"},
      {'E', 12, 5, 1.0e99, " 0.10000+100"},
      {'E', 12, 5, 9.0e98, " 0.90000E+99"},
      {'E', 12, 5, 999995.0, " 0.10000E+07"},   // exact tie carried into the exponent
      {'E', 12, 5, 123455.0, " 0.12346E+06"},   // exact tie
      {'E', 12, 5, -123445.0, "-0.12345E+06"},  // exact tie, the 4 is not forced even
      {'E', 10, 1, 0.25, "   0.3E+00"},
      {'E', 10, 1, 0.45, "   0.5E+00"},  // 0.4500000000000000111...
      {'E', 15, 7, 1.0, "  0.1000000E+01"},
      {'E', 17, 5, 2.0, "      0.20000E+01"},
      {'E', 12, 4, 5.0e-324, "  0.4941-323"},
      {'E', 12, 4, 1.7976931348623157e308, "  0.1798+309"},
      {'E', 11, 5, -123.456, "-.12346E+03"},  // no room for the 0
      {'E', 10, 5, -123.456, "**********"},
      {'E', 12, 5, nan, "************"},
      {'E', 12, 5, inf, "************"},
  };
  for (const auto& c : cases) {
    // The leading bar checks that the editors append to out instead of replacing it.
    std::string out = "|";
    if (c.kind == 'F') {
      edit_f(out, c.v, c.w, c.d);
    } else {
      edit_e(out, c.v, c.w, c.d);
    }
    EXPECT_EQ(out, std::string("|") + c.text) << c.kind << c.w << '.' << c.d << " of " << c.v;
  }
}

// -100 in I3 needs four columns, so it becomes asterisks; INT_MIN needs eleven, one more than I10
// gives.
TEST(edit, integer_fields) {
  const struct {
    int v, w;
    const char* text;
  } cases[] = {
      {4096, 10, "      4096"},
      {-7, 3, " -7"},
      {1000, 3, "***"},
      {-10, 3, "-10"},
      {-100, 3, "***"},
      {0, 1, "0"},
      {INT_MIN, 11, "-2147483648"},
      {INT_MIN, 10, "**********"},
      {INT_MAX, 10, "2147483647"},
  };
  for (const auto& c : cases) {
    std::string out;
    edit_i(out, c.v, c.w);
    EXPECT_EQ(out, c.text) << c.v << " in I" << c.w;
  }
}

TEST(formatted_write, records_of_the_result_file) {
  EXPECT_EQ(write("(1X,F10.6,2I10)", {0.0766990393942821, 1, 4096}),
            strings{"   0.076699         1      4096"});
  EXPECT_EQ(write("(1X,I10,/,/,/)", {5}), (strings{"          5", "", "", ""}));
  const auto data =
      write("(1X,6E12.5)", {std::complex<double>(123.456, -0.00123456),
                            std::complex<double>(-1.0, -2.0), std::complex<double>(0.0, 1.0e-101)});
  ASSERT_EQ(data.size(), 1u);
  // Each complex supplies two E12.5 items, so three of them fill the six repeats: 1 column of 1X
  // plus 6 times 12 gives the 73 checked below.
  EXPECT_EQ(data[0], "  0.12346E+03-0.12346E-02-0.10000E+01-0.20000E+01 0.00000E+00 0.10000-100");
  EXPECT_EQ(data[0].size(), 73u);
}

// The write stops at the first data descriptor that finds no item left, but the literals before it
// still go into the record.
TEST(formatted_write, items_running_out_inside_a_group) {
  // Literal text up to the next data descriptor is still written.
  EXPECT_EQ(write(R"f((F8.4,300(",",E17.5)))f", {1.0, 2.0, -3.0}),
            strings{"  1.0000,      0.20000E+01,     -0.30000E+01,"});
  EXPECT_EQ(write(R"f(("time(sec)",300(",Sub-Fault No.",I3)))f", {1}),
            strings{"time(sec),Sub-Fault No.  1,Sub-Fault No."});
  EXPECT_EQ(
      write(R"f(("freq.(Hz),Theory for the last sub-fault",300(",Sub-Fault No.",I3)))f", {1, 2}),
      strings{"freq.(Hz),Theory for the last sub-fault,Sub-Fault No.  1,Sub-Fault No.  2,"
              "Sub-Fault No."});
  EXPECT_EQ(write(R"f((F12.4,",",E12.4,",",E12.4,","))f", {0.01, 1.0, 0.5}),
            strings{"      0.0100,  0.1000E+01,  0.5000E+00,"});
  // No items: the record ends at the first data descriptor.
  EXPECT_EQ(write(R"f((F8.4,300(",",E17.5)))f", {}), strings{""});
}

TEST(formatted_write, positions_and_slashes) {
  EXPECT_EQ(write(R"f((/, /, " Density,Vp(real)"))f", {}), (strings{"", "", " Density,Vp(real)"}));
  EXPECT_EQ(write(R"f((I3,2X,"a",I3,2X))f", {1}), strings{"  1  a"});
  // The gap from 2X is dropped when nothing is written after it, here and in the case above.
  EXPECT_EQ(write("(I3,2X)", {1}), strings{"  1"});  // nothing follows the gap
  EXPECT_EQ(write("(1X)", {}), strings{""});
  // A count of 2 on the slash ends two records, so one empty record lies between the two values.
  EXPECT_EQ(write("(I2,2/,I2)", {1, 2}), (strings{" 1", "", " 2"}));
  EXPECT_EQ(write("(F9.3, 2(F9.2, F9.3, F7.3))", {2.7, 6000.0, 100.0, 1.0, 3464.0, 50.0, 1.0}),
            strings{"    2.700  6000.00  100.000  1.000  3464.00   50.000  1.000"});
}

// Trace: I3 takes 1 and the group takes 2 and 3 twice over; at the final parenthesis four items
// remain, so each pass resumes at the group with its full repeat of 2 on a new record, giving 4,5
// then 6,7.
TEST(formatted_write, reversion_when_items_remain) {
  // Resumes at the last top-level group with its repeat count.
  EXPECT_EQ(write(R"f((I3,2(I2,"x")))f", {1, 2, 3, 4, 5, 6, 7}),
            (strings{"  1 2x 3x", " 4x 5x", " 6x 7x"}));
  // With no group the reversion point is 0, so each item restarts the whole format on its own
  // record.
  EXPECT_EQ(write("(I3)", {1, 2, 3}), (strings{"  1", "  2", "  3"}));
}

// The last two cases fail because reverting would never reach a data descriptor to take the
// remaining item.
TEST(formatted_write, item_kind_mismatches_are_failures) {
  const std::pair<const char*, std::vector<fmt_item>> cases[] = {
      {"(I5)", {1.5}},
      {"(F5.1)", {1}},
      {"(A5)", {1}},
      {R"f(("x"))f", {1}},          // no data descriptor at all
      {R"f((I2,("x")))f", {1, 2}},  // none in the part that reverts
  };
  for (const auto& [fmt, items] : cases) {
    try {
      write(fmt, items);
      ADD_FAILURE() << fmt;
    } catch (const transfer_error& e) {
      EXPECT_EQ(e.context, "fmt") << fmt;
    }
  }
}

}  // namespace
}  // namespace varod::textio
