#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "motion/arrivals.h"
#include "motion/fault_distances.h"
#include "motion/ground_motion.h"
#include "motion/parameter_log.h"

namespace varod::kvelplot {

// What every file states about how its numbers were made.
struct table_context {
  std::string result;       // the result file read
  std::string sign;         // the sign convention and where it came from
  std::string filter;       // motion::filter_description
  std::string integration;  // how velocity and displacement were integrated
  std::string length;       // "m" or "cm"
  double x_azimuth = 0.0;   // degrees from north to the model's X axis
};

// One observation point as the files name it: its number (position in the
// result file) and, when the run's log gives them, its coordinates (m), its
// distances from the fault (m) and the arrivals of the waves there (s).
struct point_info {
  int number = 0;
  std::optional<motion::log_point> where;
  std::optional<motion::point_distances> distances;
  std::optional<motion::arrivals> arrivals;
};

// "01", "02", ... "51", "100": the point number in file names.
std::string two_digits(int n);

// The comment lines ("# ...") that open every table: what it holds, the
// result file, sign convention, filter, integration and the axes.
std::string header(const table_context& c, const std::string& what);

// The CSV of one point: per time sample, time (s), ax, ay, az, vx, vy, vz,
// dx, dy, dz.
std::string series_csv(const table_context& c, const point_info& p, const motion::point_motion& m);

// One row per point and component: coordinates, hypocentral distance, Rrup
// and Rjb (km), first P and last S arrival (s), PGA, PGV, PGD and their
// times, Arias intensity, CAV, and the 5-95 % and 5-75 % significant
// durations with their ends. Cells the log cannot give are empty.
std::string peaks_csv(const table_context& c, const std::vector<point_info>& points,
                      const std::vector<const motion::point_motion*>& motions);

// One row per point, damping and period: whether the period lies in the
// band (at least 2 dt), then PSA of x, y, z, RotD50, RotD100 (L/s^2), the
// same in g, PSV = PSA/w (L/s) and SD = PSA/w^2 (L).
std::string psa_csv(const table_context& c, const std::vector<point_info>& points,
                    const std::vector<const motion::point_motion*>& motions,
                    const std::vector<double>& periods);

// One row per point and frequency k*dom/(2 pi) Hz: Fourier amplitude of the
// acceleration of x, y, z, the effective amplitude spectrum and its
// Konno-Ohmachi smoothing (L/s).
std::string fourier_csv(const table_context& c, const std::vector<point_info>& points,
                        const std::vector<const motion::point_motion*>& motions, double dom);

// The motion in geographic components: up, north, east (z turned up; x and
// y turned by the azimuth of X from north), of acceleration, velocity or
// displacement as given.
std::array<std::vector<double>, 3> up_north_east(const std::array<std::vector<double>, 3>& xyz,
                                                 double x_azimuth);

// The three-component text file of broadband simulation platforms: a header
// naming the station, units and dt, then per sample time (s), north-south,
// east-west and up-down (up positive), tab-separated. `une` holds up, north,
// east in cm/s^2 (acceleration) or cm/s (velocity).
std::string bbp_text(const table_context& c, const std::string& station, double dt,
                     const std::array<std::vector<double>, 3>& une, bool velocity);

}  // namespace varod::kvelplot
