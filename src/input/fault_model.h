#pragma once

// The finite-fault model: a plane rectangle cut into nl x nw sub-faults,
// numbered k = (i-1)*nl + j for dip row i (1 = deepest) and strike column j.
// Lengths in m, velocities in m/s, times in s, density in g/cm^3, moment in
// dyne-cm, stress drop in bar, angles in radians.

#include "model/model.h"
#include "textio/units.h"

namespace varod {

// ---------------------------------------------------------------------------
// Pure computations

// nl*nw without overflow: a product above the largest int comes back as the
// largest int, which every limit check rejects.
int subfault_count(int nl, int nw);

// Total seismic moment of the fault and its magnitudes.
struct seismic_moment {
  double fdavg = 0;   // average slip, m
  double sm = 0;      // rigidity rho*vs^2
  double sm0 = 0;     // moment sm*fdavg*L*W*1e10, dyne-cm
  double sm0avg = 0;  // sm0/nf
  double smw = 0;     // Mw = (log10 sm0 - 16.1)/1.5 (Hanks and Kanamori 1979)
  double smj = 0;     // Mj = (log10 sm0 - 17.72)/1.17 (Takemura 1990)
};
seismic_moment fault_moment(double fdsum, int nf, double rho, double vs, double slength,
                            double dwidth);

// Corner frequency (Hz) of a sub-fault of stress drop sdrop (bar) when the
// moment ssm0 = sm0/nf^1.5 (dyne-cm) is released in a medium of S velocity
// vs (m/s, taken in km/s): 4.9e6 (sdrop/ssm0)^(1/3) vs/1000.
double corner_frequency(double sdrop, double ssm0, double vs);

// Where the fault lies. The origin is the corner at the start of the strike
// direction on the deepest edge; the rows climb up-dip towards the horizontal
// direction (sin strike, -cos strike).
struct fault_plane {
  double xflt = 0, yflt = 0, zflt = 0;  // origin, m
  double strike = 0, dip = 0;           // radians
  double sublen = 0, subwid = 0;        // sub-fault size, m
  int nl = 0, nw = 0;
};

// Centre line of dip row i: its horizontal distance dc from the origin and
// its depth zc = zflt - tan(dip)*dc (the depth of the row's centre line).
struct dip_row {
  double dc = 0;
  double zc = 0;
};
dip_row dip_row_centre(const fault_plane& p, int i);

struct point3 {
  double x = 0, y = 0, z = 0;
};
// Centre of the sub-fault in dip row i and strike column j.
point3 subfault_centre(const fault_plane& p, int i, int j);

// Centres of every sub-fault, their distance r from the hypocentre, and the
// hypocentral sub-fault: the nearest centre, the lowest index on a tie.
struct subfault_layout {
  array1<double, nc_flt> xs, ys, zs, r;
  int ihyp = 1;
};
subfault_layout place_subfaults(const fault_plane& p, const hypo_record& h);

// Random part of the rupture delays: tdelay(k) += |g|*dtime for k = 1..nf in
// ascending order except ihyp, one draw g of gasdev(idum) each, so nf - 1
// draws in all.
void add_random_delays(array1<double, nc_flt>& tdelay, int nf, int ihyp, double dtime, int& idum,
                       gasdev_spare& spare);

// ---------------------------------------------------------------------------
// The fault stage of the input: from the fault records to the sub-fault
// sources, with the console summary and the source listing of the log.

// Values of the fault records that the model records do not keep.
struct fault_input {
  double slength = 0, dwidth = 0;  // fault size, m
  double delay = 0;                // starting time of the rupture, s
  double dtime = 0;                // average random delay, s
  double xflt = 0, yflt = 0, zflt = 0;
  array1<double, nc_flt> sdrop;     // stress drop of each sub-fault, bar
  array1<long, nc_flt> row_record;  // record of the control file that held row k
  double fdsum = 0;                 // sum of the slips, m
  // Records of the fault size (L, W, nl, nw), the rupture (strike, dip,
  // delays, vr), the hypocentre and the fault origin, for messages.
  long size_record = 0, rupture_record = 0, hypocentre_record = 0, origin_record = 0;
};

// Moment and magnitudes (console), corner frequencies, centres, rupture
// times with their random part, the fault summary and the source listing
// (log). Rejects a moment that is not a positive finite number, a corner
// frequency that is not positive, and positions or delays that overflow.
void set_up_fault(model& m, textio::units& io, const fault_input& in);

}  // namespace varod
