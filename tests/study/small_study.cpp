/*
 * Sets up the small studies shared by the varod-study end-to-end tests, and runs the programs on
 * them the way a user would. A study folder gets a control file copied from the source tree, five
 * stations and an s.toml; the tests then run varod-study there with VAROD2009 set, and read run
 * folders and manifest rows back by run id. A shell wrapper can stand in for varod2009: it logs
 * each run's OpenMP threads and holds the run until a go file exists, so tests can watch runs
 * while they go. A run's control file can also be replayed in a fresh folder to give reference
 * output.
 */
#include "study/small_study.h"

#include <sstream>

#include "support/files.h"

namespace varod::study_test {

namespace fs = std::filesystem;

fs::path write_study(const fs::path& dir, int realisations, const std::string& more,
                     int points_per_run) {
  support::write_file(dir / "base.csv", support::read_file(support::source_tree() / "tests" /
                                                           "study" / "small-control.csv"));
  // S5 repeats S1's coordinates so tests can check that one place gives one answer in different
  // batches; blank vs30 cells are left for varod-study to fill.
  support::write_file(dir / "stations.csv",
                      "name,x,y,z,vs30\n"
                      "S1,6000,2500,0,\n"
                      "S2,-3000,9000,0,400\n"
                      "S3,1500,-7000,150,\n"
                      "S4,12000,4000,0,\n"
                      "S5,6000,2500,0,\n");
  // `more` is appended last: in TOML, keys after a table header such as [[scenario]] belong to
  // that table, so the top-level keys must come first.
  support::write_file(dir / "s.toml",
                      "control = \"base.csv\"\nstations = \"stations.csv\"\nrealisations = " +
                          std::to_string(realisations) + "\nseed = 11\npoints_per_run = " +
                          std::to_string(points_per_run) + "\n" + more);
  return dir / "s.toml";
}

support::program_run study(const fs::path& dir, const std::vector<std::string>& args,
                           const std::string& env) {
  std::string prefix = env;
  // VAROD2009 is added only when the caller has not set it, so a wrapper the caller names wins.
  // For example, env "PATH=/nonexistent" becomes "VAROD2009='<binary>' PATH=/nonexistent".
  if (prefix.find("VAROD2009=") == std::string::npos)
    prefix = "VAROD2009='" + support::varod_binary() + "' " + prefix;
  return support::run_in(dir, "", VAROD_STUDY_BINARY, prefix, args);
}

fs::path run_dir(const fs::path& dir, const std::string& id) { return dir / "s" / "runs" / id; }

std::string manifest_status(const fs::path& dir, const std::string& id) {
  for (const std::string& line :
       support::lines_of(support::read_file(dir / "s" / "manifest.csv"))) {
    // This is a prefix test, and the trailing comma stops id "base-r1-b1" from matching a row of
    // "base-r1-b10".
    if (line.rfind(id + ",", 0) != 0) continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string x;
    while (std::getline(ss, x, ',')) f.push_back(x);
    // The status is the tenth comma-separated field. at() throws when a row has fewer fields, so
    // the test fails rather than reading past the end.
    return f.at(9);
  }
  // Returns an empty string when no manifest row starts with the id.
  return "";
}

fs::path held_varod2009(const fs::path& dir) {
  fs::path p = dir / "varod2009";
  const std::string real = "'" + support::varod_binary() + "'";
  // --version goes straight to the real binary, so version checks are not held. Other calls append
  // OMP_NUM_THREADS to threads.txt, poll for go every 0.05 s, then exec the real binary. Because
  // of exec the run keeps the wrapper's process id, so tests can signal it.
  support::write_file(p, "#!/bin/sh\n[ \"$1\" = --version ] && exec " + real + " \"$@\"\n" +
                             "echo \"$OMP_NUM_THREADS\" >> '" + (dir / "threads.txt").string() +
                             "'\nwhile [ ! -e '" + (dir / "go").string() +
                             "' ]; do sleep 0.05; done\nexec " + real + " \"$@\"\n");
  // The wrapper needs the execute bit; without it varod-study rejects the path as not an
  // executable, as the rejected-command cases show.
  fs::permissions(p, fs::perms::owner_all);
  return p;
}

support::program_run by_hand(const fs::path& run) {
  const fs::path d = support::fresh_directory();
  // Only control.csv is copied, so the folder then holds just what varod2009 writes from it. The
  // name is typed at the prompt through standard input.
  support::write_file(d / "control.csv", support::read_file(run / "control.csv"));
  return support::run_in(d, "control.csv\n", support::varod_binary());
}

}  // namespace varod::study_test
