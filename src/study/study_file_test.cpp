/*
 * Tests read_study on files written into a scratch folder: a minimal file and its defaults, a file
 * that sets every key, and a table of bad files whose messages must begin with the file's path,
 * line and key.
 */
#include "study/study_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/files.h"

namespace varod::study {
namespace {

// Writes the text into the current directory and returns its absolute path. The temporary stream
// is destroyed, and so flushed and closed, before the path is built. The path expectations below
// hold when the current directory is dir.path().
std::filesystem::path put(const std::string& name, const std::string& text) {
  std::ofstream(name) << text;
  return std::filesystem::current_path() / name;
}

constexpr const char* kMinimal =
    "control = \"base.csv\"\n"
    "stations = \"stations.csv\"\n"
    "realisations = 4\n"
    "seed = 17\n";

TEST(StudyFile, TheMinimalStudyAndItsDefaults) {
  support::scratch_dir dir;
  const study s = read_study(put("quake.toml", kMinimal));
  EXPECT_EQ(s.control, dir.path() / "base.csv");
  EXPECT_EQ(s.stations, dir.path() / "stations.csv");
  // There is no folder key here, so the expected folder is the stem of quake.toml, beside the
  // file.
  EXPECT_EQ(s.folder, dir.path() / "quake");
  EXPECT_EQ(s.realisations, 4);
  EXPECT_EQ(s.seed, 17);
  EXPECT_EQ(s.points_per_run, 51);
  EXPECT_FALSE(s.diagnostics);
  ASSERT_EQ(s.scenarios.size(), 1u);
  EXPECT_EQ(s.scenarios[0].name, "base");
  // The default scenario "base" must carry no changes to the control file.
  EXPECT_FALSE(s.scenarios[0].hypocentre || s.scenarios[0].stress_drop_factor ||
               s.scenarios[0].niter);
  EXPECT_EQ(s.collect.periods, standard_periods());
  EXPECT_EQ(s.collect.damping, 0.05);
  EXPECT_FALSE(s.collect.lowcut || s.collect.highcut);
  EXPECT_EQ(s.collect.free_surface_factor, 1.0);
  EXPECT_EQ(s.collect.vs30, 760.0);
}

TEST(StudyFile, EveryKey) {
  support::scratch_dir dir;
  // Sets every optional key once, including integers written where floats are read (hypocentre 1
  // and 3000, rupture_velocity 3000, highcut 20, free_surface_factor 2), which must come back as
  // doubles.
  const study s = read_study(put("s.toml", std::string(kMinimal) + "folder = \"out/here\"\n"
                                                                   "points_per_run = 20\n"
                                                                   "diagnostics = true\n"
                                                                   "[[scenario]]\n"
                                                                   "name = \"a\"\n"
                                                                   "[[scenario]]\n"
                                                                   "name = \"b-2\"\n"
                                                                   "hypocentre = [1, 2.5, 3000]\n"
                                                                   "stress_drop_factor = 1.5\n"
                                                                   "rupture_velocity = 3000\n"
                                                                   "fphs = 0.5\n"
                                                                   "niter = 0\n"
                                                                   "[collect]\n"
                                                                   "periods = [0.1, 1, 3]\n"
                                                                   "damping = 0.02\n"
                                                                   "lowcut = 0.05\n"
                                                                   "highcut = 20\n"
                                                                   "order = 2\n"
                                                                   "free_surface_factor = 2\n"
                                                                   "[model]\n"
                                                                   "vs30 = 400\n"));
  EXPECT_EQ(s.folder, dir.path() / "out/here");
  EXPECT_EQ(s.points_per_run, 20);
  EXPECT_TRUE(s.diagnostics);
  ASSERT_EQ(s.scenarios.size(), 2u);
  EXPECT_EQ(s.scenarios[0].name, "a");
  const scenario& b = s.scenarios[1];
  EXPECT_EQ(b.name, "b-2");
  ASSERT_TRUE(b.hypocentre);
  EXPECT_EQ((*b.hypocentre)[1], 2.5);
  EXPECT_EQ(*b.stress_drop_factor, 1.5);
  EXPECT_EQ(*b.rupture_velocity, 3000.0);
  EXPECT_EQ(*b.fphs, 0.5);
  EXPECT_EQ(*b.niter, 0);
  EXPECT_EQ(s.collect.periods, (std::vector<double>{0.1, 1.0, 3.0}));
  EXPECT_EQ(s.collect.damping, 0.02);
  EXPECT_EQ(*s.collect.lowcut, 0.05);
  EXPECT_EQ(*s.collect.highcut, 20.0);
  EXPECT_EQ(s.collect.order, 2);
  EXPECT_EQ(s.collect.free_surface_factor, 2.0);
  EXPECT_EQ(s.collect.vs30, 400.0);
}

// Each error names the file, the line and the key.
TEST(StudyFile, ErrorsNameTheFileLineAndKey) {
  const struct {
    std::string text, message;
  } cases[] = {
      {"control = \"b.csv\"\nstations = \"s.csv\"\nrealisations = 4\n",
       "s.toml: key 'seed' is missing"},
      {"control = \"b.csv\"\nstations = \"s.csv\"\nrealisations = 0\nseed = 1\n",
       "s.toml:3: key 'realisations': must be 1 to 100000"},
      {"control = \"b.csv\"\nstations = \"s.csv\"\nrealisations = 2.5\nseed = 1\n",
       "s.toml:3: key 'realisations': must be an integer"},
      {std::string(kMinimal) + "realisation = 3\n", "s.toml:5: key 'realisation': unknown key"},
      {"control = \"b.csv\"\nstations = \"s.csv\"\nrealisations = 2\nseed = 2147483647\n",
       "s.toml:4: key 'seed': must be 1 to 2147483646"},
      {"control = 7\nstations = \"s.csv\"\nrealisations = 2\nseed = 1\n",
       "s.toml:1: key 'control': must be a text in quotes"},
      {std::string(kMinimal) + "points_per_run = 52\n",
       "s.toml:5: key 'points_per_run': must be 1 to 51"},
      {std::string(kMinimal) + "[[scenario]]\nname = \"a b\"\n",
       "s.toml:6: key 'scenario[1].name': \"a b\" must be letters, digits, '-', '_' or '.'"},
      {std::string(kMinimal) + "[[scenario]]\nname = \"a\"\n[[scenario]]\nname = \"a\"\n",
       "s.toml:8: key 'scenario[2].name': \"a\" is used twice"},
      {std::string(kMinimal) + "[[scenario]]\nname = \"a\"\nhypocentre = [1, 2]\n",
       "s.toml:7: key 'scenario[1].hypocentre': must be [x, y, z] in m"},
      {std::string(kMinimal) + "[[scenario]]\nname = \"a\"\nstress_drop_factor = 0\n",
       "s.toml:7: key 'scenario[1].stress_drop_factor': must be > 0"},
      {std::string(kMinimal) + "[[scenario]]\nname = \"a\"\nniter = 1001\n",
       "s.toml:7: key 'scenario[1].niter': must be 0 to 1000"},
      {std::string(kMinimal) + "[[scenario]]\nname = \"a\"\nvr = 3000\n",
       "s.toml:7: key 'scenario[1].vr': unknown key"},
      {std::string(kMinimal) + "[collect]\nperiods = [1, 0.5]\n",
       "s.toml:6: key 'collect.periods': must be ascending"},
      {std::string(kMinimal) + "[collect]\ndamping = 1\n",
       "s.toml:6: key 'collect.damping': must be between 0 and 1"},
      {std::string(kMinimal) + "[collect]\nlowcut = 5\nhighcut = 2\n",
       "s.toml:7: key 'collect.highcut': must be above collect.lowcut"},
      {std::string(kMinimal) + "[model]\nvs30 = -760\n", "s.toml:6: key 'model.vs30': must be > 0"},
      {std::string(kMinimal) + "seed = 3\n",
       "s.toml:5"},  // toml++'s own message for a redefined key
  };
  for (const auto& c : cases) {
    // Each case gets a fresh scratch folder, so every file is written anew.
    support::scratch_dir dir;
    const auto file = put("s.toml", c.text);
    try {
      read_study(file);
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const study_error& e) {
      // The expected prefix is the message joined to the folder, so it begins with the full path
      // that read_study was given.
      const std::string want = (dir.path() / c.message).string();
      EXPECT_EQ(std::string(e.what()).substr(0, want.size()), want) << c.text;
    }
  }
}

}  // namespace
}  // namespace varod::study
