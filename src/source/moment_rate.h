#pragma once

#include <span>
#include <vector>

#include "model/model.h"
#include "simd/simd_level.h"
#include "textio/units.h"

namespace varod {

// The most correction iterations a run accepts.
inline constexpr int max_iterations = 1000;

// The stochastic source: reads its option record from the open control file
// (unit 7), then gives every sub-fault two random realisations of its
// moment-rate function (second time derivative, unit moment), as time series
// in rate and as spectra in frate, and writes the source diagnostic files.
// Stops the run (textio::stop_run, after a message on the console and the
// log) on a phase seed at the generator's degenerate state and on a
// sub-fault whose window holds no sample.
// With diagnostics false, the diagnostic files and the console lines that
// announce them are left out; everything else is the same.
void boore(model& m, textio::units& io, array3<cplx>& frate, array3<double>& rate,
           bool diagnostics = true);

// ---------------------------------------------------------------------------
// Numerical core: one set of one sub-fault, without files.

// Grid of the stage. The input stage accepts only nt a power of two with
// 2*nom == nt, so the transform length nfast is nt and the scalings by
// dur = nt*dt (after a +1 transform) and dt (after a -1 transform) are the
// inverse pair of the transform's grid.
struct source_grid {
  int nt = 0;
  double dt = 0;   // s
  double dom = 0;  // frequency step, rad/s
  int nom = 0;     // frequencies above zero; indices 1..nom+1 are made
  int nfast() const { return 2 * nom; }
  double dur() const { return nt * dt; }
};

// Target omega-squared spectrum of a sub-fault with the high-cut filter:
// sa(f) = 1/(1 + (f/fc)^2) / sqrt(1 + (f/fmax)^(2*pfmax)).
struct subfault_spectrum {
  double fc = 0;     // corner frequency, Hz
  double fmax = 0;   // high-cut frequency, Hz
  double pfmax = 0;  // exponent of the high-cut filter
};

// Work arrays, sized once by the sample limit mom; element i-1 holds index
// (sample or frequency) i.
struct source_work {
  explicit source_work(int samples);
  std::vector<cplx> fx;       // the spectrum or series being transformed
  std::vector<cplx> fx1;      // target spectrum with the initial random phases of the set
  std::vector<double> xr;     // the current time series
  std::vector<double> bov;    // envelope per sample
  std::vector<double> bovn;   // window of each iteration per sample
  std::vector<double> bos;    // target amplitude sa*om^2 per frequency index
  std::vector<double> ran;    // random phase of each frequency index of the last set, rad
  std::vector<double> phsav;  // bound of that phase: pi times the damping factor, rad

  // What depends only on the sub-fault's parameters is kept for the next
  // set or sub-fault with the same ones (the two sets of a sub-fault, and
  // sub-faults of equal corner frequency): the envelopes, the spectral shape
  // sa and the phase damping per frequency index.
  std::vector<double> sa;    // omega-squared source times high cut
  std::vector<double> damp;  // sin(pi/2 f/fphs)^4 below fphs, 1 from fphs on
  struct envelope_key {
    double dt = 0, fc = 0;
    int nt = 0, nfast = 0, niter = 0;
    bool operator==(const envelope_key&) const = default;
  };
  struct shape_key {
    double dom = 0, fc = 0, fmax = 0, pfmax = 0, fphs = 0;
    int nom = 0;
    bool operator==(const shape_key&) const = default;
  };
  envelope_key envelopes_of{};
  shape_key shape_of{};
  bool have_envelopes = false, have_shape = false;
};

// Fills bov and bovn (over the transform length) for corner frequency fc.
void subfault_envelopes(const source_grid& g, double fc, int niter, source_work& w);

// False when the last window applied to the series (bovn after iterations,
// bov when none run) is zero over the whole transform length: the sub-fault
// lasts less than a time step and its series would be zero.
bool window_holds_sample(const source_grid& g, int niter, const source_work& w);

// Target spectrum and random phases of one set, indices k = 1..nom+1: bos,
// fx = fx1 = -om^2*sa*exp(-i*ran), ran and phsav. One ran0 draw per index, in
// ascending order; below fphs the phase is damped by sin(pi/2*f/fphs)^4.
void target_spectrum(const source_grid& g, const subfault_spectrum& s, double fphs, int& idum,
                     source_work& w);

// Gives every bin k = 1..nom+1 of fx the modulus of fx1(k), keeping its
// phase; a bin of modulus exactly zero takes fx1(k) whole.
void impose_target_amplitude(int nom, source_work& w);

// Spectrum of xr (times dt) scaled so that its moduli over k = 1..nom add up
// to the sum of bos there; index nom+1 keeps its unscaled value.
void normalise_spectrum(const source_grid& g, source_work& w);

// One whole set, given the envelopes in w: target, first windowed series,
// niter corrections, normalisation, zero mean; stores the series in
// rate (samples 1..nfast) and its spectrum dt*sum rate(m) exp(+i om t_m) in
// frate (indices 1..nom+1). The window must hold a sample.
void moment_rate_set(const source_grid& g, const subfault_spectrum& s, double fphs, int niter,
                     int& idum, source_work& w, std::span<double> rate, std::span<cplx> frate);

// ---------------------------------------------------------------------------
// Several sets side by side, one per lane of the transforms (dwvfast_lanes).

// One set as a lane takes it.
struct lane_set {
  subfault_spectrum s;
  int state = 0;                 // generator state at the start of the set
  const double* bov = nullptr;   // the sub-fault's envelopes, sample i at element i-1,
  const double* bovn = nullptr;  // over the transform length
  std::span<double> rate;        // where the results go (empty: nowhere)
  std::span<cplx> frate;
};

// Work of the lanes of the instruction set level, sized once by the sample
// limit: the spectra of all lanes interleaved, and one source_work per lane
// for its target spectrum and phases (a caller may keep envelopes there too).
struct source_lanes_work {
  source_lanes_work(int samples, simd_level level);
  simd_level level;
  int lanes;                     // lane_count(level)
  std::vector<double> fx;        // element i-1 of lane q at 2*lanes*(i-1) + q (+ lanes: imaginary)
  std::vector<double> target;    // |fx1(k)| of lane q at lanes*(k-1) + q
  std::vector<source_work> set;  // per lane
};

// Up to w.lanes sets at once, each given the rate and frate that
// moment_rate_set would give it from the same state, to the same bits. Lane
// q takes sets[q]; afterwards w.set[q] holds its target (bos), its phases
// (ran, phsav) and the rest of the work of moment_rate_set except xr. Every
// window must hold a sample.
void moment_rate_sets(const source_grid& g, double fphs, int niter, std::span<const lane_set> sets,
                      source_lanes_work& w);

}  // namespace varod
