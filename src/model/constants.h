#pragma once

#include <numbers>

namespace varod {

// pi to the precision of a double. The transform of the moment rates uses its
// own ten-digit value (pi_10_digits in source/fft.h), part of its definition.
inline constexpr double pi = std::numbers::pi;

}  // namespace varod
