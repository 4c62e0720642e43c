#pragma once

// The plan of a study: every run (scenario x realisation x station batch),
// its folder and its control file, and the study folder on disk.
//
//   FOLDER/manifest.csv       one row per run: id, scenario, realisation,
//                             seeds, batch, stations, status
//   FOLDER/inputs/            copies of the study file, base control file
//                             and station file the plan was made from
//   FOLDER/runs/ID/           control.csv and stations.csv of the run, then
//                             what the run leaves (run_status.h)

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "study/control_template.h"
#include "study/seeds.h"
#include "study/stations.h"
#include "study/study_file.h"

namespace varod::study {

struct planned_run {
  std::string id;            // "base-r07-b2": scenario, realisation, batch
  std::size_t scenario = 0;  // index into study::scenarios
  int realisation = 0;       // 1-based
  realisation_seeds seeds;
  int batch = 0;                                   // 1-based
  std::size_t first_station = 0, end_station = 0;  // the batch in the station list
};

struct study_plan {
  study design;  // what the study file asks for
  std::vector<station> stations;
  control_template base;
  std::vector<planned_run> runs;  // scenario, then realisation, then batch
};

// Reads the study file, its station file and base control file, and lists
// the runs. `folder`, when given, replaces the study file's folder. Throws
// study_error, station_error, control_error, io_error.
study_plan load_plan(const std::filesystem::path& study_file,
                     const std::optional<std::filesystem::path>& folder = std::nullopt);

std::filesystem::path run_folder(const study_plan& plan, const planned_run& run);
std::filesystem::path manifest_path(const study_plan& plan);

// The control file of a run, and its station list (name,x,y,z,vs30: the
// points of the control file in order).
std::string run_control_file(const study_plan& plan, const planned_run& run);
std::string run_stations_csv(const study_plan& plan, const planned_run& run);

// The run of that id, or nullptr.
const planned_run* find_run(const study_plan& plan, const std::string& id);

// Writes the study folder: the inputs, each run's folder with its control
// file and station list, and the manifest. A run folder that already holds
// the same control file is left as it is (a complete run stays complete); one
// with another control file and no complete run gets the new one. A complete
// run of another control file is refused (io_error would be wrong: it throws
// study_error naming the run), so that a changed study never mixes with the
// results of the old one.
void write_plan(const study_plan& plan);

}  // namespace varod::study
