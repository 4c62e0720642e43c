/*
 * Checks MiniSEED output by writing a volume, reading it back with libmseed and comparing codes,
 * start time, rate and every sample; also checks band codes and start-time parsing on fixed cases.
 */
#include "kvelplot/miniseed.h"

#include <gtest/gtest.h>
#include <libmseed.h>

#include <cmath>
#include <fstream>

#include "support/files.h"

namespace varod::kvelplot {
namespace {

// What libmseed reads back from a volume: the same codes, start time, rate
// and the same 64-bit samples, over several records.
TEST(MiniSeed, AVolumeReadsBackThroughLibmseed) {
  const support::scratch_dir dir;
  std::array<std::vector<double>, 3> une;
  for (int c = 0; c < 3; ++c)
    for (int m = 0; m < 3000; ++m) une[c].push_back(std::sin(0.01 * m * (c + 1)) * 1e-3 * (c + 1));
  const std::int64_t start = parse_start_time("2021-06-01T12:30:15.25");
  seed_codes codes;
  const std::string volume = miniseed_volume(codes, "P07", start, 0.01, une);
  // mst_pack emits whole records, so the volume length is a multiple of the record size.
  EXPECT_EQ(volume.size() % 4096, 0u);
  const auto file = dir.path() / "point-07.mseed";
  std::ofstream(file, std::ios::binary) << volume;

  MSTraceGroup* group = nullptr;
  ASSERT_EQ(ms_readtraces(&group, const_cast<char*>(file.c_str()), 0, -1.0, -1.0, 0, 1, 1, 0),
            MS_NOERROR);
  ASSERT_EQ(group->numtraces, 3);
  const char orientation[] = {'Z', 'N', 'E'};
  int c = 0;
  for (MSTrace* t = group->traces; t != nullptr; t = t->next, ++c) {
    EXPECT_STREQ(t->network, "XX");
    EXPECT_STREQ(t->station, "P07");
    EXPECT_STREQ(t->location, "00");
    // Default codes with dt 0.01: rate 100 gives band 'H', then 'N', then the orientation in the
    // order the volume was written.
    EXPECT_EQ(std::string(t->channel), std::string("HN") + orientation[c]);
    EXPECT_EQ(t->starttime, start);
    EXPECT_DOUBLE_EQ(t->samprate, 100.0);
    ASSERT_EQ(t->numsamples, 3000);
    ASSERT_EQ(t->sampletype, 'd');
    const auto* samples = static_cast<const double*>(t->datasamples);
    for (int m = 0; m < 3000; ++m) ASSERT_EQ(samples[m], une[c][m]) << m;
  }
  mst_freegroup(&group);
}

TEST(MiniSeed, CodesAndTimes) {
  EXPECT_EQ(band_code(100.0), 'H');
  EXPECT_EQ(band_code(50.0), 'B');
  EXPECT_EQ(band_code(200.0), 'H');
  EXPECT_EQ(band_code(500.0), 'C');
  EXPECT_EQ(band_code(5.0), 'M');
  EXPECT_EQ(parse_start_time("1970-01-01T00:00:00"), 0);
  // One day after the epoch: 86400 s times a million microseconds.
  EXPECT_EQ(parse_start_time("1970-01-02"), 86400LL * 1000000);
  // These fail at different steps: no digits at all, a space in place of 'T', and month 13, which
  // only libmseed rejects.
  for (const char* bad : {"yesterday", "1970-01-01 00:00:00", "2020-13-01T00:00:00", ""})
    EXPECT_THROW(parse_start_time(bad), usage_error) << bad;
}

}  // namespace
}  // namespace varod::kvelplot
