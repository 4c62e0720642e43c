#pragma once

// The statistics of a study over its realisations, per scenario, station and
// measure, with the empirical model beside them; and the files of the
// summary folder made from them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "study/bssa14.h"
#include "study/plan.h"
#include "study/run_measures.h"
#include "study/statistics.h"

namespace varod::study {

// A measure: PGA, PGV, or PSA at a period.
struct measure {
  std::string name;   // "PGA", "PGV", "PSA"
  double period = 0;  // s, for PSA; kPga or kPgv otherwise (the model's key)
  std::string unit;   // "g" or "cm/s"
};

struct station_summary {
  std::size_t station = 0;  // index into the plan's stations
  double rjb_km = 0;
  double vs30 = 0;
  // Per measure (order of study_summary::measures): the value of each
  // realisation that has one (realisation number, value in the measure's
  // unit, times the free-surface factor), their statistics (count 0: none),
  // and the model's median and sigma.
  std::vector<std::vector<std::pair<int, double>>> values;
  std::vector<log_statistics> stats;
  std::vector<std::optional<gmm_value>> model;
};

struct scenario_summary {
  std::string name;
  double mw = 0;
  double mean_rake = 0;  // degrees
  faulting mechanism = faulting::unspecified;
  std::vector<station_summary> stations;  // in the order of the station file
};

struct study_summary {
  std::vector<measure> measures;  // PGA, PGV, then PSA at each period
  std::vector<scenario_summary> scenarios;
  std::vector<std::size_t> missing;  // runs (indices into plan.runs) without measures
  std::size_t complete = 0;          // runs with measures
};

// The measures of a study: PGA, PGV and PSA at each collect period.
std::vector<measure> study_measures(const collect_settings& settings);

// Statistics from the measures of each run (`per_run[k]` for plan.runs[k];
// std::nullopt for a run that is missing), with the model for the `fault`
// (its Rjb per station of the plan). Simulated values are converted to g and
// cm/s and multiplied by the free-surface factor. Throws std::runtime_error
// when a run has the wrong number of stations or periods, or a value that is
// not positive and finite.
study_summary summarise(const study_plan& plan,
                        const std::vector<std::optional<run_measures>>& per_run,
                        const fault_facts& fault);

// The summary files (long format, one row per scenario, station, measure).
std::string values_csv(const study_plan& plan, const study_summary& s);
std::string stations_csv(const study_plan& plan, const study_summary& s);
std::string psa_csv(const study_plan& plan, const study_summary& s);

// summary/README.md: what was run and what each file holds.
struct readme_facts {
  std::string varod2009_version;
  std::string study_version;
  std::vector<std::string> pictures;
};
std::string summary_readme(const study_plan& plan, const study_summary& s,
                           const readme_facts& facts);

}  // namespace varod::study
