#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kvelplot/options.h"

namespace varod::kvelplot {

// The band code of SEED for a sampling rate (samples/s): F from 1000, C from
// 250, H from 80, B from 10, M above 1, L at about 1, V below.
char band_code(double samples_per_second);

// Microseconds since 1970 of a UTC time "YYYY-MM-DDTHH:MM:SS[.ffffff]" (or
// "YYYY-MM-DD"). Throws usage_error for any other text.
std::int64_t parse_start_time(const std::string& text);

// One MiniSEED volume of three channels (Z up, N, E), 64-bit float samples of
// step dt (s) from `start` (microseconds since 1970), in 4096-byte records,
// big-endian: the records, ready to be written. Station, network, location
// and the channels' band and instrument codes from `station` and `codes`.
// Throws output_error when libmseed cannot pack them.
std::string miniseed_volume(const seed_codes& codes, const std::string& station, std::int64_t start,
                            double dt, const std::array<std::vector<double>, 3>& une);

}  // namespace varod::kvelplot
