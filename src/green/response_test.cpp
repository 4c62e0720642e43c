#include "green/response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "model/constants.h"

namespace varod {
namespace {

// The expected values here come from the textbook forms of the full-space
// field, written independently of the program's radial functions: the
// single-force (Stokes) solution differentiated numerically with respect to
// the source position, and the leading far-field terms of a point source.

using vec = std::array<double, 3>;
using cvec = std::array<cplx, 3>;
const cplx ci(0, 1);
constexpr double kDeg = pi / 180;
constexpr double kNumericalDerivative = 1e-7;  // 4th-order differences, rel. step 1e-2
constexpr double kRoundoff = 1e-11;            // same formula, other order of operations
constexpr double kNever = 1e30;                // a transient corner never reached

strc_record medium(double qp = 0, double fp = 0, double qs = 0, double fs = 0) {
  strc_record s;
  s.rho = 2.7;
  s.vp = 6000;
  s.qp = qp;
  s.fp = fp;
  s.vs = 3500;
  s.qs = qs;
  s.fs = fs;
  return s;
}

// Complex velocity of a wave with quality factor q (0: no attenuation).
cplx complex_velocity(double v, double q) { return q == 0 ? cplx(v) : v * (1.0 - ci / (2 * q)); }

double q_at(double q0, double n, double f) { return std::max(q0 * std::pow(f, n), q0); }

struct geometry {
  double strike, dip, rake;  // degrees
  point3 src, obs;
};

// Moment tensor e n^T + n e^T of a unit double couple, built from the fault's
// strike vector s and down-dip vector d (z down): the hanging wall's normal
// is d x s, and positive rake moves the hanging wall up-dip.
std::array<vec, 3> moment_tensor(const geometry& g) {
  const double phi = g.strike * kDeg, delta = g.dip * kDeg, lambda = g.rake * kDeg;
  const vec s = {std::cos(phi), std::sin(phi), 0};
  const vec d = {-std::sin(phi) * std::cos(delta), std::cos(phi) * std::cos(delta),
                 std::sin(delta)};
  const vec n = {d[1] * s[2] - d[2] * s[1], d[2] * s[0] - d[0] * s[2], d[0] * s[1] - d[1] * s[0]};
  vec e;
  for (int k = 0; k < 3; ++k) e[k] = std::cos(lambda) * s[k] - std::sin(lambda) * d[k];
  std::array<vec, 3> m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = e[i] * n[j] + n[i] * e[j];
  return m;
}

// Displacement spectrum, component n, at x from a unit force along axis i at
// xi (Aki and Richards eq. 4.23 under exp(+i om t) delays), complex
// velocities a and b for attenuation.
cplx stokes(int n, int i, const vec& x, const vec& xi, cplx a, cplx b, double rho, double om) {
  vec gam;
  double r2 = 0;
  for (int k = 0; k < 3; ++k) {
    gam[k] = x[k] - xi[k];
    r2 += gam[k] * gam[k];
  }
  const double r = std::sqrt(r2);
  for (double& c : gam) c /= r;
  const double dni = n == i ? 1 : 0;
  // integral of tau exp(i om tau) from r/a to r/b
  auto prim = [om](cplx tau) {
    return std::exp(ci * om * tau) * (tau / (ci * om) + 1 / (om * om));
  };
  const cplx near = (3 * gam[n] * gam[i] - dni) / (r * r * r) * (prim(r / b) - prim(r / a));
  const cplx farp = gam[n] * gam[i] * std::exp(ci * om * r / a) / (a * a * r);
  const cplx fars = -(gam[n] * gam[i] - dni) * std::exp(ci * om * r / b) / (b * b * r);
  return (near + farp + fars) / (4 * pi * rho);
}

// Double-couple response sum_ij m_ij dG_ni/dxi_j by 4th-order central
// differences in the source position.
cvec stokes_double_couple(const geometry& g, const strc_record& s, double om) {
  const double f = om / (2 * pi);
  const cplx a = complex_velocity(s.vp, s.qp == 0 ? 0 : q_at(s.qp, s.fp, f));
  const cplx b = complex_velocity(s.vs, s.qs == 0 ? 0 : q_at(s.qs, s.fs, f));
  const vec x = {g.obs.x, g.obs.y, g.obs.z};
  const vec xi0 = {g.src.x, g.src.y, g.src.z};
  const double r = std::hypot(x[0] - xi0[0], x[1] - xi0[1], x[2] - xi0[2]);
  const double h = 1e-2 * std::min(r, s.vs / om);
  const auto m = moment_tensor(g);
  cvec u{};
  for (int n = 0; n < 3; ++n)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        auto at = [&](double step) {
          vec xi = xi0;
          xi[j] += step;
          return stokes(n, i, x, xi, a, b, s.rho, om);
        };
        const cplx d = (-at(2 * h) + 8.0 * at(h) - 8.0 * at(-h) + at(-2 * h)) / (12 * h);
        u[n] += m[i][j] * d;
      }
  return u;
}

// Leading (1/r) far-field P and S terms of the same source (A&R eq. 4.29).
cvec far_field(const geometry& g, const strc_record& s, double om, bool p, bool sw) {
  const vec gam0 = {g.obs.x - g.src.x, g.obs.y - g.src.y, g.obs.z - g.src.z};
  const double r = std::hypot(gam0[0], gam0[1], gam0[2]);
  vec gam;
  for (int k = 0; k < 3; ++k) gam[k] = gam0[k] / r;
  const auto m = moment_tensor(g);
  vec mg{};
  double gmg = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) mg[i] += m[i][j] * gam[j];
    gmg += gam[i] * mg[i];
  }
  const double f = om / (2 * pi);
  const cplx a = complex_velocity(s.vp, s.qp == 0 ? 0 : q_at(s.qp, s.fp, f));
  const cplx b = complex_velocity(s.vs, s.qs == 0 ? 0 : q_at(s.qs, s.fs, f));
  const cplx kp = -(ci * om / a) * std::exp(ci * om * r / a) / (4 * pi * s.rho * a * a * r);
  const cplx ks = -(ci * om / b) * std::exp(ci * om * r / b) / (4 * pi * s.rho * b * b * r);
  cvec u{};
  for (int n = 0; n < 3; ++n) {
    if (p) u[n] += kp * gam[n] * gmg;
    if (sw) u[n] += ks * (mg[n] - gam[n] * gmg);
  }
  return u;
}

green_response eval(const strc_record& s, const geometry& g, int igreen, double ftr1, double ftr2,
                    double om) {
  return response(s, g.strike * kDeg, g.dip * kDeg, g.rake * kDeg, g.src, g.obs, igreen, ftr1, ftr2,
                  om);
}

void expect_close(const green_response& got, const cvec& want, double rel, const char* what) {
  double scale = 0;
  for (const cplx& w : want) scale = std::max(scale, std::abs(w));
  ASSERT_GT(scale, 0);
  EXPECT_LE(std::abs(got.gx - want[0]), rel * scale) << what << " x " << got.gx << " " << want[0];
  EXPECT_LE(std::abs(got.gy - want[1]), rel * scale) << what << " y " << got.gy << " " << want[1];
  EXPECT_LE(std::abs(got.gz - want[2]), rel * scale) << what << " z " << got.gz << " " << want[2];
}

const geometry kGeometries[] = {
    {40, 60, 70, {1087.4, 259.8, 7134.0}, {9000, 0, 0}},   // a thrust seen from afar
    {0, 90, 0, {0, 0, 5000}, {3000, 4000, 0}},             // vertical strike-slip
    {123, 15, -90, {500, -433, 4750}, {800, -200, 4400}},  // normal fault, point 500 m away
    {250, 45, 160, {0, 0, 8000}, {-20000, 15000, 100}},    // 25 km away
};

// ---------------------------------------------------------------------------

TEST(response, complete_function_is_the_differentiated_stokes_solution) {
  const strc_record media[] = {medium(), medium(80, 0.6, 40, 0.8)};
  const double freqs[] = {0.02, 0.3, 2.5};
  for (const strc_record& s : media)
    for (const geometry& g : kGeometries)
      for (double f : freqs) {
        const double om = 2 * pi * f;
        const green_response got = eval(s, g, 0, kNever, kNever, om);
        SCOPED_TRACE(testing::Message() << "qp " << s.qp << " strike " << g.strike << " f " << f);
        expect_close(got, stokes_double_couple(g, s, om), kNumericalDerivative, "complete");
        EXPECT_LE(std::abs(got.sm - s.rho * std::pow(complex_velocity(
                                                         s.vs, s.qs == 0 ? 0 : q_at(s.qs, s.fs, f)),
                                                     2)),
                  1e-14 * std::abs(got.sm));
      }
}

TEST(response, far_field_choices_keep_the_leading_terms) {
  const strc_record s = medium(80, 0.6, 40, 0.8);
  const struct {
    int igreen;
    bool p, s;
  } choices[] = {{1, true, true}, {2, false, true}, {3, true, false}};
  for (const geometry& g : kGeometries)
    for (const auto& c : choices)
      for (double f : {0.05, 1.0, 12.0}) {
        const double om = 2 * pi * f;
        SCOPED_TRACE(testing::Message()
                     << "igreen " << c.igreen << " strike " << g.strike << " f " << f);
        expect_close(eval(s, g, c.igreen, kNever, kNever, om), far_field(g, s, om, c.p, c.s),
                     kRoundoff, "far field");
      }
}

TEST(response, far_p_falls_off_as_one_over_r_and_near_field_faster) {
  const strc_record s = medium();  // no attenuation: only geometrical spreading
  const double om = 2 * pi * 1.0;
  auto along_ray = [](double r) {
    // unit direction (2, -3, -6)/7 from a source at depth 9 km
    return geometry{30, 50, 20, {0, 0, 9000}, {2 * r / 7, -3 * r / 7, 9000 - 6 * r / 7}};
  };
  auto norm = [](const green_response& g) {
    return std::sqrt(std::norm(g.gx) + std::norm(g.gy) + std::norm(g.gz));
  };
  auto near = [&](double r) {  // everything the complete function adds to the far field
    const geometry g = along_ray(r);
    const green_response all = eval(s, g, 0, kNever, kNever, om);
    const green_response far = eval(s, g, 1, kNever, kNever, om);
    return std::sqrt(std::norm(all.gx - far.gx) + std::norm(all.gy - far.gy) +
                     std::norm(all.gz - far.gz));
  };
  const double r0 = 1000;
  const double p0 = norm(eval(s, along_ray(r0), 3, kNever, kNever, om)) * r0;
  for (double k : {2.0, 10.0, 100.0}) {
    const double pk = norm(eval(s, along_ray(k * r0), 3, kNever, kNever, om)) * k * r0;
    EXPECT_NEAR(pk, p0, 1e-12 * p0) << k;
    // near and intermediate terms fall at least as 1/r^2: r |near| shrinks
    // by about k whatever the P-S interference does
    EXPECT_LT(near(k * r0) * k * r0, 3 / k * near(r0) * r0) << k;
  }
}

TEST(response, homogeneous_terms) {
  const strc_record s = medium(80, 0.6, 40, 0.8);
  const double f = 5, om = 2 * pi * f;
  for (const geometry& g : kGeometries)
    for (int igreen = 0; igreen <= 3; ++igreen) {
      SCOPED_TRACE(testing::Message() << "igreen " << igreen << " strike " << g.strike);
      const green_response h = eval(s, g, igreen, 0, 0, om);
      EXPECT_EQ(h.gx, h.gy);
      // no trace of the fault plane or the slip
      geometry other = g;
      other.strike += 77;
      other.dip = 33;
      other.rake = -125;
      const green_response ho = eval(s, other, igreen, 0, 0, om);
      EXPECT_EQ(h.gx, ho.gx);
      EXPECT_EQ(h.gz, ho.gz);
    }
  for (const geometry& g : kGeometries) {
    const vec gam0 = {g.obs.x - g.src.x, g.obs.y - g.src.y, g.obs.z - g.src.z};
    const double r = std::hypot(gam0[0], gam0[1], gam0[2]);
    const double gh = std::hypot(gam0[0], gam0[1]) / r, gz = gam0[2] / r;
    const cplx a = complex_velocity(s.vp, q_at(s.qp, s.fp, f));
    const cplx b = complex_velocity(s.vs, q_at(s.qs, s.fs, f));
    // S only: the far-field S wave in its direction of largest radiation,
    // weighted by fsh and split on x and y; nothing vertical at all.
    const green_response hs = eval(s, g, 2, 0, 0, om);
    const cplx smax = (ci * om / b) * std::exp(ci * om * r / b) / (4 * pi * s.rho * b * b * r);
    const cplx sx = fsh / std::sqrt(2.0) * smax;
    EXPECT_LE(std::abs(hs.gx - sx), kRoundoff * std::abs(sx));
    EXPECT_EQ(hs.gz, cplx(0, 0));
    // P only: the far-field P wave of an explosion, weighted by fph; its
    // horizontal part split on x and y.
    const green_response hp = eval(s, g, 3, 0, 0, om);
    const cplx pr = -(ci * om / a) * std::exp(ci * om * r / a) / (4 * pi * s.rho * a * a * r);
    const cplx px = fph / std::sqrt(2.0) * pr * gh, pz = fph * pr * gz;
    EXPECT_LE(std::abs(hp.gx - px), kRoundoff * std::abs(pr));
    EXPECT_LE(std::abs(hp.gz - pz), kRoundoff * std::abs(pr));
  }
  EXPECT_DOUBLE_EQ(fph * fph, 4.0 / 15);
  EXPECT_DOUBLE_EQ(fsh * fsh, 0.4);
}

TEST(response, blend_edges) {
  const strc_record s = medium(80, 0.6, 40, 0.8);
  const geometry g = kGeometries[0];
  const double om = 2 * pi * 1.3;
  const double f = om / (2 * pi);
  for (int igreen = 0; igreen <= 3; ++igreen) {
    SCOPED_TRACE(igreen);
    const green_response truth = eval(s, g, igreen, kNever, kNever, om);
    const green_response homog = eval(s, g, igreen, 0, 0, om);
    ASSERT_NE(truth.gx, homog.gx);
    auto same = [](const green_response& a, const green_response& b) {
      EXPECT_EQ(a.gx, b.gx);
      EXPECT_EQ(a.gy, b.gy);
      EXPECT_EQ(a.gz, b.gz);
    };
    same(eval(s, g, igreen, f, 2 * f, om), truth);      // f = ftr1: weight 0
    same(eval(s, g, igreen, f / 2, f, om), homog);      // f = ftr2: homogeneous
    same(eval(s, g, igreen, f, f, om), homog);          // no band, no 0/0
    same(eval(s, g, igreen, 2 * f, f / 2, om), truth);  // ftr2 < ftr1: below ftr1
    same(eval(s, g, igreen, f / 2, f / 4, om), homog);  // ftr2 < ftr1: from ftr1 on
    // a quarter of the way through the band
    const green_response q = eval(s, g, igreen, f / 2, 2.5 * f, om);
    const cvec want = {0.75 * truth.gx + 0.25 * homog.gx, 0.75 * truth.gy + 0.25 * homog.gy,
                       0.75 * truth.gz + 0.25 * homog.gz};
    expect_close(q, want, kRoundoff, "blend");
  }
}

TEST(response, point_straight_below_the_source_takes_the_x_axis) {
  const strc_record s = medium(80, 0.6, 40, 0.8);
  const double om = 2 * pi * 3;
  geometry below{40, 60, 70, {1000, 2000, 7000}, {1000, 2000, 9000}};
  geometry beside = below;
  beside.obs.x += 1e-5;  // 0.01 mm off the axis towards +x
  for (int igreen = 0; igreen <= 3; ++igreen)
    for (const auto& band : {std::array<double, 2>{0, 0}, {0.5, 6.0}, {kNever, kNever}}) {
      const green_response a = eval(s, below, igreen, band[0], band[1], om);
      const green_response b = eval(s, beside, igreen, band[0], band[1], om);
      for (cplx v : {a.gx, a.gy, a.gz})
        EXPECT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag()));
      const double scale = std::max({std::abs(b.gx), std::abs(b.gy), std::abs(b.gz)});
      EXPECT_LE(std::abs(a.gx - b.gx), 1e-7 * scale) << igreen << " " << band[0];
      EXPECT_LE(std::abs(a.gy - b.gy), 1e-7 * scale) << igreen << " " << band[0];
      EXPECT_LE(std::abs(a.gz - b.gz), 1e-7 * scale) << igreen << " " << band[0];
    }
}

}  // namespace
}  // namespace varod
