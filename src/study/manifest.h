#pragma once

// manifest.csv: one row per run of the study, in the order of the plan.
//
//   run,scenario,realisation,delay_seed,phase_seed,batch,points,first_station,last_station,status,exit_status,message
//
// status is done, failed or pending as the run folders showed when the
// manifest was last written (by plan and by run); exit_status and message
// are those of the last attempt that ended (empty when none did).

#include <filesystem>
#include <string>
#include <vector>

#include "study/plan.h"
#include "study/run_status.h"

namespace varod::study {

struct manifest_row {
  std::string run, scenario;
  int realisation = 0, delay_seed = 0, phase_seed = 0, batch = 0, points = 0;
  std::string first_station, last_station;
  std::string status;
  std::string exit_status;  // empty or a number
  std::string message;
};

// The manifest's text; `status` has one element per run of the plan.
std::string manifest_csv(const study_plan& plan, const std::vector<run_status>& status);

// Reads the statuses of every run from its folder and writes the manifest.
// Returns the statuses. Throws io_error.
std::vector<run_status> refresh_manifest(const study_plan& plan);

// Reads a manifest written by manifest_csv. Throws io_error when it cannot be
// read or is not a manifest.
std::vector<manifest_row> read_manifest(const std::filesystem::path& path);

// Splits one CSV line into fields (quoted fields may hold commas and "").
std::vector<std::string> split_csv_line(const std::string& line);

}  // namespace varod::study
