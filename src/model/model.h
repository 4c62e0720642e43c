#pragma once

// The model of one run: eleven records shared by every stage, filled by the
// input stage in control-file order and only read afterwards (the stochastic
// source fills its own option members). Units: m, m/s, s, Hz, rad/s, g/cm^3,
// dyne-cm, bar; angles in degrees as read, radians after set-up. X and Y are
// horizontal, Z is depth positive down, strike runs from X towards Y.

#include "model/arrays.h"
#include "model/limits.h"

namespace varod {

// The medium.
struct strc_record {
  double rho = 0;  // density, g/cm^3
  double vp = 0;   // P velocity, m/s
  double qp = 0;   // floor and scale of Qp; 0 switches P attenuation off
  double fp = 0;   // frequency exponent of Qp
  double vs = 0;   // S velocity, m/s
  double qs = 0;   // floor and scale of Qs; 0 switches S attenuation off
  double fs = 0;   // frequency exponent of Qs
};

struct ntime_record {
  int nt = 0;  // number of time samples
};

struct time_record {
  double dt = 0;    // time step, s
  double tmin = 0;  // minimum period, s
};

// Frequency grid: index io stands for io*dom rad/s.
struct freq_record {
  double dom = 0;  // frequency step, rad/s: 2 pi / (nt dt)
  int io1 = 0;     // first frequency index of synthesis and output: 1
  int nom = 0;     // last frequency index: nt dt / tmin truncated
};

struct iflt_record {
  int nf = 0;      // number of sub-faults, nl*nw
  int nl = 0;      // sub-faults along strike
  int nw = 0;      // sub-faults along dip
  int igreen = 0;  // 0 complete, 1 far-field P and S, 2 far-field S, 3 far-field P
  int iffun = 0;   // 0 sinc F-function, other single-pole
};

// Options of the stochastic source and the one random-generator state.
struct nboore_record {
  int niter = 0;  // correction iterations
  int idum = 0;   // generator state, updated in place by every draw
};

// The fault and its sub-faults; per-sub-fault arrays are indexed k = 1..nf,
// k = (i-1)*nl + j for dip row i and strike column j.
struct flt_record {
  double strike = 0;              // degrees as read, radians after set-up
  double dip = 0;                 // degrees as read, radians after set-up
  array1<double, nc_flt> rake;    // degrees as read, radians after set-up
  double sublen = 0;              // sub-fault length along strike, m
  double subwid = 0;              // sub-fault width along dip, m
  array1<double, nc_flt> disl;    // slip, m
  double vr = 0;                  // rupture velocity, m/s
  double tlc = 0;                 // time constant of the F-function, s
  array1<double, nc_flt> pfmax;   // exponent of the fmax high-cut filter
  array1<double, nc_flt> xs;      // sub-fault centre X, m
  array1<double, nc_flt> ys;      // sub-fault centre Y, m
  array1<double, nc_flt> tdelay;  // rupture time + start time + random delay, s
  array1<double, nc_flt> zs;      // sub-fault centre depth, m
  array1<double, nc_flt> fc;      // corner frequency, Hz
  array1<double, nc_flt> fmax;    // high-cut frequency, Hz
};

struct hypo_record {
  double xh = 0, yh = 0, zh = 0;  // hypocentre, m
};

struct radiation_record {
  double ftr1 = 0;  // below: true radiation pattern, Hz
  double ftr2 = 0;  // above: homogeneous radiation, Hz
  double fphs = 0;  // random phases are damped below this frequency, Hz
};

struct obs_record {
  array1<double, nc_obs> xo, yo, zo;  // observation points, m
  int nob = 0;                        // number of points
};

struct sign_record {
  int isign = 0;  // 1: imaginary parts of the results change sign
};

// The spare deviate of the Gaussian generator, kept for the whole run.
struct gasdev_spare {
  int iset = 0;     // 1 while a spare is held
  double gset = 0;  // the spare
};

struct model {
  strc_record strc;
  ntime_record ntime;
  time_record time;
  freq_record freq;
  iflt_record iflt;
  nboore_record nboore;
  flt_record flt;
  hypo_record hypo;
  radiation_record radiation;
  obs_record obs;
  sign_record sign;
  gasdev_spare spare;
};

// The five large arrays, allocated once and zero-filled, alive for the whole run.
struct large_arrays {
  array2<cplx> gx{mom, mob}, gy{mom, mob}, gz{mom, mob};  // result spectra (frequency, point)
  array3<cplx> frate{mom, mfl, 2};   // moment-rate spectra (frequency, sub-fault, set)
  array3<double> rate{mom, mfl, 2};  // moment-rate time functions (sample, sub-fault, set)
};

}  // namespace varod
