/*
 * Turns a study's per-run measures into statistics per scenario and station, and writes them as
 * CSV tables and a Markdown readme. summarise first builds one station list with the model's
 * values and gives a copy to every scenario, since magnitude, rake and distances do not depend on
 * the scenario. It then files each collected run's values under its scenario and stations,
 * converted to g or cm/s and scaled by the free-surface factor, and finally computes log
 * statistics per station and measure. The writers read that summary, relying on study_measures'
 * order: PGA, PGV, then one PSA per period, so stations_csv takes indices 0 and 1 and psa_csv
 * takes 2 onwards.
 */
#include "study/summary.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "motion/intensity.h"

namespace varod::study {

namespace {

constexpr double kGravity = motion::standard_gravity;  // m/s^2 per g

// printf-style formatting into a std::string.
template <typename... Args>
std::string fmt(const char* format, Args... args) {
  // Output longer than 255 characters is cut to what fits the buffer, and a formatting error gives
  // an empty string.
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, format, args...);
  return std::string(buf, static_cast<std::size_t>(n < 0 ? 0 : std::min<int>(n, sizeof buf - 1)));
}

// Six significant digits: 0.000123456789 prints as 0.000123457, and 25 prints as 25.
std::string number(double v) { return fmt("%.6g", v); }
std::string optional_number(const std::optional<double>& v) {
  return v ? number(*v) : std::string();
}

// The columns count,geometric_mean,sigma_ln,p16,p84,bssa14_median,bssa14_sigma_ln.
std::string statistics_columns(const log_statistics& st, const std::optional<gmm_value>& model) {
  // There are always seven columns: empty commas stand in for statistics when the count is zero
  // and for a missing model value.
  std::string out = std::to_string(st.count);
  if (st.count > 0) {
    // sigma_ln may be empty on its own, for example with a single realisation.
    out += ',' + number(st.geometric_mean) + ',' + optional_number(st.sigma_ln) + ',' +
           number(st.p16) + ',' + number(st.p84);
  } else {
    out += ",,,,";
  }
  if (model) {
    out += ',' + number(model->median) + ',' + number(model->sigma_ln);
  } else {
    out += ",,";
  }
  return out;
}

std::string periods_text(const std::vector<double>& periods) {
  std::string out;
  for (double p : periods) out += (out.empty() ? "" : ", ") + number(p);
  return out;
}

}  // namespace

std::vector<measure> study_measures(const collect_settings& settings) {
  // Indices 0 and 1 are always PGA and PGV; every CSV writer and the value order in summarise
  // depend on this.
  std::vector<measure> m = {{"PGA", kPga, "g"}, {"PGV", kPgv, "cm/s"}};
  for (double t : settings.periods) m.push_back({"PSA", t, "g"});
  return m;
}

study_summary summarise(const study_plan& plan,
                        const std::vector<std::optional<run_measures>>& per_run,
                        const fault_facts& fault) {
  const collect_settings& cs = plan.design.collect;
  study_summary out;
  out.measures = study_measures(cs);
  const std::size_t nm = out.measures.size();

  // Checked before fault.rjb is indexed per station below.
  if (fault.rjb.size() != plan.stations.size()) {
    throw std::runtime_error("the fault's distances are for " + std::to_string(fault.rjb.size()) +
                             " stations, not " + std::to_string(plan.stations.size()));
  }
  // The stations with the model's values: the scenarios change neither the
  // fault's magnitude and faulting nor the distances, so they share them.
  const faulting mechanism = faulting_of_rake(fault.mean_rake);
  std::vector<station_summary> stations;
  for (std::size_t i = 0; i < plan.stations.size(); ++i) {
    const station& st = plan.stations[i];
    station_summary s;
    s.station = i;
    // Distances are given in metres: 12500 becomes 12.5 km.
    s.rjb_km = fault.rjb[i] / 1000.0;
    // A station's own Vs30 wins over the study's default.
    s.vs30 = st.vs30 ? *st.vs30 : cs.vs30;
    s.values.resize(nm);
    s.stats.resize(nm);
    const gmm_site site{fault.mw, s.rjb_km, s.vs30, mechanism};
    for (const measure& m : out.measures) {
      // The model's PSA is 5 %-damped.
      const bool comparable = m.name != "PSA" || std::fabs(cs.damping - 0.05) < 1e-12;
      s.model.push_back(comparable ? bssa14(m.period, site) : std::nullopt);
    }
    stations.push_back(std::move(s));
  }
  for (const scenario& sc : plan.design.scenarios) {
    scenario_summary ss;
    ss.name = sc.name;
    ss.mw = fault.mw;
    ss.mean_rake = fault.mean_rake;
    ss.mechanism = mechanism;
    // Each scenario gets its own copy, so the values filled in below stay apart.
    ss.stations = stations;
    out.scenarios.push_back(std::move(ss));
  }

  for (std::size_t k = 0; k < plan.runs.size(); ++k) {
    const planned_run& run = plan.runs[k];
    // per_run is indexed like plan.runs; a missing run only lands in missing and adds to no
    // statistic.
    if (!per_run[k]) {
      out.missing.push_back(k);
      continue;
    }
    ++out.complete;
    const run_measures& rm = *per_run[k];
    // end_station is exclusive, so a batch from station 10 to 20 must carry 10 stations.
    if (rm.stations.size() != run.end_station - run.first_station) {
      throw std::runtime_error("run " + run.id + ": measures of " +
                               std::to_string(rm.stations.size()) + " points for a batch of " +
                               std::to_string(run.end_station - run.first_station));
    }
    for (std::size_t j = 0; j < rm.stations.size(); ++j) {
      const station_measures& sm = rm.stations[j];
      const std::size_t i = run.first_station + j;
      if (sm.psa.size() != cs.periods.size()) {
        throw std::runtime_error("run " + run.id + ": PSA at " + std::to_string(sm.psa.size()) +
                                 " periods, not " + std::to_string(cs.periods.size()));
      }
      // Built in the order of out.measures; PGV goes from m/s to cm/s (0.25 becomes 25) and
      // accelerations from m/s^2 to g.
      std::vector<double> v = {sm.pga / kGravity, sm.pgv * 100.0};
      for (double p : sm.psa) v.push_back(p / kGravity);
      station_summary& s = out.scenarios[run.scenario].stations[i];
      for (std::size_t m = 0; m < nm; ++m) {
        const double x = v[m] * cs.free_surface_factor;
        // The negated test also catches NaN; it guarantees that every logarithm taken later is
        // defined.
        if (!(x > 0) || !std::isfinite(x)) {
          throw std::runtime_error("run " + run.id + ", station " + plan.stations[i].name + ": " +
                                   out.measures[m].name + " = " + number(x) +
                                   " is not positive and finite");
        }
        // Each value keeps its realisation, which values.csv prints.
        s.values[m].emplace_back(run.realisation, x);
      }
    }
  }

  for (scenario_summary& ss : out.scenarios) {
    for (station_summary& s : ss.stations) {
      for (std::size_t m = 0; m < nm; ++m) {
        // A measure with no values keeps its default statistics.
        if (s.values[m].empty()) continue;
        std::vector<double> x;
        for (const auto& [r, v] : s.values[m]) x.push_back(v);
        s.stats[m] = log_statistics_of(x);
      }
    }
  }
  return out;
}

std::string values_csv(const study_plan& plan, const study_summary& s) {
  // One row per value, in long format; period_s is filled only for PSA.
  std::string out = "scenario,station,realisation,measure,period_s,unit,value\n";
  for (const scenario_summary& ss : s.scenarios) {
    for (const station_summary& st : ss.stations) {
      for (std::size_t m = 0; m < s.measures.size(); ++m) {
        const measure& me = s.measures[m];
        for (const auto& [r, v] : st.values[m]) {
          out += ss.name + ',' + plan.stations[st.station].name + ',' + std::to_string(r) + ',' +
                 me.name + ',' + (me.name == "PSA" ? number(me.period) : "") + ',' + me.unit + ',' +
                 number(v) + '\n';
        }
      }
    }
  }
  return out;
}

std::string stations_csv(const study_plan& plan, const study_summary& s) {
  std::string out =
      "scenario,station,x_m,y_m,z_m,vs30_m_s,rjb_km,mw,faulting,measure,unit,count,"
      "geometric_mean,sigma_ln,p16,p84,bssa14_median,bssa14_sigma_ln\n";
  for (const scenario_summary& ss : s.scenarios) {
    for (const station_summary& st : ss.stations) {
      const station& p = plan.stations[st.station];
      // Only PGA and PGV go here; PSA rows go to psa.csv.
      for (std::size_t m = 0; m < 2; ++m) {
        out += ss.name + ',' + p.name + ',' + number(p.x) + ',' + number(p.y) + ',' + number(p.z) +
               ',' + number(st.vs30) + ',' + fmt("%.3f", st.rjb_km) + ',' + fmt("%.3f", ss.mw) +
               ',' + faulting_name(ss.mechanism) + ',' + s.measures[m].name + ',' +
               s.measures[m].unit + ',' + statistics_columns(st.stats[m], st.model[m]) + '\n';
      }
    }
  }
  return out;
}

std::string psa_csv(const study_plan& plan, const study_summary& s) {
  std::string out =
      "scenario,station,rjb_km,vs30_m_s,period_s,damping,unit,count,geometric_mean,sigma_ln,"
      "p16,p84,bssa14_median,bssa14_sigma_ln\n";
  const double damping = plan.design.collect.damping;
  for (const scenario_summary& ss : s.scenarios) {
    for (const station_summary& st : ss.stations) {
      for (std::size_t m = 2; m < s.measures.size(); ++m) {
        out += ss.name + ',' + plan.stations[st.station].name + ',' + fmt("%.3f", st.rjb_km) + ',' +
               number(st.vs30) + ',' + number(s.measures[m].period) + ',' + number(damping) + ',' +
               s.measures[m].unit + ',' + statistics_columns(st.stats[m], st.model[m]) + '\n';
      }
    }
  }
  return out;
}

std::string summary_readme(const study_plan& plan, const study_summary& s,
                           const readme_facts& facts) {
  const study& sd = plan.design;
  const collect_settings& cs = sd.collect;
  // The batch count is worked out again from the station count and points_per_run, for the text
  // only.
  const std::size_t batches = split_batches(plan.stations.size(), sd.points_per_run).size();
  std::string out = "# Study summary\n\n## What was run\n\n";

  out += "- Study file: `" + sd.file.lexically_normal().string() +
         "` (copied to `../inputs/study.toml`).\n";
  out += "- Base control file: `" + sd.control.lexically_normal().string() + "`; stations: `" +
         sd.stations.lexically_normal().string() + "`, " + std::to_string(plan.stations.size()) +
         " stations in " + std::to_string(batches) + " batches of at most " +
         std::to_string(sd.points_per_run) + " points.\n";

  out += "- Scenarios (" + std::to_string(sd.scenarios.size()) + "):";
  for (std::size_t k = 0; k < sd.scenarios.size(); ++k) {
    const scenario& sc = sd.scenarios[k];
    std::vector<std::string> changes;
    if (sc.hypocentre) {
      const auto& h = *sc.hypocentre;
      changes.push_back("hypocentre (" + number(h[0]) + ", " + number(h[1]) + ", " + number(h[2]) +
                        ") m");
    }
    if (sc.stress_drop_factor)
      changes.push_back("stress drops x " + number(*sc.stress_drop_factor));
    if (sc.rupture_velocity) {
      changes.push_back("rupture velocity " + number(*sc.rupture_velocity) + " m/s");
    }
    if (sc.fphs) changes.push_back("fphs " + number(*sc.fphs) + " Hz");
    if (sc.niter) changes.push_back("niter " + std::to_string(*sc.niter));
    std::string text;
    for (const std::string& c : changes) text += (text.empty() ? "" : ", ") + c;
    out += " `" + sc.name + "` (" + (text.empty() ? "the base control file" : text) + ")";
    // Scenarios are separated by semicolons, and the last one ends the sentence.
    out += k + 1 == sd.scenarios.size() ? ".\n" : ";";
  }

  out += "- Realisations: " + std::to_string(sd.realisations) + " per scenario, study seed " +
         std::to_string(sd.seed) +
         ". Realisation r has the delay seed x(r) of the Park-Miller sequence x(0) = seed, "
         "x(k) = 16807 x(k-1) mod (2^31 - 1), leaving out 123459876 and 2024023771 (at which "
         "the generator is stuck at zero), and the phase seed 1 + (seed + 500 (r - 1)) mod 999; "
         "the same in every scenario and station batch (`../manifest.csv` lists them).\n";

  out += "- Runs: " + std::to_string(plan.runs.size()) + ", of which " +
         std::to_string(s.complete) + " collected";
  if (!s.missing.empty()) {
    out += "; missing (not complete, left out of every statistic):";
    for (std::size_t k : s.missing) {
      const planned_run& r = plan.runs[k];
      // end_station is exclusive, so its last station is at end_station - 1.
      out += " " + r.id + " (stations " + plan.stations[r.first_station].name + " to " +
             plan.stations[r.end_station - 1].name + ")";
    }
  }
  out += ".\n";
  out += "- Programs: " +
         (facts.varod2009_version.empty() ? std::string("varod2009") : facts.varod2009_version) +
         "; " + facts.study_version + ".\n\n";

  out += "## How the numbers were made\n\n";
  out +=
      "- From each run's `grfault.axyz` and `fort.10`, as kvelplot computes them: the "
      "acceleration and velocity of x and y (the horizontal axes of the model)";
  // The filter clause appears only when at least one cut is set, and each cut is named only when
  // present.
  if (cs.lowcut || cs.highcut) {
    out += ", filtered by zero-phase Butterworth filters of order " + std::to_string(cs.order);
    if (cs.lowcut) out += ", low cut " + number(*cs.lowcut) + " Hz";
    if (cs.highcut) out += ", high cut " + number(*cs.highcut) + " Hz";
  }
  out += "; PGA and PGV (largest samples) and PSA (" + number(cs.damping * 100) +
         " % damping, periods " + periods_text(cs.periods) +
         " s; the oscillators driven by the motion as its spectrum defines it between the "
         "samples) as RotD50, the median over horizontal directions.\n";
  out +=
      "- The model is of a full space without a free surface. Every simulated value here is "
      "multiplied by the free-surface factor " +
      number(cs.free_surface_factor) +
      (cs.free_surface_factor == 1.0 ? " (motion of the full space, not at a free surface).\n"
                                     : " (for motion at the free surface).\n");
  out +=
      "- Per scenario, station and measure, over the realisations: the geometric mean (exp of "
      "the mean of ln), the sample standard deviation of ln (n - 1; empty for one "
      "realisation), the 16th and 84th percentiles (linear between the sorted values) and the "
      "count.\n";
  // The first scenario's magnitude and mechanism stand for all of them, since summarise gives
  // every scenario the same ones.
  if (!s.scenarios.empty()) {
    const scenario_summary& ss = s.scenarios.front();
    out +=
        "- Empirical model: Boore, Stewart, Seyhan and Atkinson (2014), NGA-West2, global, no "
        "basin term: median and total sigma of RotD50, for Mw " +
        fmt("%.3f", ss.mw) + " (from the seismic moment in the runs' `fort.10`), " +
        faulting_name(ss.mechanism) + " faulting (slip-weighted mean rake " +
        fmt("%.1f", ss.mean_rake) +
        " degrees), Rjb of each station from the surface projection of the sub-faults that "
        "slip, and the Vs30 of each station (default " +
        number(cs.vs30) + " m/s). PGA and PSA in g, PGV in cm/s.\n";
  }

  out += "\n## Files\n\n| file | what it holds |\n|---|---|\n";
  out +=
      "| `stations.csv` | per scenario and station: position, Vs30, Rjb, Mw, faulting, and for "
      "PGA (g) and PGV (cm/s) the count, geometric mean, sigma of ln, 16th and 84th "
      "percentiles, and the model's median and sigma of ln |\n";
  out += "| `psa.csv` | the same for RotD50 PSA (g), one row per scenario, station and period |\n";
  out +=
      "| `values.csv` | every realisation's value, one row per scenario, station, realisation "
      "and measure |\n";
  // The distance.png row appears only when that picture is listed, while the psa-STATION row is
  // always written.
  for (const std::string& p : facts.pictures) {
    if (p != "distance.png") continue;
    out +=
        "| `distance.png` | PGA, PGV and PSA at the period nearest 1 s against Rjb: the "
        "geometric mean of each station with its +-1 sigma bar, and the model's median and "
        "+-1 sigma as curves at the study's Vs30 |\n";
  }
  out +=
      "| `psa-STATION.png` | the response spectra of one station: each realisation in grey, "
      "the geometric mean and its +-1 sigma band, the model's median and +-1 sigma |\n";
  return out;
}

}  // namespace varod::study
