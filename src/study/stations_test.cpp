/*
 * Tests of the station reader and the batch splitter: read_stations is fed text straight from
 * strings, with a file name used only in its messages, and split_batches must give contiguous
 * batches of near-equal size that cover every station.
 */
#include "study/stations.h"

#include <gtest/gtest.h>

namespace varod::study {
namespace {

TEST(Stations, ColumnsInAnyOrderWithOptionalVs30) {
  // The heading has spaces, capitals and columns out of order, and a comment and a blank line come
  // before the data. The second station leaves vs30 empty and the third has no vs30 field; both
  // must end with no vs30.
  const auto s = read_stations(
      "# sites of the study\n"
      "X, Name ,z,y,VS30\n"
      "\n"
      "100.5,S1,0,-20,450\n"
      "1e3,S2,12.5,7,\n"
      "-3,S3,0,0\n",
      "st.csv");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].name, "S1");
  EXPECT_EQ(s[0].x, 100.5);
  EXPECT_EQ(s[0].y, -20);
  EXPECT_EQ(s[0].z, 0);
  EXPECT_EQ(*s[0].vs30, 450);
  EXPECT_EQ(s[1].x, 1000);
  EXPECT_EQ(s[1].z, 12.5);
  EXPECT_FALSE(s[1].vs30);
  EXPECT_FALSE(s[2].vs30);
}

TEST(Stations, ErrorsNameTheFileAndLine) {
  const struct {
    std::string text, message;
  } cases[] = {
      {"name,x,y\nA,1,2\n",
       "st.csv:1: the heading must name the columns name, x, y, z (and vs30); 'z' is missing"},
      {"name,x,y,z\nA,1,2,3\nA,4,5,6\n", "st.csv:3: station \"A\" is listed twice"},
      {"name,x,y,z\nA/1,1,2,3\n",
       "st.csv:2: station name \"A/1\" must be letters, digits, '-', '_' or '.'"},
      {"name,x,y,z\nA,1,two,3\n", "st.csv:2: column y: \"two\" is not a number"},
      {"name,x,y,z\nA,1,2\n", "st.csv:2: column z: \"\" is not a number"},
      {"name,x,y,z,vs30\nA,1,2,3,-5\n", "st.csv:2: column vs30: \"-5\" is not a velocity > 0"},
      {"name,x,y,z\n", "st.csv: no stations"},
      {"# only a comment\n", "st.csv: no heading line"},
  };
  for (const auto& c : cases) {
    try {
      read_stations(c.text, "st.csv");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const station_error& e) {
      // Only the start of each message is compared, so text the reader adds after it does not fail
      // the test.
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
    }
  }
}

TEST(Stations, BatchesOfAtMostTheLimitAsEvenAsPossible) {
  const struct {
    std::size_t count;
    int max;
    std::vector<std::size_t> sizes;
  } cases[] = {{1, 51, {1}},
               {51, 51, {51}},
               {52, 51, {26, 26}},
               {120, 51, {40, 40, 40}},
               {103, 51, {35, 34, 34}},
               {5, 2, {2, 2, 1}}};
  for (const auto& c : cases) {
    const auto b = split_batches(c.count, c.max);
    ASSERT_EQ(b.size(), c.sizes.size()) << c.count;
    std::size_t next = 0;
    for (std::size_t k = 0; k < b.size(); ++k) {
      // Each batch must start where the last one ended, and the last end must equal the count, so
      // no station is skipped or repeated.
      EXPECT_EQ(b[k].first, next);
      EXPECT_EQ(b[k].end - b[k].first, c.sizes[k]) << c.count << " batch " << k;
      next = b[k].end;
    }
    EXPECT_EQ(next, c.count);
  }
}

}  // namespace
}  // namespace varod::study
