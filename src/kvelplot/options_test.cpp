/*
 * Tests of the kvelplot command-line parsing: parse_options for every default and option,
 * parse_point_list with select_points for point ranges, parse_number_list and period files, the
 * rejected command lines, and the help text. Each check calls the functions directly and expects
 * either the filled options value or a usage_error.
 */
#include "kvelplot/options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/files.h"

namespace varod::kvelplot {
namespace {

// With no arguments, every field keeps the default that the options struct declares; no result
// file given means grfault.axyz.
TEST(Options, DefaultsAndEveryOption) {
  const auto d = parse_options({});
  EXPECT_EQ(d.result, "grfault.axyz");
  EXPECT_FALSE(d.out);
  EXPECT_FALSE(d.sign);
  EXPECT_FALSE(d.force);
  EXPECT_EQ(d.units, length_unit::m);
  EXPECT_TRUE(d.points.empty());
  EXPECT_EQ(d.dampings, (std::vector<double>{0.05}));
  EXPECT_TRUE(d.periods.empty());
  EXPECT_EQ(d.filter.lowcut, 0.0);
  EXPECT_EQ(d.filter.order, 4);
  EXPECT_EQ(d.integration, motion::integration_mode::periodic);
  EXPECT_EQ(d.seed.network, "XX");
  EXPECT_FALSE(d.help);

  // Mixes "--opt value" and "--opt=value" forms; the one bare argument, which is last, becomes the
  // result file.
  const auto o = parse_options({"--sign",
                                "unchanged",
                                "--force",
                                "--out=plots",
                                "--units",
                                "cm",
                                "--points",
                                "3,1-2",
                                "--lowcut",
                                "0.1",
                                "--highcut=25",
                                "--order",
                                "2",
                                "--integrate",
                                "causal",
                                "--damping",
                                "2,5",
                                "--periods",
                                "1,0.1,0.5,0.1",
                                "--x-azimuth",
                                "-30",
                                "--network",
                                "VS",
                                "--station",
                                "ST",
                                "--location",
                                "",
                                "--channel",
                                "HN",
                                "--start-time",
                                "2020-01-02T03:04:05",
                                "run/grfault.axyz"});
  EXPECT_EQ(o.result, "run/grfault.axyz");
  EXPECT_EQ(o.out, std::filesystem::path("plots"));
  EXPECT_EQ(o.sign, sign_convention::unchanged);
  EXPECT_TRUE(o.force);
  EXPECT_EQ(o.units, length_unit::cm);
  // The ranges stay in the order typed and unexpanded, so "3,1-2" gives {3,3} then {1,2}; sorting
  // happens only in select_points.
  ASSERT_EQ(o.points.size(), 2u);
  EXPECT_EQ(o.points[1].first, 1);
  EXPECT_EQ(o.points[1].last, 2);
  EXPECT_EQ(o.filter.lowcut, 0.1);
  EXPECT_EQ(o.filter.highcut, 25.0);
  EXPECT_EQ(o.filter.order, 2);
  EXPECT_EQ(o.integration, motion::integration_mode::causal);
  // "--damping 2,5" yields 0.02 and 0.05, so the list is read as percents and stored as ratios.
  EXPECT_EQ(o.dampings, (std::vector<double>{0.02, 0.05}));
  // "1,0.1,0.5,0.1" comes back ascending with the repeated 0.1 kept once.
  EXPECT_EQ(o.periods, (std::vector<double>{0.1, 0.5, 1.0}));
  EXPECT_EQ(o.x_azimuth, -30.0);
  EXPECT_EQ(o.seed.network, "VS");
  EXPECT_EQ(o.seed.station_prefix, "ST");
  // An empty location is accepted, matching the 0-to-2 character rule for location codes.
  EXPECT_EQ(o.seed.location, "");
  EXPECT_EQ(o.seed.channel, "HN");
  EXPECT_EQ(o.start_time, "2020-01-02T03:04:05");
  EXPECT_EQ(parse_options({"--sign=changed"}).sign, sign_convention::changed);
  EXPECT_TRUE(parse_options({"-h"}).help);
}

// Ranges are checked against the file's points before they are expanded: a
// range to 2^31 - 1 (or beyond an int) is a rejected command line.
TEST(Options, PointListsAndSelection) {
  EXPECT_EQ(select_points(parse_point_list("5"), 6, "f"), (std::vector<int>{5}));
  EXPECT_EQ(select_points(parse_point_list("4-6,1,5"), 6, "f"), (std::vector<int>{1, 4, 5, 6}));
  EXPECT_EQ(select_points({}, 3, "f"), (std::vector<int>{1, 2, 3}));
  // parse_point_list accepts these because it works in 64 bits. select_points then rejects each
  // one, against a count of 51, with a message naming the file and its count. It never expands a
  // range of about two billion points.
  for (const char* big : {"1-2147483647", "2147483648", "1-9223372036854775807"}) {
    try {
      select_points(parse_point_list(big), 51, "grfault.axyz");
      ADD_FAILURE() << big;
    } catch (const usage_error& e) {
      EXPECT_NE(std::string(e.what()).find("grfault.axyz has 51"), std::string::npos) << e.what();
    }
  }
  // Rejected already by parse_point_list: empty items, zero, reversed or open ranges, fractions,
  // and a number beyond 64 bits.
  for (const char* bad : {"", "0", "1,,2", "a", "3-1", "1-", "-2", "1.5", "99999999999999999999"})
    EXPECT_THROW(parse_point_list(bad), usage_error) << bad;
}

TEST(Options, PeriodsFromAFileAndNumberLists) {
  const support::scratch_dir dir;
  // The file holds a comment line, a comma-separated line and a trailing comment. The read values
  // are sorted like a typed list.
  std::ofstream(dir.path() / "periods.txt") << "# periods of my model\n0.2, 0.1\n1.0 # long\n";
  const auto o = parse_options({"--periods", (dir.path() / "periods.txt").string()});
  EXPECT_EQ(o.periods, (std::vector<double>{0.1, 0.2, 1.0}));
  // A --periods argument that is neither a number list nor a readable file is a usage_error, not
  // an exception from the file stream.
  EXPECT_THROW(parse_options({"--periods", (dir.path() / "absent.txt").string()}), usage_error);
  // The semicolon is also taken as a separator here, besides commas and blanks.
  EXPECT_EQ(parse_number_list("5 10;20", "x"), (std::vector<double>{5, 10, 20}));
  // Empty text, zero, negatives, and non-finite or non-numeric entries each make parse_number_list
  // throw.
  for (const char* bad : {"", "0", "-1", "1,nan", "inf", "1,x"})
    EXPECT_THROW(parse_number_list(bad, "x"), usage_error) << bad;
}

TEST(Options, Rejected) {
  // Each entry holds one fault: a missing or unknown value, an empty --out, two result files,
  // lowcut above highcut, a fractional order, codes of the wrong length or case, or a value given
  // to the flag --force.
  const std::vector<std::vector<std::string>> bad = {{"--sign"},
                                                     {"--sign", "both"},
                                                     {"--units", "mm"},
                                                     {"--out", ""},
                                                     {"--frobnicate"},
                                                     {"a.axyz", "b.axyz"},
                                                     {"--points", "x"},
                                                     {"--lowcut", "0"},
                                                     {"--highcut", "-1"},
                                                     {"--lowcut", "5", "--highcut", "1"},
                                                     {"--order", "0"},
                                                     {"--order", "2.5"},
                                                     {"--integrate", "twice"},
                                                     {"--damping", "100"},
                                                     {"--x-azimuth", "north"},
                                                     {"--network", "ABC"},
                                                     {"--station", "p"},
                                                     {"--channel", "H"},
                                                     {"--force=yes"}};
  for (const auto& args : bad) EXPECT_THROW(parse_options(args), usage_error) << args[0];
}

TEST(Options, UsageNamesEveryOptionAndTheAxes) {
  const std::string u = usage_text();
  // The help text must show each option with its value form, name fort.10, and state the depth
  // axis as positive down.
  for (const char* word :
       {"--sign changed|unchanged", "--force", "--out DIR", "--units m|cm", "--points LIST",
        "--lowcut F", "--highcut F", "--order N", "--integrate periodic|causal", "--damping LIST",
        "--periods LIST|FILE", "--x-azimuth DEG", "--network", "--start-time", "--help", "fort.10",
        "DEPTH,\nPOSITIVE DOWN"})
    EXPECT_NE(u.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace varod::kvelplot
