/*
 * Tests how a study file becomes a plan of runs, what each run's files hold, and the study folder
 * that write_plan lays down. Each test writes the same small study into its scratch directory with
 * write_study. The relative names in s.toml resolve there, and with no folder given the study
 * folder comes out as "s" beside the study file. The last test also checks that write_plan keeps a
 * complete run and refuses a changed study.
 */
#include "study/plan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "study/files.h"
#include "study/manifest.h"
#include "study/run_status.h"
#include "support/files.h"

namespace varod::study {
namespace {

// A study of the example fault: 5 stations in batches of at most 2, two
// scenarios, 3 realisations: 2 x 3 x 3 = 18 runs.
std::filesystem::path write_study() {
  // The base control file is copied from the example fault, so the values the tests look for in a
  // run's control file come from that example.
  std::filesystem::copy_file(support::source_tree() / "examples" / "tavra2x-in.csv", "base.csv");
  // Only S1 has a vs30; the empty ones come out as 760 in a run's station list, as the second test
  // shows for S3 and S4.
  std::ofstream("stations.csv") << "name,x,y,z,vs30\n"
                                   "S1,10000,-5000,0,300\n"
                                   "S2,20000,15000,0,\n"
                                   "S3,-5000,10000,0,\n"
                                   "S4,0,-15000,0,\n"
                                   "S5,30000,0,100,\n";
  // With points_per_run = 2 the 5 stations split into batches [0,2), [2,4) and [4,5), so the last
  // batch holds S5 alone.
  std::ofstream("s.toml")
      << "control = \"base.csv\"\nstations = \"stations.csv\"\nrealisations = 3\nseed = 5\n"
         "points_per_run = 2\n"
         "[[scenario]]\nname = \"base\"\n"
         "[[scenario]]\nname = \"slow\"\nrupture_velocity = 2000\n";
  return std::filesystem::current_path() / "s.toml";
}

TEST(Plan, ScenariosTimesRealisationsTimesBatches) {
  support::scratch_dir dir;
  const study_plan p = load_plan(write_study());
  // Runs go scenario, then realisation, then batch: 2 x 3 x 3 = 18.
  ASSERT_EQ(p.runs.size(), 18u);
  EXPECT_EQ(p.runs[0].id, "base-r1-b1");
  EXPECT_EQ(p.runs[2].id, "base-r1-b3");
  EXPECT_EQ(p.runs[3].id, "base-r2-b1");
  EXPECT_EQ(p.runs[17].id, "slow-r3-b3");
  // The third batch starts at index 4 and ends at 5, one station.
  EXPECT_EQ(p.runs[2].first_station, 4u);
  EXPECT_EQ(p.runs[2].end_station, 5u);
  const auto seeds = study_seeds(5, 3);
  for (const planned_run& r : p.runs) {
    // Every batch and scenario of a realisation has its seeds.
    EXPECT_EQ(r.seeds.delay, seeds[static_cast<std::size_t>(r.realisation - 1)].delay) << r.id;
    EXPECT_EQ(r.seeds.phase, seeds[static_cast<std::size_t>(r.realisation - 1)].phase) << r.id;
  }
  // slow-r2-b2 is 9 (the base scenario's runs) + 3 (realisation 1) + 1 (batch 1) = 13.
  EXPECT_EQ(find_run(p, "slow-r2-b2"), &p.runs[13]);
  // Only 3 realisations exist, so r4 is not found.
  EXPECT_EQ(find_run(p, "slow-r4-b1"), nullptr);
  EXPECT_EQ(run_folder(p, p.runs[4]), dir.path() / "s" / "runs" / "base-r2-b2");
}

TEST(Plan, TheControlFileOfARun) {
  support::scratch_dir dir;
  const study_plan p = load_plan(write_study());
  const planned_run& r = *find_run(p, "slow-r2-b2");
  const std::string text = run_control_file(p, r);
  const base_values v = scan_control_file(text, "run").values;
  EXPECT_EQ(v.vr, 2000);
  EXPECT_EQ(v.nob, 2);
  EXPECT_NE(text.find("\n0.5,30.0,45.0,2000,0.1," + std::to_string(r.seeds.delay) + "\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n1.0,2," + std::to_string(r.seeds.phase) + "\n"), std::string::npos);
  // Points are numbered from 1 within the batch, here S3 and S4 of batch 2.
  EXPECT_NE(text.find("\n1,-5000,10000,0,S3\n2,0,-15000,0,S4\n"), std::string::npos);
  EXPECT_EQ(run_stations_csv(p, r), "name,x,y,z,vs30\nS3,-5000,10000,0,760\nS4,0,-15000,0,760\n");
}

TEST(Plan, TheStudyFolderAndItsManifest) {
  support::scratch_dir dir;
  const study_plan p = load_plan(write_study());
  write_plan(p);
  const auto rows = read_manifest(manifest_path(p));
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(rows[1].run, "base-r1-b2");
  // rows[1] is base-r1-b2, the second batch, S3 to S4.
  EXPECT_EQ(rows[1].first_station, "S3");
  EXPECT_EQ(rows[1].last_station, "S4");
  EXPECT_EQ(rows[1].points, 2);
  EXPECT_EQ(rows[1].delay_seed, p.runs[1].seeds.delay);
  // Nothing has run yet, so every row is pending.
  EXPECT_EQ(rows[1].status, "pending");
  for (const planned_run& r : p.runs) {
    EXPECT_EQ(read_text_file(run_folder(p, r) / kControlFile), run_control_file(p, r));
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "s" / "inputs" / "study.toml"));

  // A complete run is kept when the plan is written again; a changed study
  // is refused rather than mixed with it.
  const auto first = run_folder(p, p.runs[0]);
  // Fakes a complete run: both result files and a recorded exit 0 make it done under the
  // run_status rule.
  std::ofstream(first / "grfault.axyz") << "result";
  std::ofstream(first / "fort.10") << "log";
  record_exit(first, 0, "");
  write_plan(p);
  EXPECT_EQ(read_run_status(first).state, run_state::done);
  // The manifest's status follows each run folder's state.
  EXPECT_EQ(read_manifest(manifest_path(p))[0].status, "done");

  // Another seed makes other control files.
  std::ofstream("s.toml")
      << "control = \"base.csv\"\nstations = \"stations.csv\"\nrealisations = 3\nseed = 6\n"
         "points_per_run = 2\n";
  // Seed 6 gives other delay seeds, so the folder of the complete run would get another control
  // file, and write_plan throws study_error.
  EXPECT_THROW(write_plan(load_plan("s.toml")), study_error);
}

}  // namespace
}  // namespace varod::study
