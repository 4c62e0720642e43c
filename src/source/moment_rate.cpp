#include "source/moment_rate.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "complex_div/complex_div.h"
#include "model/channels.h"
#include "model/constants.h"
#include "parallel/parallel_for.h"
#include "random/random.h"
#include "source/diagnostics.h"
#include "source/envelope.h"
#include "source/fft.h"
#include "source_spectrum/source_spectrum.h"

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
// The stage.

void boore(model& m, textio::units& io, array3<cplx>& frate, array3<double>& rate,
           bool diagnostics) {
  double& fphs = m.radiation.fphs;
  int& niter = m.nboore.niter;
  int& idum = m.nboore.idum;

  io.skip_record(control_unit);
  io.skip_record(control_unit);
  io.read_list(control_unit, {fphs, niter, idum});
  write_boore_log(io, fphs, niter, idum);
  if (degenerate_seed(idum)) reject_phase_seed(io, io.record_number(control_unit), idum);

  const source_grid g{m.ntime.nt, m.time.dt, m.freq.dom, m.freq.nom};
  const int nf = m.iflt.nf;

  // The draws keep their one order (sub-faults ascending, set 1 before set
  // 2, frequency index ascending): the generator is run through that order
  // first, keeping its state at the start of every set, so that the sets
  // can then be made in any order, each from its own state.
  std::vector<int> set_state(static_cast<std::size_t>(2 * (nf > 0 ? nf : 0)));
  for (int& state : set_state) {
    state = idum;
    for (int k = 1; k <= g.nom + 1; ++k) ran0(idum);
  }

  if (diagnostics) announce_phase_file(io);
  announce_moment_rates(io);

  // Sub-faults in blocks: the threads make the moment rates of a block, then
  // the calling thread tells the block's sub-faults in order and stops at
  // the first whose window holds no sample (its moment rates are not made).
  std::vector<source_work> works(static_cast<std::size_t>(worker_count()), source_work(mom));
  std::vector<char> window_ok(static_cast<std::size_t>(nf > 0 ? nf : 0), 0);
  std::vector<double> phase_ran, phase_phsav;         // set 1 of sub-fault 1
  std::vector<double> last_bov, last_bovn, last_bos;  // envelopes and target of sub-fault nf
  constexpr int block = 8;
  for (int j0 = 1; j0 <= nf; j0 += block) {
    const int j1 = std::min(nf, j0 + block - 1);
    parallel_for(j0, j1, [&](int j, int t) {
      source_work& w = works[static_cast<std::size_t>(t)];
      subfault_envelopes(g, m.flt.fc(j), niter, w);
      if (j == nf) {
        last_bov.assign(w.bov.begin(), w.bov.end());
        last_bovn.assign(w.bovn.begin(), w.bovn.end());
      }
      if (!window_holds_sample(g, niter, w)) return;
      window_ok[static_cast<std::size_t>(j - 1)] = 1;
      const subfault_spectrum s{m.flt.fc(j), m.flt.fmax(j), m.flt.pfmax(j)};
      for (int irnd = 1; irnd <= 2; ++irnd) {
        int state = set_state[static_cast<std::size_t>(2 * (j - 1) + irnd - 1)];
        moment_rate_set(
            g, s, fphs, niter, state, w,
            std::span<double>(rate.column(j, irnd), static_cast<std::size_t>(rate.n1())),
            std::span<cplx>(frate.column(j, irnd), static_cast<std::size_t>(frate.n1())));
        if (j == 1 && irnd == 1) {
          phase_ran.assign(w.ran.begin(), w.ran.begin() + g.nom + 1);
          phase_phsav.assign(w.phsav.begin(), w.phsav.begin() + g.nom + 1);
        }
      }
      if (j == nf) last_bos = w.bos;
    });
    for (int j = j0; j <= j1; ++j) {
      write_subfault_progress(io, j, diagnostics);
      if (!window_ok[static_cast<std::size_t>(j - 1)]) {
        reject_empty_window(io, j, m.flt.fc(j), g.dt);
      }
    }
  }

  if (!diagnostics) return;
  // The files show the envelopes of the last sub-fault and one example of
  // the random phases: set 1 of sub-fault 1.
  write_phase_file(io, g, phase_ran, phase_phsav);
  if (nf >= 1) write_envelope_file(io, g, last_bov, last_bovn);
  if (last_bos.empty()) last_bos.assign(static_cast<std::size_t>(mom), 0.0);
  write_summary_files(io, g, nf, last_bos, frate, rate);
}

}  // namespace varod
