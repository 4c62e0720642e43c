#include "source/moment_rate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <memory>

#include "complex_div/complex_div.h"
#include "model/channels.h"
#include "model/constants.h"
#include "parallel/parallel_for.h"
#include "random/random.h"
#include "source/diagnostics.h"
#include "source/envelope.h"
#include "source/fft.h"
#include "source/lane_vector.h"
#include "source_spectrum/source_spectrum.h"
#include "textio/spreadsheet_slips.h"

namespace varod {

namespace {

// Element i = 1..n of a work array.
template <class T>
T& at(std::vector<T>& v, int i) {
  return v[static_cast<std::size_t>(i - 1)];
}
template <class T>
const T& at(const std::vector<T>& v, int i) {
  return v[static_cast<std::size_t>(i - 1)];
}

// The negative frequencies of a real series: fx(nfast+2-i) = conj(fx(i)) for
// i = 2..nom. Index 1 and the Nyquist index nom+1 keep their values.
void hermitian_completion(const source_grid& g, source_work& w) {
  const int nfast = g.nfast();
  for (int i = 2; i <= g.nom; ++i) at(w.fx, nfast + 2 - i) = std::conj(at(w.fx, i));
}

// Spectrum fx to time and under a window: xr(i) = Re(fx(i))/dur * window(i).
void windowed_series(const source_grid& g, const std::vector<double>& window, source_work& w) {
  dwvfast(g.nfast(), w.fx, +1);
  const double dur = g.dur();
  for (int i = 1; i <= g.nfast(); ++i) at(w.xr, i) = at(w.fx, i).real() / dur * at(window, i);
}

// fx = xr + 0i, taken to the frequency domain (unscaled).
void series_to_spectrum(const source_grid& g, source_work& w) {
  for (int i = 1; i <= g.nfast(); ++i) at(w.fx, i) = cplx(at(w.xr, i), 0.0);
  dwvfast(g.nfast(), w.fx, -1);
}

}  // namespace

source_work::source_work(int samples)
    : fx(samples),
      fx1(samples),
      xr(samples),
      bov(samples),
      bovn(samples),
      bos(samples),
      ran(samples),
      phsav(samples),
      sa(samples),
      damp(samples) {}

void subfault_envelopes(const source_grid& g, double fc, int niter, source_work& w) {
  const source_work::envelope_key key{g.dt, fc, g.nt, g.nfast(), niter};
  if (w.have_envelopes && key == w.envelopes_of) return;  // the same values again
  fill_envelopes(envelope_of(fc), g.dt, g.nt, niter, w.bov, w.bovn);
  w.envelopes_of = key;
  w.have_envelopes = true;
}

bool window_holds_sample(const source_grid& g, int niter, const source_work& w) {
  const std::vector<double>& window = niter >= 1 ? w.bovn : w.bov;
  const auto end = window.begin() + g.nfast();
  return std::any_of(window.begin(), end, [](double v) { return v != 0.0; });
}

void target_spectrum(const source_grid& g, const subfault_spectrum& s, double fphs, int& idum,
                     source_work& w) {
  // The shape and the damping, unless they stand from a set with the same parameters.
  const source_work::shape_key key{g.dom, s.fc, s.fmax, s.pfmax, fphs, g.nom};
  if (!(w.have_shape && key == w.shape_of)) {
    for (int io = 1; io <= g.nom + 1; ++io) {
      const double om = (io - 1) * g.dom;
      const double f = om / (2 * pi);
      const double sa = source_shape(f, s.fc, s.fmax, s.pfmax);
      at(w.sa, io) = sa;
      at(w.bos, io) = sa * (om * om);
      // Towards zero frequency the phase is damped towards 0.
      double amp = 1;
      if (f < fphs) {
        const double s1 = std::sin(pi / 2 * f / fphs);
        const double s2 = s1 * s1;
        amp = s2 * s2;
      }
      at(w.damp, io) = amp;
    }
    w.shape_of = key;
    w.have_shape = true;
  }

  for (int io = 1; io <= g.nom + 1; ++io) {
    const double om = (io - 1) * g.dom;
    const double f = om / (2 * pi);
    double ran = 2 * pi * (ran0(idum) - 0.5);  // uniform in (-pi, pi)
    double phsav = pi;
    if (f < fphs) {
      const double amp = at(w.damp, io);
      ran = ran * amp;
      phsav = pi * amp;
    }
    at(w.ran, io) = ran;
    at(w.phsav, io) = phsav;
    const double level = -(om * om) * at(w.sa, io);
    at(w.fx, io) = cplx(level * std::cos(ran), level * -std::sin(ran));
    at(w.fx1, io) = at(w.fx, io);
  }
}

void impose_target_amplitude(int nom, source_work& w) {
  for (int k = 1; k <= nom + 1; ++k) {
    cplx& v = at(w.fx, k);
    const double mod = modulus(v);
    if (mod == 0) {
      // No phase to keep: the bin takes the target with its initial phase.
      v = at(w.fx1, k);
    } else {
      const double target = modulus(at(w.fx1, k));
      v = cplx(target * v.real() / mod, target * v.imag() / mod);
    }
  }
}

void normalise_spectrum(const source_grid& g, source_work& w) {
  series_to_spectrum(g, w);
  for (int k = 1; k <= g.nom + 1; ++k) at(w.fx, k) = g.dt * at(w.fx, k);
  double sfx = 0, sbos = 0;
  for (int k = 1; k <= g.nom; ++k) {
    sfx += modulus(at(w.fx, k));
    sbos += at(w.bos, k);
  }
  const double sratio = sbos / sfx;
  for (int k = 1; k <= g.nom; ++k) at(w.fx, k) = sratio * at(w.fx, k);
}

void moment_rate_set(const source_grid& g, const subfault_spectrum& s, double fphs, int niter,
                     int& idum, source_work& w, std::span<double> rate, std::span<cplx> frate) {
  const int nfast = g.nfast();
  const double dur = g.dur();

  target_spectrum(g, s, fphs, idum, w);
  hermitian_completion(g, w);
  windowed_series(g, w.bov, w);  // the first pass uses the untapered envelope

  // Alternate: the target amplitude in frequency, the window in time.
  for (int iter = 1; iter <= niter; ++iter) {
    series_to_spectrum(g, w);
    impose_target_amplitude(g.nom, w);
    hermitian_completion(g, w);
    windowed_series(g, w.bovn, w);
  }

  normalise_spectrum(g, w);
  at(w.fx, 1) = 0;  // zero mean
  hermitian_completion(g, w);
  dwvfast(nfast, w.fx, +1);
  for (int i = 1; i <= nfast; ++i) at(w.xr, i) = at(w.fx, i).real() / dur;

  for (int i = 1; i <= nfast; ++i) rate[static_cast<std::size_t>(i - 1)] = at(w.xr, i);
  series_to_spectrum(g, w);
  // The transform above has the negative exponent; frate has the positive one.
  for (int k = 1; k <= g.nom + 1; ++k)
    frate[static_cast<std::size_t>(k - 1)] = g.dt * std::conj(at(w.fx, k));
}

// ---------------------------------------------------------------------------
// Sets side by side. Each step below is the step of moment_rate_set with the
// same operations in the same order, done for every lane: L doubles at a
// time, where a lane is one set.

source_lanes_work::source_lanes_work(int samples, simd_level level)
    : level(level),
      lanes(lane_count(level)),
      fx(2 * static_cast<std::size_t>(lanes) * samples),
      target(static_cast<std::size_t>(lanes) * samples),
      set(static_cast<std::size_t>(lanes), source_work(samples)) {}

namespace {

template <int L>
struct lane_steps {
  using vec = typename lanes<L>::vector;
  static constexpr std::ptrdiff_t width = 2 * L;  // doubles per element
  const source_grid& g;
  std::span<const lane_set> sets;
  source_lanes_work& w;
  double* fx;

  // The set of lane q: lanes beyond the sets repeat set 0, results dropped.
  int source_of(int q) const { return q < static_cast<int>(sets.size()) ? q : 0; }
  double* element(int i) const { return fx + width * (i - 1); }  // index i = 1..nfast

  // sqrt(re^2 + im^2) of every lane.
  VAROD_LANE_INLINE static void modulus_of(vec& mod, const vec& re, const vec& im) {
    double m[L];
    for (int q = 0; q < L; ++q) m[q] = std::sqrt(re[q] * re[q] + im[q] * im[q]);
    load_lanes(mod, m);
  }

  // The target spectrum with the random phases of each lane (moment_rate_set
  // step by step for each, in its own work), taken into the lanes.
  void target(double fphs) {
    const source_work* from[L];
    for (int q = 0; q < L; ++q) {
      source_work& sw = w.set[static_cast<std::size_t>(source_of(q))];
      if (source_of(q) == q) {
        int state = sets[static_cast<std::size_t>(q)].state;
        target_spectrum(g, sets[static_cast<std::size_t>(q)].s, fphs, state, sw);
      }
      from[q] = &sw;
    }
    for (int k = 1; k <= g.nom + 1; ++k) {
      double* e = element(k);
      double* target = w.target.data() + static_cast<std::size_t>(k - 1) * L;
      for (int q = 0; q < L; ++q) {
        e[q] = at(from[q]->fx, k).real();
        e[L + q] = at(from[q]->fx, k).imag();
        target[q] = modulus(at(from[q]->fx1, k));
      }
    }
  }

  void hermitian_completion() {
    const int nfast = g.nfast();
    for (int i = 2; i <= g.nom; ++i) {
      vec re, im;
      load_lanes(re, element(i));
      load_lanes(im, element(i) + L);
      store_lanes(element(nfast + 2 - i), re);
      store_lanes(element(nfast + 2 - i) + L, -im);
    }
  }

  void transform(int ind) { dwvfast_lanes(w.level, g.nfast(), w.fx, ind); }

  // To time and under each lane's window, and back into fx as xr + 0i.
  void windowed_series(bool tapered) {
    transform(+1);
    const double dur = g.dur();
    const double* window[L];
    for (int q = 0; q < L; ++q) {
      const lane_set& s = sets[static_cast<std::size_t>(source_of(q))];
      window[q] = tapered ? s.bovn : s.bov;
    }
    const vec zero{};
    for (int i = 1; i <= g.nfast(); ++i) {
      vec re, win;
      load_lanes(re, element(i));
      for (int q = 0; q < L; ++q) win[q] = window[q][i - 1];
      store_lanes(element(i), re / dur * win);
      store_lanes(element(i) + L, zero);
    }
  }

  void impose_target_amplitude() {
    for (int k = 1; k <= g.nom + 1; ++k) {
      double* e = element(k);
      vec re, im, target;
      load_lanes(re, e);
      load_lanes(im, e + L);
      load_lanes(target, w.target.data() + L * (k - 1));
      vec mod;
      modulus_of(mod, re, im);
      store_lanes(e, target * re / mod);
      store_lanes(e + L, target * im / mod);
      bool zero = false;
      for (int q = 0; q < L; ++q) zero |= mod[q] == 0;
      if (!zero) continue;
      // No phase to keep: the bin takes the target with its initial phase.
      for (int q = 0; q < L; ++q) {
        if (mod[q] != 0) continue;
        const cplx v = at(w.set[static_cast<std::size_t>(source_of(q))].fx1, k);
        e[q] = v.real();
        e[L + q] = v.imag();
      }
    }
  }

  // normalise_spectrum for every lane; fx holds each series as xr + 0i.
  void normalise_spectrum() {
    transform(-1);
    const double dt = g.dt;
    vec sfx{}, sbos{};
    for (int k = 1; k <= g.nom + 1; ++k) {
      vec re, im;
      load_lanes(re, element(k));
      load_lanes(im, element(k) + L);
      re = re * dt;
      im = im * dt;
      store_lanes(element(k), re);
      store_lanes(element(k) + L, im);
      if (k <= g.nom) {
        vec mod;
        modulus_of(mod, re, im);
        sfx += mod;
      }
    }
    for (int q = 0; q < L; ++q) {
      const source_work& sw = w.set[static_cast<std::size_t>(source_of(q))];
      double sum = 0;
      for (int k = 1; k <= g.nom; ++k) sum += at(sw.bos, k);
      sbos[q] = sum;
    }
    const vec sratio = sbos / sfx;
    for (int k = 1; k <= g.nom; ++k) {
      vec re, im;
      load_lanes(re, element(k));
      load_lanes(im, element(k) + L);
      store_lanes(element(k), re * sratio);
      store_lanes(element(k) + L, im * sratio);
    }
  }

  // The zero-mean series to time, into rate and back into fx as xr + 0i;
  // then its spectrum into frate.
  void store() {
    const vec zero{};
    store_lanes(element(1), zero);
    store_lanes(element(1) + L, zero);
    hermitian_completion();
    transform(+1);
    // Each lane's series goes to its rate as it is made, and its spectrum to
    // its frate; lanes without a set write nowhere.
    double* rate[L] = {};
    cplx* frate[L] = {};
    for (std::size_t q = 0; q < sets.size(); ++q) {
      rate[q] = sets[q].rate.empty() ? nullptr : sets[q].rate.data();
      frate[q] = sets[q].frate.empty() ? nullptr : sets[q].frate.data();
    }
    const double dur = g.dur(), dt = g.dt;
    for (int i = 1; i <= g.nfast(); ++i) {
      vec re;
      load_lanes(re, element(i));
      re = re / dur;
      store_lanes(element(i), re);
      store_lanes(element(i) + L, zero);
      for (int q = 0; q < L; ++q)
        if (rate[q] != nullptr) rate[q][i - 1] = re[q];
    }
    transform(-1);
    for (int k = 1; k <= g.nom + 1; ++k) {
      vec re, im;
      load_lanes(re, element(k));
      load_lanes(im, element(k) + L);
      // The transform has the negative exponent; frate has the positive one.
      re = re * dt;
      im = -im * dt;
      for (int q = 0; q < L; ++q)
        if (frate[q] != nullptr) frate[q][k - 1] = cplx(re[q], im[q]);
    }
  }
};

template <int L>
VAROD_LANE_INLINE void sets_in_lanes(const source_grid& g, double fphs, int niter,
                                     std::span<const lane_set> sets, source_lanes_work& w) {
  lane_steps<L> s{g, sets, w, w.fx.data()};
  s.target(fphs);
  s.hermitian_completion();
  s.windowed_series(false);  // the first pass uses the untapered envelope
  for (int iter = 1; iter <= niter; ++iter) {
    s.transform(-1);
    s.impose_target_amplitude();
    s.hermitian_completion();
    s.windowed_series(true);
  }
  s.normalise_spectrum();
  s.store();
}

void sets_sse2(const source_grid& g, double fphs, int niter, std::span<const lane_set> sets,
               source_lanes_work& w) {
  sets_in_lanes<2>(g, fphs, niter, sets, w);
}
[[gnu::target("avx2")]] void sets_avx2(const source_grid& g, double fphs, int niter,
                                       std::span<const lane_set> sets, source_lanes_work& w) {
  sets_in_lanes<4>(g, fphs, niter, sets, w);
}
[[gnu::target("avx512f")]] void sets_avx512(const source_grid& g, double fphs, int niter,
                                            std::span<const lane_set> sets, source_lanes_work& w) {
  sets_in_lanes<8>(g, fphs, niter, sets, w);
}

}  // namespace

void moment_rate_sets(const source_grid& g, double fphs, int niter, std::span<const lane_set> sets,
                      source_lanes_work& w) {
  if (sets.empty()) return;
  switch (w.level) {
    case simd_level::avx512:
      return sets_avx512(g, fphs, niter, sets, w);
    case simd_level::avx2:
      return sets_avx2(g, fphs, niter, sets, w);
    case simd_level::sse2:
      break;
  }
  sets_sse2(g, fphs, niter, sets, w);
}

// ---------------------------------------------------------------------------
// The stage.

void boore(model& m, textio::units& io, array3<cplx>& frate, array3<double>& rate,
           bool diagnostics) {
  double& fphs = m.radiation.fphs;
  int& niter = m.nboore.niter;
  int& idum = m.nboore.idum;

  io.skip_record(control_unit);
  io.skip_record(control_unit);
  const textio::read_item items[] = {fphs, niter, idum};
  io.read_list(control_unit, items);
  textio::warn_spreadsheet_slips(io, control_unit, items);
  write_boore_log(io, fphs, niter, idum);
  if (degenerate_seed(idum)) reject_phase_seed(io, io.record_number(control_unit), idum);
  // A thousand iterations of the largest model take about a minute; more is
  // a slip of the keyboard that would run for days without a sign of life.
  if (niter > max_iterations) reject_iterations(io, io.record_number(control_unit), niter);

  const source_grid g{m.ntime.nt, m.time.dt, m.freq.dom, m.freq.nom};
  const int nf = m.iflt.nf;

  // The draws keep their one order (sub-faults ascending, set 1 before set
  // 2, frequency index ascending): the generator skips through that order
  // first, keeping its state at the start of every set, so that the sets
  // can then be made in any order, each from its own state.
  std::vector<int> set_state(static_cast<std::size_t>(2 * (nf > 0 ? nf : 0)));
  for (int& state : set_state) {
    state = idum;
    ran0_skip(idum, g.nom + 1);
  }

  if (diagnostics) announce_phase_file(io);
  announce_moment_rates(io);

  // Sub-faults in batches of lanes/2, both sets of each side by side in the
  // lanes of the transforms; batches in blocks: the threads make the moment
  // rates of a block, then the calling thread tells the block's sub-faults in
  // order and stops at the first whose window holds no sample (its moment
  // rates are not made).
  const simd_level level = chosen_simd_level();
  const int per_batch = lane_count(level) / 2;
  const int batches = nf > 0 ? (nf + per_batch - 1) / per_batch : 0;
  std::vector<std::unique_ptr<source_lanes_work>> works(static_cast<std::size_t>(worker_count()));
  std::vector<char> window_ok(static_cast<std::size_t>(nf > 0 ? nf : 0), 0);
  std::vector<double> phase_ran, phase_phsav;         // set 1 of sub-fault 1
  std::vector<double> last_bov, last_bovn, last_bos;  // envelopes and target of sub-fault nf
  const int batches_per_block = std::max(32, 8 * worker_count());
  auto make_batch = [&](int b, int t) {
    std::unique_ptr<source_lanes_work>& slot = works[static_cast<std::size_t>(t)];
    if (!slot) slot = std::make_unique<source_lanes_work>(mom, level);
    source_lanes_work& w = *slot;
    // Sub-fault j0 + m keeps its envelopes in the work of lane 2m.
    const int j0 = 1 + b * per_batch, j1 = std::min(nf, j0 + per_batch - 1);
    std::array<lane_set, max_lane_count> sets;
    std::array<int, max_lane_count> set_j{}, set_irnd{};
    int count = 0;
    for (int j = j0; j <= j1; ++j) {
      source_work& envelopes = w.set[2 * static_cast<std::size_t>(j - j0)];
      subfault_envelopes(g, m.flt.fc(j), niter, envelopes);
      if (j == nf) {
        last_bov.assign(envelopes.bov.begin(), envelopes.bov.end());
        last_bovn.assign(envelopes.bovn.begin(), envelopes.bovn.end());
      }
      if (!window_holds_sample(g, niter, envelopes)) continue;
      window_ok[static_cast<std::size_t>(j - 1)] = 1;
      for (int irnd = 1; irnd <= 2; ++irnd) {
        sets[static_cast<std::size_t>(count)] =
            lane_set{{m.flt.fc(j), m.flt.fmax(j), m.flt.pfmax(j)},
                     set_state[static_cast<std::size_t>(2 * (j - 1) + irnd - 1)],
                     envelopes.bov.data(),
                     envelopes.bovn.data(),
                     std::span<double>(rate.column(j, irnd), static_cast<std::size_t>(rate.n1())),
                     std::span<cplx>(frate.column(j, irnd), static_cast<std::size_t>(frate.n1()))};
        set_j[static_cast<std::size_t>(count)] = j;
        set_irnd[static_cast<std::size_t>(count)] = irnd;
        ++count;
      }
    }
    moment_rate_sets(g, fphs, niter,
                     std::span<const lane_set>(sets.data(), static_cast<std::size_t>(count)), w);
    for (int q = 0; q < count; ++q) {
      const source_work& done = w.set[static_cast<std::size_t>(q)];
      const int j = set_j[static_cast<std::size_t>(q)];
      const int irnd = set_irnd[static_cast<std::size_t>(q)];
      if (j == 1 && irnd == 1) {
        phase_ran.assign(done.ran.begin(), done.ran.begin() + g.nom + 1);
        phase_phsav.assign(done.phsav.begin(), done.phsav.begin() + g.nom + 1);
      }
      if (j == nf && irnd == 2) last_bos = done.bos;
    }
  };
  parallel_for_in_blocks(0, batches - 1, batches_per_block, make_batch, [&](int b0, int b1) {
    const int j_first = 1 + b0 * per_batch, j_last = std::min(nf, (b1 + 1) * per_batch);
    // Up to the first sub-fault whose window holds no sample, if any.
    int j_stop = j_first;
    while (j_stop <= j_last && window_ok[static_cast<std::size_t>(j_stop - 1)]) ++j_stop;
    write_subfault_progress(io, j_first, std::min(j_stop, j_last), diagnostics);
    if (j_stop <= j_last) reject_empty_window(io, j_stop, m.flt.fc(j_stop), g.dt);
  });

  if (!diagnostics) return;
  // The files show the envelopes of the last sub-fault and one example of
  // the random phases: set 1 of sub-fault 1.
  write_phase_file(io, g, phase_ran, phase_phsav);
  if (nf >= 1) write_envelope_file(io, g, last_bov, last_bovn);
  if (last_bos.empty()) last_bos.assign(static_cast<std::size_t>(mom), 0.0);
  write_summary_files(io, g, nf, last_bos, frate, rate);
}

}  // namespace varod
