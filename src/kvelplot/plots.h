#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "motion/arrivals.h"

namespace varod::kvelplot {

// One observation point as the pictures name it, and its distance from the
// fault (km) when the log gives it: with many points the curves are
// coloured by it.
struct plot_point {
  std::string label;  // "Point 1 (6000, 2500, 0) m"
  std::optional<double> distance;
};

// What every picture states under its title, in two lines: the filter and
// the integration; the axes and the sign convention.
struct plot_notes {
  std::string first, second;
};

// A unit of length for numbers of a readable size: the largest of m, cm, mm,
// um and nm in which `peak_metres` is at least 1 (m for 0).
struct length_scale {
  std::string name;     // "cm"
  double metres = 1.0;  // metres per unit
};
length_scale readable_length(double peak_metres);

// True when PLplot has its PNG driver (pngcairo).
bool png_driver_available();

// Pictures drawn with PLplot, each in a child process of its own, so that
// nothing PLplot does (its error exit included) can end this one; up to
// `at_once` of them at a time. Each draws into the file open for writing as
// `fd`. finish() waits for all and throws output_error naming the first
// picture that failed, with the first line its process wrote on its error
// stream; the destructor waits for those still running.
class drawing_processes {
 public:
  explicit drawing_processes(int at_once);
  ~drawing_processes();
  drawing_processes(const drawing_processes&) = delete;
  drawing_processes& operator=(const drawing_processes&) = delete;

  void start(int fd, const std::string& name, const std::function<void(std::FILE*)>& draw);
  void finish();

 private:
  void wait_one();
  struct running {
    int pid;
    std::string name;
    std::FILE* messages;  // the error stream of the drawing process
  };
  int at_once_;
  std::vector<running> running_;
  std::string failure_;
};

// Acceleration, velocity and displacement of x, y and z against time, one
// panel each (three columns of three), with the first P and S arrivals.
// The series are in the output length unit L (metres_per_unit metres) per
// s^2, per s and plain; step dt (s).
void plot_motion(std::FILE* out, const plot_point& point, const plot_notes& notes, double dt,
                 const std::array<std::vector<double>, 3>& acc,
                 const std::array<std::vector<double>, 3>& vel,
                 const std::array<std::vector<double>, 3>& dis, double metres_per_unit,
                 const std::optional<motion::arrivals>& arrivals);

// Smoothed Fourier amplitude of acceleration (log-log) of x, y, z and the
// effective amplitude spectrum, one curve per point. freq in Hz; amp[p] holds
// x, y, z, EAS of point p in L/s.
void plot_fourier(std::FILE* out, const std::vector<plot_point>& points, const plot_notes& notes,
                  const std::vector<double>& freq,
                  const std::vector<std::array<std::vector<double>, 4>>& amp,
                  double metres_per_unit);

// PSA against period (log-log) of x, y, z, RotD50 and RotD100 at one damping
// ratio, one curve per point; periods shorter than 2 dt (beyond the band) are
// not drawn. psa[p] holds the five curves of point p in L/s^2.
void plot_psa(std::FILE* out, const std::vector<plot_point>& points, const plot_notes& notes,
              const std::vector<double>& periods, double dt, double damping,
              const std::vector<std::array<std::vector<double>, 5>>& psa, double metres_per_unit);

}  // namespace varod::kvelplot
