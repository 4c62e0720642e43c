/*
 * Computes RotD50 and RotD100 of two horizontal components. Each component drives
 * oscillator_displacement with one period of free vibration, and the two responses form a
 * trajectory that is projected on 180 directions, 1 degree apart. direction_peaks finds the
 * largest |projection| per direction, using block bounding boxes to skip samples.
 * rotd_of_responses refines each peak with refined_peak and scales by w^2. median_and_largest
 * sorts the 180 values and returns the mean of the middle two and the largest. rotd_of_series does
 * the same on raw series, without refinement or scaling.
 */
#include "motion/rotd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace varod::motion {

namespace {

// Directions 0 to 179 degrees suffice, because theta and theta + 180 give the same |projection|.
constexpr int angles = 180;

struct direction {
  double c, s;
};

std::array<direction, angles> directions() {
  std::array<direction, angles> d{};
  for (int deg = 0; deg < angles; ++deg) {
    const double th = deg * std::numbers::pi / 180.0;
    d[static_cast<std::size_t>(deg)] = {std::cos(th), std::sin(th)};
  }
  return d;
}

}  // namespace

rotd_result rotd(std::span<const double> a1, std::span<const double> a2, double dt, double period,
                 double damping) {
  if (a1.size() != a2.size()) throw std::invalid_argument("rotd: components differ in length");
  const std::size_t tail = free_vibration_samples(dt, period);
  const auto u1 = oscillator_displacement(a1, dt, period, damping, tail);
  const auto u2 = oscillator_displacement(a2, dt, period, damping, tail);
  return rotd_of_responses(u1, u2, period);
}

namespace {

// The largest projection |c u1 + s u2| of the trajectory (u1, u2) on each
// direction, and the sample where it lies (the first of equals).
struct direction_peak {
  double value = 0.0;
  std::size_t at = 0;
};

std::array<direction_peak, angles> direction_peaks(std::span<const double> u1,
                                                   std::span<const double> u2) {
  const std::size_t n = u1.size();
  // The static table of cosines and sines is built once and reused on every call.
  static const std::array<direction, angles> dirs = directions();
  std::array<direction_peak, angles> peaks{};
  if (n == 0) return peaks;

  // The samples go in blocks; the projection of a block's bounding box
  // bounds those of its samples, so only the blocks whose bound exceeds the
  // best value so far need their samples searched.
  constexpr std::size_t block = 32;
  // Ceiling division. Example: n = 100 gives 4 blocks, and the last one holds 4 samples.
  const std::size_t blocks = (n + block - 1) / block;
  struct box {
    double x0, x1, y0, y1;
  };
  // The HUGE_VAL starting bounds let the first sample of each block set both ends of its box.
  std::vector<box> boxes(blocks, box{HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL});
  for (std::size_t m = 0; m < n; ++m) {
    box& b = boxes[m / block];
    b.x0 = std::min(b.x0, u1[m]);
    b.x1 = std::max(b.x1, u1[m]);
    b.y0 = std::min(b.y0, u2[m]);
    b.y1 = std::max(b.y1, u2[m]);
  }
  std::vector<double> bound(blocks);
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    const direction& d = dirs[i];
    std::size_t widest = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
      const box& x = boxes[b];
      const double px0 = d.c * x.x0, px1 = d.c * x.x1, py0 = d.s * x.y0, py1 = d.s * x.y1;
      // A linear function reaches its extremes at the corners of a box, so the largest |value| at
      // the four corners bounds every sample in the block.
      bound[b] = std::max(
          {std::fabs(px0 + py0), std::fabs(px0 + py1), std::fabs(px1 + py0), std::fabs(px1 + py1)});
      // The block with the largest bound is searched first, so its peak can skip as many other
      // blocks as possible.
      if (bound[b] > bound[widest]) widest = b;
    }
    // Starting at -1 makes the first sample searched always count, even when every projection is
    // zero.
    double peak = -1.0;
    std::size_t at = 0;
    auto search = [&](std::size_t b) {
      for (std::size_t m = b * block; m < std::min(n, (b + 1) * block); ++m) {
        const double v = std::fabs(d.c * u1[m] + d.s * u2[m]);
        if (v > peak) {
          peak = v;
          at = m;
        }
      }
    };
    search(widest);
    for (std::size_t b = 0; b < blocks; ++b)
      if (b != widest && bound[b] > peak) search(b);
    peaks[i] = {peak, at};
  }
  return peaks;
}

// RotD50 (the mean of the two middle values) and RotD100 of 180 values.
rotd_result median_and_largest(std::array<double, angles> values) {
  std::sort(values.begin(), values.end());
  // After sorting, indices 89 and 90 are the two middle values of 180.
  return {0.5 * (values[89] + values[90]), values.back()};
}

}  // namespace

rotd_result rotd_of_responses(std::span<const double> u1, std::span<const double> u2,
                              double period) {
  if (u1.size() != u2.size()) throw std::invalid_argument("rotd: responses differ in length");
  const std::size_t n = u1.size();
  static const std::array<direction, angles> dirs = directions();
  const std::array<direction_peak, angles> found = direction_peaks(u1, u2);
  std::array<double, angles> peaks{};
  for (std::size_t i = 0; i < dirs.size(); ++i) {
    const direction& d = dirs[i];
    const std::size_t at = found[i].at;
    // The window around the peak is clipped to the record, so at either end refined_peak gets
    // fewer than three samples and returns the sampled value.
    const std::size_t from = at == 0 ? 0 : at - 1;
    const std::size_t to = std::min(n, at + 2);
    std::array<double, 3> near{};
    // The signed projection is recomputed because refined_peak needs the signs for its curvature
    // test.
    for (std::size_t m = from; m < to; ++m) near[m - from] = d.c * u1[m] + d.s * u2[m];
    peaks[i] = refined_peak(std::span<const double>(near.data(), to - from));
  }
  const double w = 2.0 * std::numbers::pi / period;
  const rotd_result r = median_and_largest(peaks);
  // Scaling by the positive w^2 after the sort gives the same result as scaling each peak before
  // it.
  return {w * w * r.rotd50, w * w * r.rotd100};
}

rotd_result rotd_of_series(std::span<const double> x, std::span<const double> y) {
  if (x.size() != y.size()) throw std::invalid_argument("rotd: components differ in length");
  const std::array<direction_peak, angles> found = direction_peaks(x, y);
  std::array<double, angles> peaks{};
  // These are raw sampled peaks, with no refinement between samples and no w^2, so the result is
  // in the units of x and y.
  for (std::size_t i = 0; i < angles; ++i) peaks[i] = found[i].value;
  return median_and_largest(peaks);
}

rotd_result rotd(const oscillator_load& l1, const oscillator_load& l2, double period,
                 double damping) {
  // Both loads are run with l1.dt.
  return rotd(l1.ag, l2.ag, l1.dt, period, damping);
}

}  // namespace varod::motion
