#include "green/response_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <optional>
#include <vector>

#include "complex_div/complex_div.h"
#include "model/constants.h"

namespace varod {
namespace {

// The step-by-step response() is the independent computation here: the batch
// reorders its sums and contracts the tensors algebraically, so the two agree
// to rounding relative to the largest component. Close to the source the
// near-field terms of P and S (up to 1/(k r)^3, k r the S wave number times
// the distance) cancel to leave a far smaller sum, and both paths lose that
// factor in accuracy.
constexpr double kRounding = 1e-13;

double near_field_cancellation(double f, const point3& src, const point3& obs) {
  const double r = std::hypot(src.x - obs.x, src.y - obs.y, src.z - obs.z);
  const double kr = 2 * pi * f * r / 3460;
  return kr < 1 ? 1 / (kr * kr * kr) : 1;
}
constexpr double kDeg = pi / 180;

strc_record medium(bool q) {
  strc_record s;
  s.rho = 2.7;
  s.vp = 6000;
  s.vs = 3460;
  if (q) {
    s.qp = 150;
    s.fp = 0.6;
    s.qs = 100;
    s.fs = 0.7;
  }
  return s;
}

struct source {
  point3 at;
  double rake;  // degrees
};

// Sources around an observation point at the origin, one straight below it.
std::vector<source> sources() {
  std::vector<source> s;
  for (int k = 0; k < 11; ++k) {
    const double a = 0.7 * k;
    s.push_back(
        {{4000 * std::cos(a) * (1 + 0.3 * k), 3000 * std::sin(a) * (2 - 0.1 * k), 2000 + 900.0 * k},
         -170 + 31.0 * k});
  }
  s.push_back({{0, 0, 7000}, 90});     // straight below the point
  s.push_back({{150, -80, 300}, 45});  // close: near field dominates
  return s;
}

struct batch_result {
  std::vector<cplx> x, y, z;
};

// response_batch for the sources at obs, with weight 1/(4 pi sm): the response itself.
batch_result run_batch(const strc_record& strc, const std::vector<source>& src, const point3& obs,
                       int igreen, double f, double ftr1, double ftr2, double strike = 30 * kDeg,
                       double dip = 60 * kDeg, std::optional<simd_level> level = std::nullopt) {
  const int n = static_cast<int>(src.size());
  const medium_terms m = medium_at(strc, 2 * pi * f, ftr1, ftr2);
  std::vector<double> geo(static_cast<std::size_t>(geometry_columns::count) * n);
  for (int k = 0; k < n; ++k) {
    geometry_columns::store(
        geo.data(), n, k,
        pair_geometry_of(strike, dip, src[k].rake * kDeg, src[k].at, obs, igreen));
  }
  const cplx w = cdiv(1.0, 4.0 * pi * m.sm);
  std::vector<double> wre(n, w.real()), wim(n, w.imag()), out(6 * static_cast<std::size_t>(n));
  const_component_columns wc;
  component_columns oc;
  for (int c = 0; c < 3; ++c) {
    wc.re[c] = wre.data();
    wc.im[c] = wim.data();
    oc.re[c] = out.data() + 2 * c * n;
    oc.im[c] = out.data() + (2 * c + 1) * n;
  }
  if (level) {
    response_batch_at(*level, m, igreen, geometry_columns::at(geo.data(), n), wc, oc, n);
  } else {
    response_batch(m, igreen, geometry_columns::at(geo.data(), n), wc, oc, n);
  }
  batch_result r;
  for (int k = 0; k < n; ++k) {
    r.x.emplace_back(oc.re[0][k], oc.im[0][k]);
    r.y.emplace_back(oc.re[1][k], oc.im[1][k]);
    r.z.emplace_back(oc.re[2][k], oc.im[2][k]);
  }
  return r;
}

struct band_case {
  double f;  // Hz, with ftr1 = 1 and ftr2 = 3
  const char* band;
};

// Every instruction set the processor has gives the bits of the plain SSE2
// body, in every band, for every choice of waves, with and without Q, near
// and far (where the phases need the library's sine).
TEST(response_batch, every_instruction_set_gives_the_same_bits) {
  const point3 obs{0, 0, 0};
  std::vector<source> src = sources();
  src.push_back({{9.0e5, -4.0e5, 20000}, 10});
  src.push_back({{-3.0e6, 2.5e6, 9000}, -100});
  int levels = 0;
  for (simd_level level : {simd_level::avx2, simd_level::avx512}) {
    if (!simd_available(level)) continue;
    ++levels;
    for (bool q : {false, true}) {
      for (int igreen = 0; igreen <= 3; ++igreen) {
        for (double f : {0.05, 0.6, 1.0, 2.2, 3.0, 37.0}) {
          const auto at = [&](simd_level l) {
            return run_batch(medium(q), src, obs, igreen, f, 1.0, 3.0, 30 * kDeg, 60 * kDeg, l);
          };
          const batch_result plain = at(simd_level::sse2), wide = at(level);
          for (std::size_t k = 0; k < src.size(); ++k) {
            for (auto [a, b] : {std::pair{plain.x[k], wide.x[k]}, std::pair{plain.y[k], wide.y[k]},
                                std::pair{plain.z[k], wide.z[k]}}) {
              ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                  << simd_level_name(level) << " q " << q << " igreen " << igreen << " f " << f
                  << " source " << k << ": " << a << " vs " << b;
            }
          }
        }
      }
    }
  }
  if (levels == 0) GTEST_SKIP() << "the processor has neither AVX2 nor AVX-512";
}

TEST(response_batch, agrees_with_the_step_by_step_response) {
  const point3 obs{0, 0, 0};
  const std::vector<source> src = sources();
  const band_case bands[] = {{0.05, "true pattern, low"},  {0.6, "true pattern"},
                             {1.0, "blend at ftr1"},       {2.2, "blend"},
                             {3.0, "homogeneous at ftr2"}, {37.0, "homogeneous, high"}};
  for (bool q : {false, true}) {
    const strc_record strc = medium(q);
    for (int igreen = 0; igreen <= 3; ++igreen) {
      for (const band_case& b : bands) {
        const batch_result r = run_batch(strc, src, obs, igreen, b.f, 1.0, 3.0);
        for (std::size_t k = 0; k < src.size(); ++k) {
          const green_response e = response(strc, 30 * kDeg, 60 * kDeg, src[k].rake * kDeg,
                                            src[k].at, obs, igreen, 1.0, 3.0, 2 * pi * b.f);
          const double scale = std::max({std::abs(e.gx), std::abs(e.gy), std::abs(e.gz)}) *
                               near_field_cancellation(b.f, src[k].at, obs);
          ASSERT_GT(scale, 0);
          const cplx got[3] = {r.x[k], r.y[k], r.z[k]};
          const cplx want[3] = {e.gx, e.gy, e.gz};
          for (int c = 0; c < 3; ++c) {
            EXPECT_LE(std::abs(got[c] - want[c]), kRounding * scale)
                << "Q " << q << ", igreen " << igreen << ", " << b.band << ", source " << k
                << ", component " << c << ": " << got[c] << " vs " << want[c];
          }
        }
      }
    }
  }
}

TEST(response_batch, every_lane_gives_the_same_bits_as_a_batch_of_one) {
  // The sum over sub-faults must not depend on where a sub-fault falls in
  // the vector loop (main part or remainder).
  const std::vector<source> src = sources();
  for (int igreen = 0; igreen <= 3; ++igreen) {
    for (double f : {0.4, 2.0, 11.0}) {
      const batch_result all = run_batch(medium(true), src, {500, -300, 0}, igreen, f, 1.0, 3.0);
      for (std::size_t k = 0; k < src.size(); ++k) {
        const batch_result one =
            run_batch(medium(true), {src[k]}, {500, -300, 0}, igreen, f, 1.0, 3.0);
        EXPECT_EQ(std::memcmp(&one.x[0], &all.x[k], sizeof(cplx)), 0);
        EXPECT_EQ(std::memcmp(&one.y[0], &all.y[k], sizeof(cplx)), 0);
        EXPECT_EQ(std::memcmp(&one.z[0], &all.z[k], sizeof(cplx)), 0);
      }
    }
  }
}

TEST(response_batch, phases_beyond_the_fast_sine_take_the_library) {
  // 2e9 m at 20 Hz: a phase of about 7e7 rad, beyond fast::sincos_limit.
  const std::vector<source> src = {{{2e9, 1e3, 5e3}, 30}, {{3000, 2000, 5000}, 60}};
  const point3 obs{0, 0, 0};
  const batch_result r = run_batch(medium(false), src, obs, 0, 20.0, 1.0, 3.0);
  for (std::size_t k = 0; k < src.size(); ++k) {
    const green_response e = response(medium(false), 30 * kDeg, 60 * kDeg, src[k].rake * kDeg,
                                      src[k].at, obs, 0, 1.0, 3.0, 2 * pi * 20.0);
    const double scale = std::max({std::abs(e.gx), std::abs(e.gy), std::abs(e.gz)});
    EXPECT_LE(std::abs(r.x[k] - e.gx), kRounding * scale);
    EXPECT_LE(std::abs(r.y[k] - e.gy), kRounding * scale);
    EXPECT_LE(std::abs(r.z[k] - e.gz), kRounding * scale);
  }
}

TEST(response_batch, a_choice_outside_zero_to_three_gives_zero) {
  const batch_result r = run_batch(medium(true), sources(), {0, 0, 0}, 5, 2.0, 1.0, 3.0);
  for (std::size_t k = 0; k < r.x.size(); ++k) {
    EXPECT_EQ(r.x[k], cplx(0));
    EXPECT_EQ(r.y[k], cplx(0));
    EXPECT_EQ(r.z[k], cplx(0));
  }
}

TEST(response_batch, medium_bands_and_edges) {
  const strc_record s = medium(true);
  EXPECT_EQ(medium_at(s, 2 * pi * 0.999, 1, 3).band, radiation_band::true_pattern);
  const medium_terms at1 = medium_at(s, 2 * pi * 1.0, 1, 3);
  EXPECT_EQ(at1.band, radiation_band::blend);
  EXPECT_EQ(at1.dfreq, 0.0);
  EXPECT_EQ(medium_at(s, 2 * pi * 3.0, 1, 3).band, radiation_band::homogeneous);
  // No blend band when ftr2 <= ftr1, and no division by ftr2 - ftr1.
  EXPECT_EQ(medium_at(s, 2 * pi * 2.0, 2, 2).band, radiation_band::homogeneous);
  EXPECT_EQ(medium_at(s, 2 * pi * 1.0, 2, 1).band, radiation_band::true_pattern);
}

}  // namespace
}  // namespace varod
