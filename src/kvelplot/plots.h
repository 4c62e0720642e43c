#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace varod::kvelplot {

// Names and units of the quantities in the pictures, e.g. "m" and "m/s^2".
struct plot_units {
  std::string length;  // "m" or "cm"
};

// One observation point as the pictures name it.
struct plot_point {
  std::string label;  // "Point 1 (6000, 2500, 0) m"
};

// True when PLplot has its PNG driver (pngcairo).
bool png_driver_available();

// Acceleration, velocity and displacement of the x, y and z components
// against time, three panels stacked, one colour per component, into `png`.
// Each array holds the x, y, z series with time step dt (s).
void plot_motion(const std::filesystem::path& png, const plot_point& point, double dt,
                 const std::array<std::vector<double>, 3>& acc,
                 const std::array<std::vector<double>, 3>& vel,
                 const std::array<std::vector<double>, 3>& dis, const plot_units& units);

// Fourier amplitude of acceleration (log-log), one panel per component, one
// curve per point. freq in Hz; amp[p][c] for point p and component c.
void plot_fourier(const std::filesystem::path& png, const std::vector<plot_point>& points,
                  const std::vector<double>& freq,
                  const std::vector<std::array<std::vector<double>, 3>>& amp,
                  const plot_units& units);

// 5%-damped PSA against period (log-log), panels x, y, z and RotD50, one curve
// per point. psa[p][c] for point p and c = x, y, z, RotD50.
void plot_psa(const std::filesystem::path& png, const std::vector<plot_point>& points,
              const std::vector<double>& periods,
              const std::vector<std::array<std::vector<double>, 4>>& psa, const plot_units& units);

}  // namespace varod::kvelplot
