/*
 * Packs three components of a sampled series into a MiniSEED volume through libmseed, and provides
 * the start-time parser and band-code choice it relies on. miniseed_volume sends libmseed's error
 * printing into a static string and its finished records into the output string. It builds, packs
 * and frees one trace per component, in the order Z, N, E, so the volume holds the three channels
 * one after another.
 */
#include "kvelplot/miniseed.h"

#include <libmseed.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kvelplot/output_files.h"

namespace varod::kvelplot {

namespace {

// libmseed reports through a printing function: its errors are kept for the
// message of the exception instead.
std::string& last_libmseed_error() {
  static std::string text;
  return text;
}

// Trailing newlines and spaces are stripped so the text can end an exception message.
extern "C" void keep_libmseed_error(char* message) {
  last_libmseed_error() = message;
  while (!last_libmseed_error().empty() &&
         (last_libmseed_error().back() == '\n' || last_libmseed_error().back() == ' '))
    last_libmseed_error().pop_back();
}

// Record handler for mst_pack: appends each finished record to the string given as user data.
extern "C" void append_record(char* record, int length, void* volume) {
  static_cast<std::string*>(volume)->append(record, static_cast<std::size_t>(length));
}

// Zero-fills the 11-byte header field and copies at most 10 characters, so the code is always
// terminated; longer codes are cut.
void copy_code(char (&to)[11], const std::string& from) {
  std::memset(to, 0, sizeof to);
  std::memcpy(to, from.data(), std::min(from.size(), sizeof to - 1));
}

}  // namespace

// Thresholds run from the highest down and the first match wins: 100 samples/s gives 'H', 5 gives
// 'M', exactly 1 gives 'L'.
char band_code(double rate) {
  if (rate >= 1000.0) return 'F';
  if (rate >= 250.0) return 'C';
  if (rate >= 80.0) return 'H';
  if (rate >= 10.0) return 'B';
  if (rate > 1.05) return 'M';
  if (rate >= 0.95) return 'L';
  return 'V';
}

std::int64_t parse_start_time(const std::string& text) {
  // YYYY-MM-DD, then THH:MM:SS, then a point and one to six digits.
  auto digits = [&](std::size_t from, std::size_t count) {
    if (from + count > text.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
      if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
    return true;
  };
  auto at = [&](std::size_t i, char c) { return i < text.size() && text[i] == c; };
  bool valid = digits(0, 4) && at(4, '-') && digits(5, 2) && at(7, '-') && digits(8, 2);
  // A date alone passes; anything past ten characters must be the time part, and anything past
  // nineteen a fraction of one to six digits.
  if (valid && text.size() > 10) {
    valid = at(10, 'T') && digits(11, 2) && at(13, ':') && digits(14, 2) && at(16, ':') &&
            digits(17, 2);
    if (valid && text.size() > 19)
      valid = at(19, '.') && text.size() >= 21 && text.size() <= 26 && digits(20, text.size() - 20);
  }
  if (!valid)
    throw usage_error("--start-time: '" + text + "' is not a time YYYY-MM-DDTHH:MM:SS[.ffffff]");
  // A copy because ms_timestr2hptime takes a non-const char pointer.
  std::string copy = text;
  const hptime_t t = ms_timestr2hptime(copy.data());
  // The pattern admits impossible dates such as month 13; libmseed rejects those here.
  if (t == HPTERROR) throw usage_error("--start-time: '" + text + "' is not a valid time");
  return t;
}

std::string miniseed_volume(const seed_codes& codes, const std::string& station, std::int64_t start,
                            double dt, const std::array<std::vector<double>, 3>& une) {
  ms_loginit(nullptr, nullptr, keep_libmseed_error, nullptr);
  const double rate = 1.0 / dt;
  // Default channel is the band code plus 'N'; at dt 0.01 the rate is 100, giving "HN" and then
  // "HNZ", "HNN", "HNE".
  const std::string channel =
      codes.channel.empty() ? std::string(1, band_code(rate)) + "N" : codes.channel;
  const char orientation[3] = {'Z', 'N', 'E'};
  std::string volume;
  for (int c = 0; c < 3; ++c) {
    MSTrace* trace = mst_init(nullptr);
    if (trace == nullptr) throw std::bad_alloc();
    copy_code(trace->network, codes.network);
    copy_code(trace->station, station);
    copy_code(trace->location, codes.location);
    copy_code(trace->channel, channel + orientation[c]);
    trace->dataquality = 'D';
    trace->starttime = start;
    trace->samprate = rate;
    const std::size_t n = une[c].size();
    // libmseed owns the samples (it frees them with the trace).
    auto* samples = static_cast<double*>(std::malloc(std::max<std::size_t>(1, n) * sizeof(double)));
    if (samples == nullptr) {
      mst_free(&trace);
      throw std::bad_alloc();
    }
    std::memcpy(samples, une[c].data(), n * sizeof(double));
    trace->datasamples = samples;
    trace->numsamples = static_cast<int64_t>(n);
    trace->samplecnt = static_cast<int64_t>(n);
    trace->sampletype = 'd';
    int64_t packed = 0;
    // Cleared so a message from an earlier component cannot end up in this component's exception.
    last_libmseed_error().clear();
    const int records =
        mst_pack(trace, append_record, &volume, 4096, DE_FLOAT64, 1, &packed, 1, 0, nullptr);
    mst_free(&trace);
    // Packing fewer samples than were given also counts as failure.
    if (records < 0 || packed != static_cast<int64_t>(n))
      throw output_error("MiniSEED of station " + station + ": libmseed could not pack the " +
                         std::string(1, orientation[c]) + " channel" +
                         (last_libmseed_error().empty() ? "" : ": " + last_libmseed_error()));
  }
  return volume;
}

}  // namespace varod::kvelplot
