#include "green/synthesis.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "complex_div/complex_div.h"
#include "f_function/f_function.h"
#include "green/response.h"
#include "green/response_batch.h"
#include "model/channels.h"
#include "model/constants.h"
#include "parallel/parallel_for.h"
#include "textio/format.h"
#include "textio/record_buffer.h"

namespace varod {

namespace {

// Stops on a count beyond the capacity of the per-point or per-sub-fault
// arrays, with the message on the parameter log only.
void check_capacity(textio::units& io, int n, int nc, const char* what, const char* counts) {
  if (n <= nc) return;
  io.write_list(log_unit, {what});
  io.write_list(log_unit, {counts, n, nc});
  throw textio::stop_run{};
}

// The progress lines of frequency indices first..last: each frequency (Hz)
// and how far the synthesis has come, written to the console in one piece.
void write_progress(textio::units& io, const freq_record& fr, int first, int last) {
  static const textio::format progress(R"(("   Freq (%) =",F7.3," (",F5.1," %),"))");
  textio::record_buffer lines;
  for (int iom = first; iom <= last; ++iom) {
    lines.write_formatted(progress, {iom * fr.dom / (2 * pi), 100.0 * iom / fr.nom});
  }
  io.write_records(textio::console_unit, lines);
}

// ---------------------------------------------------------------------------
// Reference path: the response step by step for every frequency, point and
// sub-fault, exactly as the formulas are written.

void reference_loops(const model& m, textio::units& io, const array3<cplx>& frate, array2<cplx>& gx,
                     array2<cplx>& gy, array2<cplx>& gz, double snf, bool progress) {
  const strc_record& strc = m.strc;
  const freq_record& fr = m.freq;
  const iflt_record& ifl = m.iflt;
  const flt_record& flt = m.flt;
  const obs_record& obs = m.obs;
  const radiation_record& rad = m.radiation;
  const cplx cpx(0, 1);

  // Frequency outermost, then point, then sub-fault. iom is the frequency
  // index (om = iom dom); frate holds om at index iom + 1, gx at iom.
  for (int iom = fr.io1; iom <= fr.nom; ++iom) {
    const double om = iom * fr.dom;
    const double omtd = om * flt.tlc;
    const double sinc = f_sinc(omtd);

    if (progress) write_progress(io, fr, iom, iom);

    for (int iob = 1; iob <= obs.nob; ++iob) {
      const point3 po{obs.xo(iob), obs.yo(iob), obs.zo(iob)};
      for (int is = 1; is <= ifl.nf; ++is) {
        if (flt.disl(is) == 0) continue;
        const point3 ps{flt.xs(is), flt.ys(is), flt.zs(is)};

        // Delay phase exp(+i om tau).
        cplx edt = std::exp(cpx * om * flt.tdelay(is));

        const green_response r = response(strc, flt.strike, flt.dip, flt.rake(is), ps, po,
                                          ifl.igreen, rad.ftr1, rad.ftr2, om);

        // Moment of the sub-fault's high-frequency level, integrated once in time.
        const cplx sm00 = flt.disl(is) * r.sm * flt.sublen * flt.subwid / snf;
        const cplx smo = sm00 * cpx / om;

        edt = edt * f_function(ifl.iffun, snf, omtd, sinc);

        // Set 1 feeds x, set 2 feeds y, their mean z.
        const cplx p1 = frate(iom + 1, is, 1);
        const cplx p2 = frate(iom + 1, is, 2);
        gx(iom, iob) += r.gx * smo * edt * p1;
        gy(iom, iob) += r.gy * smo * edt * p2;
        gz(iom, iob) += r.gz * smo * edt * (p1 + p2) / 2.0;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Fast path. Per run: the geometry of every (point, sub-fault) pair. Per
// frequency: the medium and, per sub-fault, the factor that multiplies its
// response (moment, integration, F-function, delay, moment rate, and the
// 1/(4 pi sm) of the response). Per (frequency, point): the responses of all
// sub-faults in one vectorised batch, then their sum in index order.

// Frequencies are taken in groups: the moment-rate spectra of a sub-fault
// at neighbouring frequencies share a cache line, and the geometry of a
// point serves every frequency of the group while it is in cache.
constexpr int group = 4;

// Work arrays of one thread: the per-sub-fault factors of each frequency of
// a group and the output of two batches, six arrays (real and imaginary
// parts of x, y, z) of n values each.
struct batch_work {
  explicit batch_work(int n)
      : n_(n > 0 ? n : 1), v_(static_cast<std::size_t>(6 * (group + 2)) * n_) {
    for (int f = 0; f < group; ++f) {
      for (int c = 0; c < 3; ++c) {
        weight[f].re[c] = column(6 * f + 2 * c);
        weight[f].im[c] = column(6 * f + 2 * c + 1);
      }
    }
    for (int p = 0; p < 2; ++p) {
      for (int c = 0; c < 3; ++c) {
        out[p].re[c] = column(6 * (group + p) + 2 * c);
        out[p].im[c] = column(6 * (group + p) + 2 * c + 1);
      }
    }
  }
  // The column pointers point into v_: no copies.
  batch_work(const batch_work&) = delete;
  batch_work& operator=(const batch_work&) = delete;
  const_component_columns weight_of(int f) const {
    const_component_columns w;
    for (int c = 0; c < 3; ++c) {
      w.re[c] = weight[f].re[c];
      w.im[c] = weight[f].im[c];
    }
    return w;
  }
  component_columns weight[group];
  component_columns out[2];

 private:
  double* column(int j) { return v_.data() + static_cast<std::ptrdiff_t>(j) * n_; }
  int n_;
  std::vector<double> v_;
};

// The sums over the sub-faults of two batches, each in index order (two at
// once so that the additions of the two interleave).
void sum_in_order(const component_columns& a, const component_columns& b, int n, cplx sa[3],
                  cplx sb[3]) {
  double axr = 0, axi = 0, ayr = 0, ayi = 0, azr = 0, azi = 0;
  double bxr = 0, bxi = 0, byr = 0, byi = 0, bzr = 0, bzi = 0;
  for (int k = 0; k < n; ++k) {
    axr += a.re[0][k];
    axi += a.im[0][k];
    ayr += a.re[1][k];
    ayi += a.im[1][k];
    azr += a.re[2][k];
    azi += a.im[2][k];
    bxr += b.re[0][k];
    bxi += b.im[0][k];
    byr += b.re[1][k];
    byi += b.im[1][k];
    bzr += b.re[2][k];
    bzi += b.im[2][k];
  }
  sa[0] = {axr, axi};
  sa[1] = {ayr, ayi};
  sa[2] = {azr, azi};
  sb[0] = {bxr, bxi};
  sb[1] = {byr, byi};
  sb[2] = {bzr, bzi};
}

void fast_loops(const model& m, textio::units& io, const array3<cplx>& frate, array2<cplx>& gx,
                array2<cplx>& gy, array2<cplx>& gz, double snf, bool progress) {
  const strc_record& strc = m.strc;
  const freq_record& fr = m.freq;
  const iflt_record& ifl = m.iflt;
  const flt_record& flt = m.flt;
  const obs_record& obs = m.obs;
  const radiation_record& rad = m.radiation;
  const cplx cpx(0, 1);

  // Sub-faults with slip, in index order: the others add nothing.
  std::vector<int> active;
  for (int is = 1; is <= ifl.nf; ++is)
    if (flt.disl(is) != 0) active.push_back(is);
  const int na = static_cast<int>(active.size());

  // Geometry of every pair: for each point (on the threads), the columns of
  // its sub-faults.
  const std::size_t point_block = static_cast<std::size_t>(geometry_columns::count) * na;
  std::vector<double> geometry(point_block * (obs.nob > 0 ? obs.nob : 0));
  std::vector<geometry_columns> columns(static_cast<std::size_t>(obs.nob > 0 ? obs.nob : 0));
  parallel_for(1, obs.nob, [&](int iob, int) {
    const point3 po{obs.xo(iob), obs.yo(iob), obs.zo(iob)};
    double* data = geometry.data() + point_block * (iob - 1);
    double rr_max = 0;
    for (int k = 0; k < na; ++k) {
      const int is = active[static_cast<std::size_t>(k)];
      const point3 ps{flt.xs(is), flt.ys(is), flt.zs(is)};
      const pair_geometry g =
          pair_geometry_of(flt.strike, flt.dip, flt.rake(is), ps, po, ifl.igreen);
      geometry_columns::store(data, na, k, g);
      rr_max = g.rr > rr_max ? g.rr : rr_max;
    }
    geometry_columns& c = columns[static_cast<std::size_t>(iob - 1)];
    c = geometry_columns::at(data, na);
    c.rr_max = rr_max;
  });

  // Frequencies in groups, groups in blocks: the threads compute the groups
  // of a block, then the calling thread writes their progress lines in order.
  const int ngroups = fr.nom >= fr.io1 ? (fr.nom - fr.io1) / group + 1 : 0;
  std::vector<std::unique_ptr<batch_work>> works(static_cast<std::size_t>(worker_count()));
  for (auto& w : works) w = std::make_unique<batch_work>(na);
  // Large blocks: each block ends with a thread waiting for the last group
  // of the other (half a group on average).
  const int groups_per_block = std::max(64, 16 * worker_count());
  auto compute_group = [&](int c, int t) {
    batch_work& w = *works[static_cast<std::size_t>(t)];
    const int first = fr.io1 + c * group;
    const int nfreq = std::min(group, fr.nom - first + 1);

    // The medium and the F-function of each frequency, then the factor of
    // each sub-fault; set 1 feeds x, set 2 feeds y, their mean z.
    medium_terms mt[group];
    cplx ffun[group], four_pi_sm[group];
    for (int f = 0; f < nfreq; ++f) {
      const double om = (first + f) * fr.dom;
      const double omtd = om * flt.tlc;
      mt[f] = medium_at(strc, om, rad.ftr1, rad.ftr2);
      ffun[f] = f_function(ifl.iffun, snf, omtd, f_sinc(omtd));
      four_pi_sm[f] = 4.0 * pi * mt[f].sm;
    }
    for (int k = 0; k < na; ++k) {
      const int is = active[static_cast<std::size_t>(k)];
      const cplx* p1s = &frate(first + 1, is, 1);
      const cplx* p2s = &frate(first + 1, is, 2);
      for (int f = 0; f < nfreq; ++f) {
        const double om = (first + f) * fr.dom;
        const cplx edt = std::exp(cpx * om * flt.tdelay(is)) * ffun[f];
        const cplx sm00 = flt.disl(is) * mt[f].sm * flt.sublen * flt.subwid / snf;
        const cplx smo = sm00 * cpx / om;
        const cplx cw = cdiv(smo, four_pi_sm[f]) * edt;
        const cplx p1 = p1s[f], p2 = p2s[f];
        const cplx wv[3] = {cw * p1, cw * p2, cw * ((p1 + p2) / 2.0)};
        for (int j = 0; j < 3; ++j) {
          w.weight[f].re[j][k] = wv[j].real();
          w.weight[f].im[j][k] = wv[j].imag();
        }
      }
    }

    // Points two by two, each pair through the frequencies of the group.
    for (int iob = 1; iob <= obs.nob; iob += 2) {
      const int count = iob < obs.nob ? 2 : 1;
      for (int f = 0; f < nfreq; ++f) {
        const int iom = first + f;
        for (int p = 0; p < count; ++p) {
          response_batch(mt[f], ifl.igreen, columns[static_cast<std::size_t>(iob - 1) + p],
                         w.weight_of(f), w.out[p], na);
        }
        cplx sum[2][3];
        // A last point without a partner is summed beside itself.
        sum_in_order(w.out[0], w.out[count - 1], na, sum[0], sum[1]);
        for (int p = 0; p < count; ++p) {
          gx(iom, iob + p) = sum[p][0];
          gy(iom, iob + p) = sum[p][1];
          gz(iom, iob + p) = sum[p][2];
        }
      }
    }
  };
  parallel_for_in_blocks(0, ngroups - 1, groups_per_block, compute_group, [&](int c0, int c1) {
    if (progress) {
      write_progress(io, fr, fr.io1 + c0 * group, std::min(fr.nom, fr.io1 + (c1 + 1) * group - 1));
    }
  });
}

}  // namespace

void hkqvw(model& m, textio::units& io, const array3<cplx>& frate, array2<cplx>& gx,
           array2<cplx>& gy, array2<cplx>& gz, synthesis_options options) {
  const iflt_record& ifl = m.iflt;
  const freq_record& fr = m.freq;
  const obs_record& obs = m.obs;

  // 1. Capacity of the model records.
  check_capacity(io, obs.nob, nc_obs, " FROM HKQVW:NOB>NC !!!!!!!!!!", " NOB,NC=");
  check_capacity(io, ifl.nf, nc_flt, " FROM HKQVW:NF>NC !!!!!!!!!!", " NF,NC=");

  // 2. Log.
  io.write_list(log_unit, {});
  io.write_list(log_unit, {});
  io.write_list(log_unit, {"Radiation Coefficients"});
  io.write_list(log_unit, {"Homogeneous Coefficients for P and S waves =", fph, fsh});

  // 3. Clear the range that the loops fill. The fast path assigns every
  // position from io1 on (on the threads, where the pages are first
  // touched) instead of adding to it, so it needs only those below io1.
  const int cleared = options.path == synthesis_path::reference ? fr.nom : fr.io1 - 1;
  for (int iob = 1; iob <= obs.nob; ++iob)
    for (int iom = 1; iom <= std::min(fr.nom, cleared); ++iom) {
      gx(iom, iob) = 0;
      gy(iom, iob) = 0;
      gz(iom, iob) = 0;
    }

  // 4. sqrt(nf), counting sub-faults without slip too.
  const double snf = std::sqrt(static_cast<double>(ifl.nf));

  // 5. Frequencies, points, sub-faults.
  if (options.path == synthesis_path::reference) {
    reference_loops(m, io, frate, gx, gy, gz, snf, options.progress);
  } else {
    fast_loops(m, io, frate, gx, gy, gz, snf, options.progress);
  }
}

}  // namespace varod
