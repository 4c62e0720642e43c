#include "green/synthesis.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "green/response.h"
#include "model/constants.h"
#include "support/files.h"

namespace varod {
namespace {
const cplx ci(0, 1);
constexpr double kDeg = pi / 180;
constexpr double kRoundoff = 1e-12;

using support::lines_of;
using support::read_file;

std::filesystem::path testdata(const std::string& name) {
  return support::source_tree() / "tests/reference" / name;
}

// Each test runs in an empty working directory of its own: the parameter log
// is the file fort.10 there.
class synthesis : public testing::Test {
 protected:
  varod::support::scratch_dir dir_;

  // Runs hkqvw; returns true when it stopped on a limit check.
  bool run(model& m, const array3<cplx>& frate, array2<cplx>& gx, array2<cplx>& gy,
           array2<cplx>& gz) {
    std::istringstream keyboard;
    textio::units io(keyboard, console_, error_);
    try {
      hkqvw(m, io, frate, gx, gy, gz);
    } catch (const textio::stop_run&) {
      io.abandon_all();
      return true;
    }
    io.close_all();
    return false;
  }

  std::ostringstream console_, error_;
};

// A small fault seen in the homogeneous S band with attenuation off: sub-faults
// of their own strike, dip and rake (the homogeneous term ignores them), their
// own slip (one of them zero) and delays, and two observation points.
model far_s_model(int nf, int iffun) {
  model m;
  m.strc = {2.7, 6000, 0, 0, 3500, 0, 0};
  m.freq.dom = 2 * pi / 0.64;  // 1.5625 Hz steps
  m.freq.io1 = 1;
  m.freq.nom = 16;
  m.iflt.nf = nf;
  m.iflt.igreen = 2;
  m.iflt.iffun = iffun;
  m.flt.strike = 40 * kDeg;
  m.flt.dip = 60 * kDeg;
  m.flt.sublen = 1500;
  m.flt.subwid = 1200;
  m.flt.tlc = 0.3;
  const double slip[] = {0.5, 1.2, 0.0, 0.8};
  for (int k = 1; k <= nf; ++k) {
    m.flt.disl(k) = slip[(k - 1) % 4];
    m.flt.rake(k) = (20 + 35 * k) * kDeg;
    m.flt.xs(k) = 1000 + 700 * k;
    m.flt.ys(k) = -300 * k;
    m.flt.zs(k) = 8000 - 500 * k;
    m.flt.tdelay(k) = 0.4 + 0.23 * k;
  }
  m.radiation.ftr1 = 0.2;
  m.radiation.ftr2 = 0.5;
  m.obs.nob = 2;
  m.obs.xo(1) = 9000;
  m.obs.yo(1) = 0;
  m.obs.zo(1) = 0;
  m.obs.xo(2) = -2000;
  m.obs.yo(2) = 12000;
  m.obs.zo(2) = 150;
  return m;
}

// Deterministic moment-rate spectra, different per index, sub-fault and set.
array3<cplx> some_frate(int nom, int nf) {
  array3<cplx> frate(nom + 1, nf, 2);
  for (int set = 1; set <= 2; ++set)
    for (int is = 1; is <= nf; ++is)
      for (int k = 1; k <= nom + 1; ++k)
        frate(k, is, set) = std::polar(1.0 + 0.1 * k + 0.7 * is, 0.37 * k * set + is);
  return frate;
}

// ---------------------------------------------------------------------------

TEST_F(synthesis, homogeneous_s_band_is_the_point_source_far_field) {
  // With igreen 2 above ftr2 and no attenuation, every sub-fault adds the
  // far-field S wave of its moment rate, at the rms S radiation sqrt(0.4)
  // split by 1/sqrt(2) on each horizontal component:
  //   -fsh/sqrt(2) * disl L W / snf * F(om) * exp(i om (tau + r/vs)) * P / (4 pi vs r)
  // (rigidity and density cancel), with the F-function spectra of a unit
  // impulse plus a boxcar of length 2 tlc or a one-sided exponential.
  for (int nf : {1, 4})
    for (int iffun : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "nf " << nf << " iffun " << iffun);
      model m = far_s_model(nf, iffun);
      const array3<cplx> frate = some_frate(m.freq.nom, nf);
      array2<cplx> gx(20, 3), gy(20, 3), gz(20, 3);
      ASSERT_FALSE(run(m, frate, gx, gy, gz));
      const double snf = std::sqrt(double(nf));
      const double tlc = m.flt.tlc;
      for (int iob = 1; iob <= m.obs.nob; ++iob)
        for (int io = 1; io <= m.freq.nom; ++io) {
          const double om = io * m.freq.dom;
          const cplx ffun = iffun == 0 ? 1.0 + (snf - 1) * std::sin(om * tlc) / (om * tlc) *
                                                   std::exp(ci * om * tlc)
                                       : 1.0 + (snf - 1) / (1.0 - ci * om * tlc);
          if (nf == 1) {
            EXPECT_EQ(ffun, cplx(1, 0));
          }
          cplx wx = 0, wy = 0;
          for (int is = 1; is <= nf; ++is) {
            const double r = std::hypot(m.flt.xs(is) - m.obs.xo(iob), m.flt.ys(is) - m.obs.yo(iob),
                                        m.flt.zs(is) - m.obs.zo(iob));
            const cplx w = -fsh / std::sqrt(2.0) * m.flt.disl(is) * m.flt.sublen * m.flt.subwid /
                           snf * ffun * std::exp(ci * om * (m.flt.tdelay(is) + r / m.strc.vs)) /
                           (4 * pi * m.strc.vs * r);
            wx += w * frate(io + 1, is, 1);
            wy += w * frate(io + 1, is, 2);
          }
          EXPECT_LE(std::abs(gx(io, iob) - wx), kRoundoff * std::abs(wx)) << iob << " " << io;
          EXPECT_LE(std::abs(gy(io, iob) - wy), kRoundoff * std::abs(wy)) << iob << " " << io;
          EXPECT_EQ(gz(io, iob), cplx(0, 0));
        }
    }
}

TEST_F(synthesis, zero_slip_everywhere_gives_exactly_zero_and_leaves_the_rest) {
  model m = far_s_model(4, 1);
  m.iflt.igreen = 0;
  m.radiation.ftr1 = 5;
  m.radiation.ftr2 = 10;
  for (int k = 1; k <= 4; ++k) m.flt.disl(k) = 0;
  const array3<cplx> frate = some_frate(m.freq.nom, 4);
  const cplx old(7, -7);
  array2<cplx> gx(20, 3), gy(20, 3), gz(20, 3);
  for (auto* g : {&gx, &gy, &gz})
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 20; ++i) (*g)(i, j) = old;
  ASSERT_FALSE(run(m, frate, gx, gy, gz));
  for (auto* g : {&gx, &gy, &gz})
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 20; ++i) {
        const bool filled = j <= m.obs.nob && i <= m.freq.nom;
        const cplx v = (*g)(i, j);
        if (filled) {
          EXPECT_EQ(v.real(), 0) << i << " " << j;
          EXPECT_EQ(v.imag(), 0) << i << " " << j;
        } else {
          EXPECT_EQ(v, old) << i << " " << j;
        }
      }
}

TEST_F(synthesis, point_straight_above_a_source_stays_finite) {
  // Grid stations often lie right above a sub-fault centre: the homogeneous
  // terms then have no horizontal direction of their own.
  model m = far_s_model(4, 0);
  m.iflt.igreen = 0;
  m.radiation.ftr1 = 4;  // true pattern, blend and homogeneous band all occur
  m.radiation.ftr2 = 12;
  m.obs.xo(1) = m.flt.xs(2);
  m.obs.yo(1) = m.flt.ys(2);
  const array3<cplx> frate = some_frate(m.freq.nom, 4);
  array2<cplx> gx(20, 3), gy(20, 3), gz(20, 3);
  ASSERT_FALSE(run(m, frate, gx, gy, gz));
  for (int iob = 1; iob <= m.obs.nob; ++iob)
    for (int io = 1; io <= m.freq.nom; ++io)
      for (cplx v : {gx(io, iob), gy(io, iob), gz(io, iob)})
        EXPECT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag())) << iob << " " << io;
}

// ---------------------------------------------------------------------------
// ref02: the run of an independent implementation (tests/reference). Its
// moment-rate series are turned back into frate by the transform
// frate(k) = dt sum_m rate(m) exp(+2 pi i (k-1)(m-1)/nfast); the geometry
// and the delays are rebuilt by hand from its control file.

std::vector<double> rate_column(const std::string& file) {
  std::vector<double> v;
  const auto lines = lines_of(read_file(testdata("ref02_single_far_s/" + file)));
  for (size_t i = 1; i < lines.size(); ++i) {
    const auto comma = lines[i].find(',');
    v.push_back(std::strtod(lines[i].c_str() + comma + 1, nullptr));
  }
  return v;
}

model ref02_model() {
  model m;
  m.strc = {2.7, 6000, 0, 0, 3500, 0, 0};
  const double dt = 0.02;
  const int nt = 512;
  m.freq.dom = 2 * pi / (nt * dt);
  m.freq.io1 = 1;
  m.freq.nom = 256;
  m.iflt = {1, 1, 1, 2, 1};  // nf, nl, nw, igreen, iffun
  m.flt.tlc = 0.3;
  m.radiation.ftr1 = 0.7;
  m.radiation.ftr2 = 2.0;
  // The single sub-fault of a 2000 m square fault: its centre lies half a
  // length along strike and half a width up-dip from the origin at the
  // deepest corner; it is hypocentral, so it starts at r/vr plus the start time.
  const double slength = 2000, dwidth = 2000, strike = 40, dip = 60, vr = 2800, delay = 0.3;
  const double xh = 390.5, yh = 1.3, zh = 7567, xflt = 0, yflt = 0, zflt = 8000;
  m.flt.strike = strike * kDeg;
  m.flt.dip = dip * kDeg;
  m.flt.sublen = slength;
  m.flt.subwid = dwidth;
  m.flt.disl(1) = 0.5;
  m.flt.rake(1) = 70 * kDeg;
  const double along = 0.5 * slength, updip = 0.5 * dwidth * std::cos(m.flt.dip);
  m.flt.xs(1) = xflt + along * std::cos(m.flt.strike) + updip * std::sin(m.flt.strike);
  m.flt.ys(1) = yflt + along * std::sin(m.flt.strike) - updip * std::cos(m.flt.strike);
  m.flt.zs(1) = zflt - 0.5 * dwidth * std::sin(m.flt.dip);
  m.flt.tdelay(1) = std::hypot(m.flt.xs(1) - xh, m.flt.ys(1) - yh, m.flt.zs(1) - zh) / vr + delay;
  m.obs.nob = 2;
  m.obs.xo(1) = 9000;
  m.obs.yo(2) = 12000;
  return m;
}

TEST_F(synthesis, reproduces_the_independent_run_ref02) {
  model m = ref02_model();
  // Logged by that run: centre 1087.4 259.8 7134.0, delay 0.607 s.
  EXPECT_NEAR(m.flt.xs(1), 1087.4, 0.05);
  EXPECT_NEAR(m.flt.ys(1), 259.8, 0.05);
  EXPECT_NEAR(m.flt.zs(1), 7134.0, 0.05);
  EXPECT_NEAR(m.flt.tdelay(1), 0.607, 0.0005);

  const int nom = m.freq.nom, nfast = 2 * nom;
  const double dt = 0.02;
  array3<cplx> frate(nom + 1, 1, 2);
  for (int set = 1; set <= 2; ++set) {
    const auto rate = rate_column("Moment-Rate-Acc-" + std::to_string(set) + ".csv");
    ASSERT_EQ(rate.size(), size_t(nfast));
    for (int k = 1; k <= nom + 1; ++k) {
      cplx s = 0;
      for (int i = 1; i <= nfast; ++i)
        s += rate[i - 1] * std::polar(1.0, 2 * pi * double((k - 1) * (i - 1) % nfast) / nfast);
      frate(k, 1, set) = dt * s;
    }
  }

  array2<cplx> gx(nom, 2), gy(nom, 2), gz(nom, 2);
  ASSERT_FALSE(run(m, frate, gx, gy, gz));

  const auto lines = lines_of(read_file(testdata("ref02_single_far_s/grfault.axyz")));
  ASSERT_EQ(lines.size(), size_t(5 + 2 * nom));
  std::vector<std::array<double, 6>> want, got;
  for (int iob = 1; iob <= 2; ++iob)
    for (int io = 1; io <= nom; ++io) {
      const std::string& rec = lines[4 + (iob - 1) * nom + io];
      std::array<double, 6> w;
      for (int c = 0; c < 6; ++c) w[c] = std::strtod(rec.substr(1 + 12 * c, 12).c_str(), nullptr);
      want.push_back(w);
      got.push_back({gx(io, iob).real(), gx(io, iob).imag(), gy(io, iob).real(), gy(io, iob).imag(),
                     gz(io, iob).real(), gz(io, iob).imag()});
    }
  // The moment rates were printed with five digits: the spectra rebuilt
  // from them carry errors of that order relative to their largest values.
  constexpr double kFiveDigits = 5e-5;  // seen: up to 2.7e-5
  for (int c = 0; c < 6; ++c) {
    double top = 0;
    for (const auto& w : want) top = std::max(top, std::abs(w[c]));
    for (size_t r = 0; r < want.size(); ++r)
      EXPECT_NEAR(got[r][c], want[r][c], kFiveDigits * top)
          << "record " << r + 6 << " column " << c + 1;
  }
}

// ---------------------------------------------------------------------------
// The log and the console.

TEST_F(synthesis, log_lines_and_one_progress_line_per_frequency) {
  // ref02's grid with no observation point: only the text is written.
  model m = ref02_model();
  m.obs.nob = 0;
  const array3<cplx> frate(m.freq.nom + 1, 1, 2);
  array2<cplx> gx(m.freq.nom, 1), gy(m.freq.nom, 1), gz(m.freq.nom, 1);
  ASSERT_FALSE(run(m, frate, gx, gy, gz));
  EXPECT_EQ(read_file("fort.10"),
            "\n\n Radiation Coefficients\n"
            " Homogeneous Coefficients for P and S waves =  0.516397779  0.632455532\n");

  std::vector<std::string> want;
  for (const auto& line : lines_of(read_file(testdata("ref02_single_far_s/console.txt"))))
    if (line.rfind("   Freq (%) =", 0) == 0) want.push_back(line);
  ASSERT_EQ(want.size(), size_t(m.freq.nom));
  // first: dom/(2 pi) = 0.0977 Hz and 100/256 per cent; last: 25 Hz, 100 %
  EXPECT_EQ(want.front(), "   Freq (%) =  0.098 (  0.4 %),");
  EXPECT_EQ(want.back(), "   Freq (%) = 25.000 (100.0 %),");
  EXPECT_EQ(lines_of(console_.str()), want);
}

TEST_F(synthesis, limit_checks) {
  struct row {
    int nob, nf;
    const char* log;  // "" when the run goes on
  } rows[] = {
      {51, 203, ""},
      {52, 1, "  FROM HKQVW:NOB>NC !!!!!!!!!!\n  NOB,NC= 52 51\n"},
      {52, 204, "  FROM HKQVW:NOB>NC !!!!!!!!!!\n  NOB,NC= 52 51\n"},
      {1, 204, "  FROM HKQVW:NF>NC !!!!!!!!!!\n  NF,NC= 204 203\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.nob << " " << r.nf);
    std::filesystem::remove("fort.10");
    console_.str("");
    model m = far_s_model(1, 1);
    m.freq.nom = 1;
    m.obs.nob = r.nob;
    m.iflt.nf = r.nf;  // the per-sub-fault arrays hold 203: only counts pass here
    if (r.nf <= 203)
      for (int k = 1; k <= r.nf; ++k) m.flt.disl(k) = 0;
    const array3<cplx> frate(2, 204, 2);
    array2<cplx> gx(1, 52), gy(1, 52), gz(1, 52);
    const bool stopped = run(m, frate, gx, gy, gz);
    if (*r.log == 0) {
      EXPECT_FALSE(stopped);
      EXPECT_EQ(lines_of(console_.str()).size(), 1u);
    } else {
      EXPECT_TRUE(stopped);
      EXPECT_EQ(read_file("fort.10"), r.log);
      EXPECT_EQ(console_.str(), "");
    }
  }
}

}  // namespace
}  // namespace varod
