#pragma once

// The time and frequency grid, and the options and observation points that
// follow the stochastic source in the control file: transient corners, the
// F-function and its diagnostic file, the Green-function choice, the sign of
// the results.

#include "model/model.h"
#include "textio/units.h"

namespace varod {

// ---------------------------------------------------------------------------
// Pure computations

// q truncated toward zero, as an int; NaN and anything beyond the int range
// come back as the largest int, so that the limit on the number of
// frequencies rejects them.
int truncate_saturating(double q);

// Frequency grid of a record of nt samples of dt s: step dom = 2 pi/(nt dt)
// rad/s, indices io1 = 1 to nom = nt dt/tmin (truncated).
freq_record frequency_grid(int nt, double dt, double tmin);

// The moment rates are made by a transform of 2*nom samples scaled by nt*dt:
// right only when nt is a power of two and 2*nom = nt (tmin = 2 dt).
bool grid_fits_transform(int nt, int nom);

// |F| at angular frequency om (rad/s) for nf sub-faults (snf = sqrt(nf)) and
// time constant tlc (s): the value written to F-func.csv.
double f_function_modulus(int iffun, double snf, double om, double tlc);

// True when the point lies at the centre of a sub-fault (distance 0), where
// the Green function is singular.
bool at_subfault_centre(double x, double y, double z, double xs, double ys, double zs);

// ---------------------------------------------------------------------------
// Logging and checks of the input stage

// Grid of the time records (rec3: record of dt and nt, rec5: of tmin): sets
// m.freq, logs it, and stops when 2*nom > mom or the grid does not fit the
// transform of the moment rates.
void set_up_grid(model& m, textio::units& io, long rec3, long rec5);

// Log of the transient corners.
void log_transient_corners(const model& m, textio::units& io);

// Log of the F-function choice and, with the diagnostic files, its console
// note and F-func.csv (unit 21).
void write_f_function(const model& m, textio::units& io, long record, bool diagnostics);

// Log of the Green-function choice and of the sign convention.
void log_green_choice(const model& m, textio::units& io);
void log_sign(const model& m, textio::units& io);

// Log of the number of observation points; one log record per point.
void log_point_count(const model& m, textio::units& io);
void log_point(const model& m, textio::units& io, int n, long record);

}  // namespace varod
