/*
 * Writes and reads manifest.csv, the table with one line per run of a study. manifest_csv turns
 * the plan and one status per run into text. refresh_manifest collects those statuses from the run
 * folders and writes the file by rename. read_manifest parses the file back with split_csv_line,
 * checking the heading and the number of fields on each line.
 */
#include "study/manifest.h"

#include <sstream>

#include "study/files.h"

namespace varod::study {

namespace {

// read_manifest requires the first line to be exactly this heading, so the writer and the reader
// change together.
constexpr const char* kHeading =
    "run,scenario,realisation,delay_seed,phase_seed,batch,points,first_station,last_station,status,"
    "exit_status,message";

}  // namespace

std::string manifest_csv(const study_plan& plan, const std::vector<run_status>& status) {
  std::string out = std::string(kHeading) + "\n";
  for (std::size_t k = 0; k < plan.runs.size(); ++k) {
    const planned_run& r = plan.runs[k];
    // status is indexed alongside plan.runs, so it must be at least as long.
    const run_status& s = status[k];
    // points is end_station - first_station and the last station is end_station - 1, so each run's
    // station range must be non-empty; a negative exit_status is written as an empty field.
    out += r.id + ',' + plan.design.scenarios[r.scenario].name + ',' +
           std::to_string(r.realisation) + ',' + std::to_string(r.seeds.delay) + ',' +
           std::to_string(r.seeds.phase) + ',' + std::to_string(r.batch) + ',' +
           std::to_string(r.end_station - r.first_station) + ',' +
           plan.stations[r.first_station].name + ',' + plan.stations[r.end_station - 1].name + ',' +
           state_name(s.state) + ',' + (s.exit_status >= 0 ? std::to_string(s.exit_status) : "") +
           ',' + csv_field(s.message) + '\n';
  }
  return out;
}

std::vector<run_status> refresh_manifest(const study_plan& plan) {
  std::vector<run_status> status;
  status.reserve(plan.runs.size());
  for (const planned_run& r : plan.runs) status.push_back(read_run_status(run_folder(plan, r)));
  write_file_atomically(manifest_path(plan), manifest_csv(plan, status));
  return status;
}

std::vector<std::string> split_csv_line(const std::string& line) {
  // Starts with one empty field, so an empty line gives one field and each comma adds another:
  // x,"a, b",y gives three fields, the middle one a, b.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes, a doubled quote stands for one quote and a single quote ends the quoting.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        out.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.emplace_back();
    } else if (c != '\r') {
      out.back() += c;
    }
  }
  return out;
}

std::vector<manifest_row> read_manifest(const std::filesystem::path& path) {
  std::istringstream in(read_text_file(path));
  std::string line;
  if (!std::getline(in, line) || line != kHeading)
    throw io_error(path.string() + ": not a study manifest");
  std::vector<manifest_row> rows;
  int number = 1;
  while (std::getline(in, line)) {
    ++number;
    const std::vector<std::string> f = split_csv_line(line);
    if (f.size() != 12) {
      throw io_error(path.string() + ":" + std::to_string(number) + ": expected 12 fields");
    }
    manifest_row r;
    try {
      r.run = f[0];
      r.scenario = f[1];
      r.realisation = std::stoi(f[2]);
      r.delay_seed = std::stoi(f[3]);
      r.phase_seed = std::stoi(f[4]);
      r.batch = std::stoi(f[5]);
      r.points = std::stoi(f[6]);
    } catch (const std::exception&) {
      throw io_error(path.string() + ":" + std::to_string(number) + ": not a manifest row");
    }
    r.first_station = f[7];
    r.last_station = f[8];
    r.status = f[9];
    r.exit_status = f[10];
    r.message = f[11];
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace varod::study
