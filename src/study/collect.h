#pragma once

// varod-study collect: the measures of every complete run, their statistics
// per scenario, station and measure, and the summary folder
//   FOLDER/summary/stations.csv, psa.csv, values.csv, psa-STATION.png,
//   distance.png, README.md
// written under a temporary name and put in place when complete.

#include <iosfwd>
#include <string>
#include <vector>

#include "study/plan.h"
#include "study/run_measures.h"

namespace varod::study {

struct collect_report {
  bool complete = false;             // every run was there
  bool written = false;              // the summary was written
  std::vector<std::size_t> missing;  // runs that are not complete (indices into plan.runs)
};

// Collects the study. Runs that are not complete are named on `err`; then,
// unless `allow_missing`, nothing is written. `measure` computes a run's
// measures, `fault` the fault from the first complete run (measure_run and
// fault_of_run for the program). Throws io_error when a file cannot be
// written, std::runtime_error when a run's files cannot be used.
collect_report collect_study(const study_plan& plan, bool allow_missing, std::ostream& out,
                             std::ostream& err, const measure_function& measure = measure_run,
                             const fault_function& fault = fault_of_run,
                             const std::string& study_version = "varod-study");

}  // namespace varod::study
