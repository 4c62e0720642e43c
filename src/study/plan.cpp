/*
 * Builds a study's plan from its study file and writes it out. load_plan reads the study, the
 * stations and the base control file, then lists runs by scenario, then realisation, then station
 * batch. run_folder, run_control_file and run_stations_csv derive each run's folder and inputs
 * from the plan. write_plan copies the inputs into the study folder, brings each run folder up to
 * the plan and refreshes the manifest.
 */
#include "study/plan.h"

#include "study/files.h"
#include "study/manifest.h"
#include "study/run_status.h"

namespace varod::study {

namespace {

// n written with at least as many digits as `widest`, zeros in front.
std::string padded(int n, int widest) {
  // Pads to the number of digits in widest: with widest 120, n = 7 gives "007"; an n with more
  // digits than widest is left as it is.
  const std::string w = std::to_string(widest);
  std::string s = std::to_string(n);
  if (s.size() < w.size()) s.insert(0, w.size() - s.size(), '0');
  return s;
}

}  // namespace

study_plan load_plan(const std::filesystem::path& study_file,
                     const std::optional<std::filesystem::path>& folder) {
  study_plan p;
  p.design = read_study(study_file);
  // --folder replaces the folder that the study file names.
  if (folder) p.design.folder = *folder;
  p.stations = read_stations(p.design.stations);
  p.base = scan_control_file(read_text_file(p.design.control), p.design.control.string());

  const std::vector<batch> batches = split_batches(p.stations.size(), p.design.points_per_run);
  const std::vector<realisation_seeds> seeds = study_seeds(p.design.seed, p.design.realisations);
  // Scenario is outermost and batch innermost: every batch of realisation 1 comes before
  // realisation 2, and this order is the plan's order in the manifest.
  for (std::size_t sc = 0; sc < p.design.scenarios.size(); ++sc) {
    for (int r = 1; r <= p.design.realisations; ++r) {
      for (std::size_t b = 0; b < batches.size(); ++b) {
        planned_run run;
        run.scenario = sc;
        run.realisation = r;
        // Realisation r takes the r-th pair of seeds, so every scenario and batch of that
        // realisation shares the same seeds.
        run.seeds = seeds[static_cast<std::size_t>(r - 1)];
        run.batch = static_cast<int>(b + 1);
        run.first_station = batches[b].first;
        run.end_station = batches[b].end;
        // With 10 realisations and 3 batches, batch 2 of realisation 3 in a scenario named s gets
        // the id "s-r03-b2".
        run.id = p.design.scenarios[sc].name + "-r" + padded(r, p.design.realisations) + "-b" +
                 padded(run.batch, static_cast<int>(batches.size()));
        p.runs.push_back(std::move(run));
      }
    }
  }
  return p;
}

std::filesystem::path run_folder(const study_plan& plan, const planned_run& run) {
  return plan.design.folder / "runs" / run.id;
}

std::filesystem::path manifest_path(const study_plan& plan) {
  return plan.design.folder / "manifest.csv";
}

const planned_run* find_run(const study_plan& plan, const std::string& id) {
  for (const planned_run& r : plan.runs) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

std::string run_control_file(const study_plan& plan, const planned_run& run) {
  const scenario& sc = plan.design.scenarios[run.scenario];
  control_changes c;
  c.delay_seed = run.seeds.delay;
  c.phase_seed = run.seeds.phase;
  for (std::size_t k = run.first_station; k < run.end_station; ++k) {
    const station& s = plan.stations[k];
    c.points.push_back({s.name, s.x, s.y, s.z});
  }
  c.hypocentre = sc.hypocentre;
  c.stress_drop_factor = sc.stress_drop_factor;
  c.rupture_velocity = sc.rupture_velocity;
  c.fphs = sc.fphs;
  c.niter = sc.niter;
  return make_control_file(plan.base, c);
}

std::string run_stations_csv(const study_plan& plan, const planned_run& run) {
  std::string out = "name,x,y,z,vs30\n";
  for (std::size_t k = run.first_station; k < run.end_station; ++k) {
    const station& s = plan.stations[k];
    // A station without its own vs30 takes the study's collect default.
    const double vs30 = s.vs30 ? *s.vs30 : plan.design.collect.vs30;
    out += s.name + ',' + number_text(s.x) + ',' + number_text(s.y) + ',' + number_text(s.z) + ',' +
           number_text(vs30) + '\n';
  }
  return out;
}

void write_plan(const study_plan& plan) {
  make_folder(plan.design.folder / "inputs");
  write_file_atomically(plan.design.folder / "inputs" / "study.toml",
                        read_text_file(plan.design.file));
  write_file_atomically(plan.design.folder / "inputs" / "control.csv",
                        read_text_file(plan.design.control));
  write_file_atomically(plan.design.folder / "inputs" / "stations.csv",
                        read_text_file(plan.design.stations));

  for (const planned_run& run : plan.runs) {
    const std::filesystem::path dir = run_folder(plan, run);
    const std::string control = run_control_file(plan, run);
    std::error_code ec;
    // An existing folder whose control file matches the plan is left alone, so completed runs are
    // kept.
    if (std::filesystem::exists(dir / kControlFile, ec)) {
      if (read_text_file(dir / kControlFile) == control) continue;
      // A changed control file over a complete run is refused, since its results would not belong
      // to this plan; a run that is not complete goes through clear_exit and gets new inputs.
      if (read_run_status(dir).state == run_state::done) {
        throw study_error(
            dir.string() +
            " holds a complete run of another control file: the study has changed since "
            "it ran. Remove the study folder, or give the study another folder");
      }
      clear_exit(dir);
    }
    make_folder(dir);
    // The stations file is written first and the control file last: the check above looks for the
    // control file, so a write cut off between the two is done again next time.
    write_file_atomically(dir / kStationsFile, run_stations_csv(plan, run));
    write_file_atomically(dir / kControlFile, control);
  }
  // The manifest is written last, from the folders as they now stand.
  refresh_manifest(plan);
}

}  // namespace varod::study
