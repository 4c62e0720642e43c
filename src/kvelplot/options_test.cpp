#include "kvelplot/options.h"

#include <gtest/gtest.h>

namespace varod::kvelplot {
namespace {

TEST(Options, DefaultsAndEveryOption) {
  const auto d = parse_options({});
  EXPECT_EQ(d.result, "grfault.axyz");
  EXPECT_FALSE(d.out);
  EXPECT_FALSE(d.sign);
  EXPECT_EQ(d.units, length_unit::m);
  EXPECT_TRUE(d.points.empty());
  EXPECT_FALSE(d.help);

  const auto o = parse_options({"--sign", "unchanged", "--out=plots", "--units", "cm", "--points",
                                "3,1-2", "run/grfault.axyz"});
  EXPECT_EQ(o.result, "run/grfault.axyz");
  EXPECT_EQ(o.out, std::filesystem::path("plots"));
  EXPECT_EQ(o.sign, sign_convention::unchanged);
  EXPECT_EQ(o.units, length_unit::cm);
  EXPECT_EQ(o.points, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(parse_options({"--sign=changed"}).sign, sign_convention::changed);
  EXPECT_TRUE(parse_options({"-h"}).help);
  EXPECT_TRUE(parse_options({"--help"}).help);
}

TEST(Options, PointLists) {
  EXPECT_EQ(parse_point_list("5"), (std::vector<int>{5}));
  EXPECT_EQ(parse_point_list("4-6,1,5"), (std::vector<int>{1, 4, 5, 6}));
  for (const char* bad : {"", "0", "1,,2", "a", "3-1", "1-", "-2", "1.5"})
    EXPECT_THROW(parse_point_list(bad), usage_error) << bad;
}

TEST(Options, Rejected) {
  const std::vector<std::vector<std::string>> bad = {
      {"--sign"},       {"--sign", "both"},   {"--units", "mm"}, {"--out", ""},
      {"--frobnicate"}, {"a.axyz", "b.axyz"}, {"--points", "x"}};
  for (const auto& args : bad) EXPECT_THROW(parse_options(args), usage_error) << args[0];
}

TEST(Options, UsageNamesEveryOption) {
  const std::string u = usage_text();
  for (const char* word : {"--sign changed|unchanged", "--out DIR", "--units m|cm", "--points LIST",
                           "--help", "fort.10"})
    EXPECT_NE(u.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace varod::kvelplot
