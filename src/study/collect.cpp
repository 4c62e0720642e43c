/*
 * Gathers a study's finished runs into its summary folder. It reads each run's status first, names
 * the incomplete runs on err, and stops if no run is done or if missing runs are not allowed. It
 * then takes the fault facts from the first complete run, the measures of each complete run, and
 * the statistics from summarise. It writes the tables, one picture per station, the distance
 * picture and a README into a fresh temporary folder beside the old summary, then swaps that
 * folder into place. A failure while writing removes the temporary folder and rethrows.
 */
#include "study/collect.h"

#include <stdlib.h>

#include <ostream>

#include "study/files.h"
#include "study/run_status.h"
#include "study/summary.h"
#include "study/summary_plots.h"

namespace varod::study {

namespace {

// Replaces `folder` by `fresh` (a complete folder beside it): a reader sees
// the old summary or the new one.
void swap_folder(const std::filesystem::path& fresh, const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path old;
  if (std::filesystem::exists(folder, ec)) {
    // The old folder's hidden name carries the fresh folder's unique suffix, so two collects do
    // not reuse the same name.
    old = folder.parent_path() /
          (".old-" + folder.filename().string() + "-" + fresh.filename().string());
    std::filesystem::rename(folder, old, ec);
    if (ec) throw io_error(folder.string() + ": cannot be replaced: " + ec.message());
  }
  std::filesystem::rename(fresh, folder, ec);
  if (ec) {
    // The message is kept before the rename back reuses ec. That rename puts the old summary back,
    // so a failed swap leaves it in place.
    const std::string why = ec.message();
    if (!old.empty()) std::filesystem::rename(old, folder, ec);
    throw io_error(folder.string() + ": cannot be written: " + why);
  }
  // Errors are ignored here, so a leftover .old- folder does not fail the collect.
  if (!old.empty()) std::filesystem::remove_all(old, ec);
}

void write_picture(const std::filesystem::path& png,
                   const std::function<void(const std::filesystem::path&)>& draw) {
  draw(png);
  std::error_code ec;
  // Called with an error_code, file_size returns (uintmax_t)-1 on failure, not 0, so ec is checked
  // as well.
  if (!std::filesystem::is_regular_file(png, ec) || std::filesystem::file_size(png, ec) == 0 ||
      ec) {
    throw io_error(png.string() + ": PLplot wrote no picture");
  }
}

}  // namespace

collect_report collect_study(const study_plan& plan, bool allow_missing, std::ostream& out,
                             std::ostream& err, const measure_function& measure,
                             const fault_function& fault, const std::string& study_version) {
  collect_report report;
  // Slots of missing runs stay std::nullopt and go to summarise as they are.
  std::vector<std::optional<run_measures>> per_run(plan.runs.size());
  std::vector<run_status> status(plan.runs.size());
  for (std::size_t k = 0; k < plan.runs.size(); ++k) {
    status[k] = read_run_status(run_folder(plan, plan.runs[k]));
    // The indices go in ascending order, which the skipping cursor in the second loop relies on.
    if (status[k].state != run_state::done) report.missing.push_back(k);
  }
  report.complete = report.missing.empty();
  if (!report.missing.empty()) {
    err << report.missing.size() << " of " << plan.runs.size() << " runs are not complete:\n";
    for (std::size_t k : report.missing) {
      const planned_run& r = plan.runs[k];
      const run_status& s = status[k];
      err << "  " << r.id << ": " << state_name(s.state);
      if (s.state == run_state::failed)
        err << " (status " << s.exit_status << ": " << s.message << ")";
      err << "; stations " << plan.stations[r.first_station].name << " to "
          << plan.stations[r.end_station - 1].name << " of realisation " << r.realisation << "\n";
    }
    // When every run is missing, nothing is written, even with allow_missing.
    if (report.missing.size() == plan.runs.size()) {
      err << "nothing collected: no run is complete (varod-study run)\n";
      return report;
    }
    if (!allow_missing) {
      err << "nothing collected: run them (varod-study run), or give --allow-missing to collect "
             "the "
             "rest, leaving them out\n";
      return report;
    }
  }
  // Checked before any run's measures are computed, so a missing PNG driver fails before that
  // work.
  if (!png_available()) {
    throw io_error(
        "PLplot has no PNG driver (pngcairo); on Debian: apt-get install plplot-driver-cairo");
  }

  std::size_t missing = 0;
  std::optional<fault_facts> facts_of_fault;
  for (std::size_t k = 0; k < plan.runs.size(); ++k) {
    // One cursor walks report.missing in step with k, since both ascend.
    if (missing < report.missing.size() && report.missing[missing] == k) {
      ++missing;
      continue;
    }
    const std::filesystem::path dir = run_folder(plan, plan.runs[k]);
    // The return above leaves at least one complete run, so facts_of_fault is set before it is
    // dereferenced.
    if (!facts_of_fault) facts_of_fault = fault(dir, plan.stations);
    per_run[k] = measure(dir, plan.design.collect);
  }
  const study_summary s = summarise(plan, per_run, *facts_of_fault);

  std::string fresh = (plan.design.folder / ".summary-XXXXXX").string();
  // mkdtemp replaces the six X's in place and makes the folder. It sits in the design folder, the
  // same directory as summary, so the renames in swap_folder stay within one directory.
  if (::mkdtemp(fresh.data()) == nullptr) {
    throw io_error(plan.design.folder.string() + ": cannot make the summary folder");
  }
  try {
    const std::filesystem::path dir = fresh;
    write_file_atomically(dir / "stations.csv", stations_csv(plan, s));
    write_file_atomically(dir / "psa.csv", psa_csv(plan, s));
    write_file_atomically(dir / "values.csv", values_csv(plan, s));
    readme_facts facts;
    facts.study_version = study_version;
    std::error_code ec;
    if (std::filesystem::exists(plan.design.folder / "varod2009-version.txt", ec)) {
      facts.varod2009_version = read_text_file(plan.design.folder / "varod2009-version.txt");
      // The version file is optional, and its trailing newlines are stripped.
      while (!facts.varod2009_version.empty() && facts.varod2009_version.back() == '\n') {
        facts.varod2009_version.pop_back();
      }
    }
    for (std::size_t i = 0; i < plan.stations.size(); ++i) {
      write_picture(dir / ("psa-" + plan.stations[i].name + ".png"),
                    [&](const std::filesystem::path& p) { plot_station_psa(p, plan, s, i); });
    }
    write_picture(dir / "distance.png",
                  [&](const std::filesystem::path& p) { plot_distance(p, plan, s); });
    facts.pictures.push_back("distance.png");
    write_file_atomically(dir / "README.md", summary_readme(plan, s, facts));
    // mkdtemp makes the folder readable by its owner alone, so it is opened to group and others
    // before it becomes the summary.
    std::filesystem::permissions(
        dir, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                 std::filesystem::perms::others_exec);
    swap_folder(dir, plan.design.folder / "summary");
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove_all(fresh, ec);
    throw;
  }
  // Set only once the new summary is in place.
  report.written = true;
  const std::filesystem::path summary = plan.design.folder / "summary";
  out << "collected " << s.complete << " of " << plan.runs.size() << " runs ("
      << plan.stations.size() << " stations, " << plan.design.scenarios.size() << " scenario"
      << (plan.design.scenarios.size() == 1 ? "" : "s") << ") into " << summary.string() << "\n"
      << "  tables:   stations.csv, psa.csv, values.csv\n"
      << "  pictures: psa-STATION.png (" << plan.stations.size() << "), distance.png\n"
      << "  README.md says what each holds\n";
  return report;
}

}  // namespace varod::study
