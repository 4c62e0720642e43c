#pragma once

// The small studies of the varod-study end-to-end tests: the 2 x 2 sub-fault
// fault of tests/study/small-control.csv at five stations, and the programs
// run on them as a user would.

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace varod::study_test {

// Writes base.csv, stations.csv and s.toml into `dir` and returns the study
// file. Five stations; with two points per run they make the batches (S1,
// S2), (S3, S4) and (S5), and S5 stands where S1 stands. `more` is added to
// the study file (other keys, scenarios).
std::filesystem::path write_study(const std::filesystem::path& dir, int realisations,
                                  const std::string& more = "", int points_per_run = 2);

// varod-study with `args` in `dir`, VAROD2009 naming the varod2009 under
// test unless `env` names another; `env` is a shell prefix of more
// assignments.
support::program_run study(const std::filesystem::path& dir, const std::vector<std::string>& args,
                           const std::string& env = "");

// The folder of a run of the study s.toml in `dir`.
std::filesystem::path run_dir(const std::filesystem::path& dir, const std::string& id);

// The status column of a run in the manifest of s.toml in `dir`.
std::string manifest_status(const std::filesystem::path& dir, const std::string& id);

// A varod2009 for tests that follow a run as it goes: writes `dir`/varod2009,
// which notes the OpenMP threads of each run in `dir`/threads.txt, then waits
// until `dir`/go exists and runs the real one (--version at once).
std::filesystem::path held_varod2009(const std::filesystem::path& dir);

// varod2009 run by hand on a run's control file: typed at the prompt in a
// fresh folder, all files written.
support::program_run by_hand(const std::filesystem::path& run);

}  // namespace varod::study_test
