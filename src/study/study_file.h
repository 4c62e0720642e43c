#pragma once

// The study file (TOML): which control file, stations, realisations and
// scenarios make up a study, and how its results are collected.
//
//   control = "../tavra2x-in.csv"     # the base control file
//   stations = "stations.csv"         # name, x, y, z (m, z depth down) [, vs30]
//   realisations = 30
//   seed = 2009                       # study seed, 1 to 2147483646
//   folder = "study"                  # optional; default: the study file's name without .toml
//   points_per_run = 51               # optional, 1 to 51
//   diagnostics = false               # optional; true keeps the source's CSV files
//
//   [[scenario]]                      # optional, any number; none: one scenario "base"
//   name = "fast-rupture"
//   hypocentre = [6800.0, 2900.0, 13900.0]   # m
//   stress_drop_factor = 1.5          # multiplies the stress drop of every sub-fault
//   rupture_velocity = 3000.0         # m/s
//   fphs = 1.0                        # Hz
//   niter = 2
//
//   [collect]                         # optional
//   periods = [0.1, 0.2, 1.0]         # s; default: the 21 periods of ground-motion models
//   damping = 0.05
//   lowcut = 0.1                      # Hz, optional: zero-phase Butterworth filters
//   highcut = 25.0                    # Hz, optional
//   order = 4
//   free_surface_factor = 1.0         # multiplies the simulated motion before the comparison
//
//   [model]                           # optional: the empirical model beside the simulation
//   vs30 = 760.0                      # m/s, for stations without their own
//
// Relative paths are taken from the study file's folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace varod::study {

// A study file that cannot be used: the message names the file, the line and
// the key.
struct study_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A rupture scenario: the base control file with a few values changed.
struct scenario {
  std::string name;
  std::optional<std::array<double, 3>> hypocentre;  // m
  std::optional<double> stress_drop_factor;
  std::optional<double> rupture_velocity;  // m/s
  std::optional<double> fphs;              // Hz
  std::optional<int> niter;
};

struct collect_settings {
  std::vector<double> periods;  // s, ascending
  double damping = 0.05;
  std::optional<double> lowcut, highcut;  // Hz
  int order = 4;
  double free_surface_factor = 1.0;
  double vs30 = 760.0;  // m/s, the empirical model's default site
};

struct study {
  std::filesystem::path file;      // the study file
  std::filesystem::path control;   // base control file
  std::filesystem::path stations;  // station file
  std::filesystem::path folder;    // where the runs and the summary go
  int realisations = 0;
  std::int64_t seed = 0;
  int points_per_run = 51;
  bool diagnostics = false;
  std::vector<scenario> scenarios;  // at least one
  collect_settings collect;
};

// The periods (s) at which ground-motion models are usually compared.
std::vector<double> standard_periods();

// Reads and checks a study file. Throws study_error.
study read_study(const std::filesystem::path& file);

// True for a name that can be part of a file name: letters, digits, '-', '_'
// and '.', not starting with '.'.
bool valid_name(const std::string& name);

}  // namespace varod::study
