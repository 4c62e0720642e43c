#include "green/response_batch.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "complex_div/complex_div.h"
#include "green/fast_math.h"
#include "model/constants.h"

namespace varod {

// ---------------------------------------------------------------------------
// Geometry of a pair

namespace {

// Coefficients of (fair, kair, kai/rr) in sum_ij en(i,j) u_n(j,i) for a
// symmetric tensor en, component n:
//   fair * a_n - kair * c rd_n - (kai/rr) * (a_n + t rd_n - 2 c rd_n),
// with a = en rd, c = rd.en.rd and t the trace of en (zero in exact
// arithmetic for a double couple; kept so that rounding matches).
struct contraction {
  double f[3], k[3], b[3];
};

contraction contract(const double en[3][3], const double rd[3]) {
  double a[3], c = 0, t = 0;
  for (int n = 0; n < 3; ++n) {
    a[n] = 0;
    for (int i = 0; i < 3; ++i) a[n] += en[i][n] * rd[i];
  }
  for (int i = 0; i < 3; ++i) {
    t += en[i][i];
    for (int j = 0; j < 3; ++j) c += en[i][j] * rd[i] * rd[j];
  }
  contraction out;
  for (int n = 0; n < 3; ++n) {
    out.f[n] = a[n];
    out.k[n] = -c * rd[n];
    out.b[n] = -(a[n] + t * rd[n] - 2 * c * rd[n]);
  }
  return out;
}

void source_tensor(const double e[3], const double n[3], double en[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) en[i][j] = e[i] * n[j] + e[j] * n[i];
}

}  // namespace

pair_geometry pair_geometry_of(double strike, double dip, double rake, const point3& src,
                               const point3& obs, int igreen) {
  const fault_frame ff = fault_frame_of(strike, dip, rake);

  const double rx = src.x - obs.x, ry = src.y - obs.y, rz = src.z - obs.z;
  const double rr = std::sqrt(rx * rx + ry * ry + rz * rz);
  const double rd[3] = {rx / rr, ry / rr, rz / rr};

  pair_geometry g;
  g.rr = rr;
  g.inv_rr = 1 / rr;

  // True pattern: slip e on the plane of normal n.
  {
    double en[3][3];
    source_tensor(ff.e, ff.n, en);
    const contraction t = contract(en, rd);
    for (int c = 0; c < 3; ++c) {
      g.tf[c] = t.f[c];
      g.tk[c] = t.k[c];
      g.tb[c] = t.b[c];
    }
  }

  // Horizontal direction (xns, yns) of the ray from source to point.
  double xns = 1, yns = 0;
  {
    const double xn = -rd[0], yn = -rd[1];
    const double xy2 = std::sqrt(xn * xn + yn * yn);
    if (xy2 != 0) {
      xns = xn / xy2;
      yns = yn / xy2;
    }
  }
  const double split = 1 / std::sqrt(2.0);  // a horizontal part goes equally on x and y

  // Homogeneous P: the isotropic response sum_i u_n(i,i),
  //   fair rd_n - kair s2 rd_n - (kai/rr) (4 - 2 s2) rd_n  with s2 = |rd|^2,
  // radial part on x and y, vertical part on z.
  if (igreen != 2) {
    const double s2 = rd[0] * rd[0] + rd[1] * rd[1] + rd[2] * rd[2];
    const double h = xns * rd[0] + yns * rd[1];
    const double f = fph * split;
    g.hf[0] += f * h;
    g.hk[0] += f * (-s2 * h);
    g.hb[0] += f * (-(4 - 2 * s2) * h);
    g.hf[1] += fph * rd[2];
    g.hk[1] += fph * (-s2 * rd[2]);
    g.hb[1] += fph * (-(4 - 2 * s2) * rd[2]);
  }

  // Homogeneous S: slip along the transverse horizontal on a plane normal to
  // the ray; the transverse part xns*y - yns*x on x and y.
  if (igreen != 3) {
    const double n[3] = {-rd[0], -rd[1], -rd[2]};
    const double e[3] = {yns, -xns, 0};
    double en[3][3];
    source_tensor(e, n, en);
    const contraction t = contract(en, rd);
    const double f = fsh * split;
    g.hf[0] += f * (xns * t.f[1] - yns * t.f[0]);
    g.hk[0] += f * (xns * t.k[1] - yns * t.k[0]);
    g.hb[0] += f * (xns * t.b[1] - yns * t.b[0]);
  }
  return g;
}

geometry_columns geometry_columns::at(const double* data, int n) {
  geometry_columns c;
  for (int k = 0; k < count; ++k) c.f[k] = data + static_cast<std::ptrdiff_t>(k) * n;
  return c;
}

void geometry_columns::store(double* data, int n, int k, const pair_geometry& g) {
  const double v[count] = {g.rr,    g.inv_rr, g.tf[0], g.tf[1], g.tf[2], g.tk[0],
                           g.tk[1], g.tk[2],  g.tb[0], g.tb[1], g.tb[2], g.hf[0],
                           g.hf[1], g.hk[0],  g.hk[1], g.hb[0], g.hb[1]};
  for (int j = 0; j < count; ++j) data[static_cast<std::ptrdiff_t>(j) * n + k] = v[j];
}

// ---------------------------------------------------------------------------
// The batch

namespace {

#define VAROD_INLINE [[gnu::always_inline]] inline

// Complex numbers as two doubles, so that the loops below vectorise.
struct cd {
  double re, im;
};
VAROD_INLINE cd operator+(cd a, cd b) { return {a.re + b.re, a.im + b.im}; }
VAROD_INLINE cd operator-(cd a, cd b) { return {a.re - b.re, a.im - b.im}; }
VAROD_INLINE cd operator*(cd a, cd b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
VAROD_INLINE cd operator*(cd a, double s) { return {a.re * s, a.im * s}; }
VAROD_INLINE cd operator*(double s, cd a) { return {s * a.re, s * a.im}; }
cd of(cplx z) { return {z.real(), z.imag()}; }
VAROD_INLINE void store(double* re, double* im, int k, cd v) {
  re[k] = v.re;
  im[k] = v.im;
}

// exp(x + iy) / rr as inv_rr * e^x (cos y, sin y). fast::sincos is exact
// only up to a bound on |y|: a batch with a phase beyond it takes the
// library functions (exact = true) instead.
template <bool exact>
VAROD_INLINE cd spherical_wave(cd z, double inv_rr) {
  double s, c, e;
  if constexpr (exact) {
    s = std::sin(z.im);
    c = std::cos(z.im);
    e = std::exp(z.re);
  } else {
    fast::sincos(z.im, s, c);
    e = fast::exp(z.re);
  }
  const double a = e * inv_rr;
  return {a * c, a * s};
}

struct radial {
  cd fair, kair, kai_rr;  // fair, kair and kai/rr
};

// The wave numbers of medium_terms, copied into the loop's own variables and
// passed by value: loads through a reference that the stores of the loop
// might alias keep GCC from vectorising it.
struct wave_numbers {
  cd ss, pp, inv_ss, inv_pp, ps2, ps2pp;
};

// Radial functions of the Green-function choice ig (0..3).
template <int ig, bool exact>
VAROD_INLINE radial radial_functions(const wave_numbers m, double rr, double inv_rr) {
  const cd ss = m.ss, pp = m.pp;
  const cd zero{0, 0};
  cd esr = zero, epr = zero;
  if constexpr (ig != 3) esr = spherical_wave<exact>(ss * rr, inv_rr);
  if constexpr (ig != 2) epr = spherical_wave<exact>(pp * rr, inv_rr);
  const cd ps2pp = m.ps2pp;
  radial r{zero, zero, zero};
  if constexpr (ig == 0) {
    // Powers of 1/sr and 1/pr: every near-field and intermediate term.
    const cd u = m.inv_ss * inv_rr, u2 = u * u, u3 = u2 * u;
    const cd v = m.inv_pp * inv_rr, v2 = v * v, v3 = v2 * v;
    const cd one{1, 0};
    const cd ks = one - 3.0 * u + 3.0 * u2;
    const cd kp = one - 3.0 * v + 3.0 * v2;
    const cd krs = one - 4.0 * u + 9.0 * u2 - 9.0 * u3;
    const cd krp = one - 4.0 * v + 9.0 * v2 - 9.0 * v3;
    const cd fs = one - 2.0 * u + 3.0 * u2 - 3.0 * u3;
    const cd fp = 3.0 * v2 - v - 3.0 * v3;
    const cd ss_esr = ss * esr;
    const cd pp_epr = ps2pp * epr;
    r.kai_rr = (ks * esr - m.ps2 * kp * epr) * inv_rr;
    r.kair = krs * ss_esr - krp * pp_epr;
    r.fair = fs * ss_esr - fp * pp_epr;
  } else if constexpr (ig == 1) {
    r.fair = ss * esr;
    r.kair = ss * esr - ps2pp * epr;
  } else if constexpr (ig == 2) {
    r.fair = ss * esr;
    r.kair = ss * esr;
  } else {
    r.kair = zero - ps2pp * epr;
  }
  return r;
}

// fair * cf + kair * ck + (kai/rr) * cb, leaving out the radial functions
// that the choice ig makes zero.
template <int ig>
VAROD_INLINE cd combine(const radial& r, double cf, double ck, double cb) {
  cd v = r.kair * ck;
  if constexpr (ig != 3) v = r.fair * cf + v;
  if constexpr (ig == 0) v = v + r.kai_rr * cb;
  return v;
}

template <int ig, radiation_band band, bool exact>
VAROD_INLINE void batch(const medium_terms& m, const geometry_columns& g,
                        const const_component_columns& w, const component_columns& out, int n) {
  using gc = geometry_columns;
  // Named columns: the loop body has no arrays or inner loops, which keeps
  // it a single vectorisable block; the outputs overlap no input.
  const double *rr = g.f[gc::rr], *inv_rr = g.f[gc::inv_rr];
  const double *tfx = g.f[gc::tf_x], *tfy = g.f[gc::tf_y], *tfz = g.f[gc::tf_z];
  const double *tkx = g.f[gc::tk_x], *tky = g.f[gc::tk_y], *tkz = g.f[gc::tk_z];
  const double *tbx = g.f[gc::tb_x], *tby = g.f[gc::tb_y], *tbz = g.f[gc::tb_z];
  const double *hfxy = g.f[gc::hf_xy], *hkxy = g.f[gc::hk_xy], *hbxy = g.f[gc::hb_xy];
  const double *hfz = g.f[gc::hf_z], *hkz = g.f[gc::hk_z], *hbz = g.f[gc::hb_z];
  const double *wxr = w.re[0], *wxi = w.im[0], *wyr = w.re[1], *wyi = w.im[1];
  const double *wzr = w.re[2], *wzi = w.im[2];
  double* __restrict oxr = out.re[0];
  double* __restrict oxi = out.im[0];
  double* __restrict oyr = out.re[1];
  double* __restrict oyi = out.im[1];
  double* __restrict ozr = out.re[2];
  double* __restrict ozi = out.im[2];
  const double d = m.dfreq;
  const wave_numbers wn{of(m.ss), of(m.pp), of(m.inv_ss), of(m.inv_pp), of(m.ps2), of(m.ps2pp)};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC ivdep  // the arrays of one loop never overlap
#endif
  for (int k = 0; k < n; ++k) {
    const radial r = radial_functions<ig, exact>(wn, rr[k], inv_rr[k]);
    const cd wx{wxr[k], wxi[k]}, wy{wyr[k], wyi[k]}, wz{wzr[k], wzi[k]};
    // Each value is formed once (no reassignment), which keeps the complex
    // pairs in registers inside the simd loop.
    if constexpr (band == radiation_band::true_pattern) {
      store(oxr, oxi, k, combine<ig>(r, tfx[k], tkx[k], tbx[k]) * wx);
      store(oyr, oyi, k, combine<ig>(r, tfy[k], tky[k], tby[k]) * wy);
      store(ozr, ozi, k, combine<ig>(r, tfz[k], tkz[k], tbz[k]) * wz);
    } else {
      const cd hxy = combine<ig>(r, hfxy[k], hkxy[k], hbxy[k]);
      const cd hz = combine<ig>(r, hfz[k], hkz[k], hbz[k]);
      if constexpr (band == radiation_band::homogeneous) {
        store(oxr, oxi, k, hxy * wx);
        store(oyr, oyi, k, hxy * wy);
        store(ozr, ozi, k, hz * wz);
      } else {
        const cd tx = combine<ig>(r, tfx[k], tkx[k], tbx[k]);
        const cd ty = combine<ig>(r, tfy[k], tky[k], tby[k]);
        const cd tz = combine<ig>(r, tfz[k], tkz[k], tbz[k]);
        store(oxr, oxi, k, (tx + (hxy - tx) * d) * wx);
        store(oyr, oyi, k, (ty + (hxy - ty) * d) * wy);
        store(ozr, ozi, k, (tz + (hz - tz) * d) * wz);
      }
    }
  }
}

// The fast sine serves when every phase im(ss) rr, im(pp) rr is within its
// reach; the largest is the one of the largest distance.
template <int ig, radiation_band band>
VAROD_INLINE void batch_of(const medium_terms& m, const geometry_columns& g,
                           const const_component_columns& w, const component_columns& out, int n) {
  double rr_max = g.rr_max;
  if (rr_max < 0) {
    const double* rr = g.f[geometry_columns::rr];
    rr_max = 0;
    for (int k = 0; k < n; ++k) rr_max = rr[k] > rr_max ? rr[k] : rr_max;
  }
  const double ssi = ig != 3 ? std::fabs(m.ss.imag()) : 0.0;
  const double ppi = ig != 2 ? std::fabs(m.pp.imag()) : 0.0;
  const double widest = (ssi > ppi ? ssi : ppi) * rr_max;
  if (widest <= fast::sincos_limit) {
    batch<ig, band, false>(m, g, w, out, n);
  } else {
    batch<ig, band, true>(m, g, w, out, n);
  }
}

template <int ig>
VAROD_INLINE void batch_in_band(const medium_terms& m, const geometry_columns& g,
                                const const_component_columns& w, const component_columns& out,
                                int n) {
  switch (m.band) {
    case radiation_band::true_pattern:
      return batch_of<ig, radiation_band::true_pattern>(m, g, w, out, n);
    case radiation_band::blend:
      return batch_of<ig, radiation_band::blend>(m, g, w, out, n);
    case radiation_band::homogeneous:
      return batch_of<ig, radiation_band::homogeneous>(m, g, w, out, n);
  }
}

VAROD_INLINE void batch_of_choice(const medium_terms& m, int igreen, const geometry_columns& g,
                                  const const_component_columns& weight,
                                  const component_columns& out, int n) {
  switch (igreen) {
    case 0:
      return batch_in_band<0>(m, g, weight, out, n);
    case 1:
      return batch_in_band<1>(m, g, weight, out, n);
    case 2:
      return batch_in_band<2>(m, g, weight, out, n);
    case 3:
      return batch_in_band<3>(m, g, weight, out, n);
    default:  // refused by the input stage; no terms
      for (int c = 0; c < 3; ++c)
        for (int k = 0; k < n; ++k) out.re[c][k] = out.im[c][k] = 0;
  }
}

// One body per instruction set: the same IEEE operations in each, so the
// results do not depend on the machine (no fused multiply-add).
void batch_sse2(const medium_terms& m, int igreen, const geometry_columns& g,
                const_component_columns weight, component_columns out, int n) {
  batch_of_choice(m, igreen, g, weight, out, n);
}
[[gnu::target("avx2")]] void batch_avx2(const medium_terms& m, int igreen,
                                        const geometry_columns& g, const_component_columns weight,
                                        component_columns out, int n) {
  batch_of_choice(m, igreen, g, weight, out, n);
}
[[gnu::target("avx512f")]] void batch_avx512(const medium_terms& m, int igreen,
                                             const geometry_columns& g,
                                             const_component_columns weight, component_columns out,
                                             int n) {
  batch_of_choice(m, igreen, g, weight, out, n);
}

using batch_fn = void (*)(const medium_terms&, int, const geometry_columns&,
                          const_component_columns, component_columns, int);

batch_fn batch_for(simd_level level) {
  switch (level) {
    case simd_level::avx512:
      return batch_avx512;
    case simd_level::avx2:
      return batch_avx2;
    case simd_level::sse2:
      break;
  }
  return batch_sse2;
}

// The level of the batch: the best the processor has, or VAROD_SIMD (sse2,
// avx2, avx512) when set to a level it has, for checking one against another.
simd_level chosen_level() {
  const char* forced = std::getenv("VAROD_SIMD");
  if (forced != nullptr) {
    for (simd_level l : {simd_level::sse2, simd_level::avx2, simd_level::avx512}) {
      if (std::strcmp(forced, simd_level_name(l)) == 0 && simd_available(l)) return l;
    }
  }
  if (simd_available(simd_level::avx512)) return simd_level::avx512;
  if (simd_available(simd_level::avx2)) return simd_level::avx2;
  return simd_level::sse2;
}

}  // namespace

const char* simd_level_name(simd_level level) {
  switch (level) {
    case simd_level::avx512:
      return "avx512";
    case simd_level::avx2:
      return "avx2";
    case simd_level::sse2:
      break;
  }
  return "sse2";
}

bool simd_available(simd_level level) {
  __builtin_cpu_init();
  switch (level) {
    case simd_level::avx512:
      return __builtin_cpu_supports("avx512f");
    case simd_level::avx2:
      return __builtin_cpu_supports("avx2");
    case simd_level::sse2:
      break;
  }
  return true;  // every x86-64 processor
}

simd_level batch_level() {
  static const simd_level level = chosen_level();
  return level;
}

void response_batch(const medium_terms& m, int igreen, const geometry_columns& g,
                    const_component_columns weight, component_columns out, int n) {
  static const batch_fn batch = batch_for(batch_level());
  batch(m, igreen, g, weight, out, n);
}

void response_batch_at(simd_level level, const medium_terms& m, int igreen,
                       const geometry_columns& g, const_component_columns weight,
                       component_columns out, int n) {
  batch_for(level)(m, igreen, g, weight, out, n);
}

#undef VAROD_INLINE

}  // namespace varod
