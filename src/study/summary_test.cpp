#include "study/summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/files.h"

namespace varod::study {
namespace {

constexpr double kG = 9.80665;
constexpr double kTight = 1e-12;

// The example fault at 5 stations in batches of 2, 2 scenarios, 3
// realisations, PSA at two periods, motion at the free surface doubled.
study_plan make_plan() {
  std::filesystem::copy_file(support::source_tree() / "examples" / "tavra2x-in.csv", "base.csv");
  std::ofstream("stations.csv") << "name,x,y,z,vs30\n"
                                   "S1,10000,-5000,0,300\n"
                                   "S2,20000,15000,0,\n"
                                   "S3,-5000,10000,0,\n"
                                   "S4,0,-15000,0,\n"
                                   "S5,30000,0,100,\n";
  std::ofstream("s.toml")
      << "control = \"base.csv\"\nstations = \"stations.csv\"\nrealisations = 3\nseed = 5\n"
         "points_per_run = 2\n"
         "[[scenario]]\nname = \"base\"\n"
         "[[scenario]]\nname = \"slow\"\nrupture_velocity = 2000\n"
         "[collect]\nperiods = [0.2, 1.0]\nfree_surface_factor = 2\n";
  return load_plan("s.toml");
}

// Measures chosen so that the statistics are known: at station i (0-based)
// of realisation r, PGA = (i + 1) e^(r - 2) g (ln spread 1 about ln(i + 1)),
// PGV = (i + 1) cm/s in every realisation, PSA = 3 PGA at both periods; the
// slow scenario has half of it all.
std::vector<std::optional<run_measures>> made_measures(const study_plan& p) {
  std::vector<std::optional<run_measures>> out;
  for (const planned_run& r : p.runs) {
    run_measures m;
    const double scale = r.scenario == 0 ? 1.0 : 0.5;
    for (std::size_t i = r.first_station; i < r.end_station; ++i) {
      const double pga = scale * static_cast<double>(i + 1) * std::exp(r.realisation - 2.0) * kG;
      m.stations.push_back({pga, scale * static_cast<double>(i + 1) / 100.0, {3 * pga, 3 * pga}});
    }
    out.push_back(m);
  }
  return out;
}

// A fault of Mw 5.5 with a mean rake of 100 degrees (reverse faulting), its
// stations 2, 4, ... 10 km from its surface projection.
const fault_facts kFault = {5.5, 100.0, {2000, 4000, 6000, 8000, 10000}};

TEST(Summary, StatisticsPerScenarioStationAndMeasure) {
  support::scratch_dir dir;
  const study_plan p = make_plan();
  const study_summary s = summarise(p, made_measures(p), kFault);
  ASSERT_EQ(s.measures.size(), 4u);
  EXPECT_EQ(s.measures[0].name, "PGA");
  EXPECT_EQ(s.measures[3].period, 1.0);
  EXPECT_EQ(s.complete, 18u);
  EXPECT_TRUE(s.missing.empty());
  ASSERT_EQ(s.scenarios.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const double scale = k == 0 ? 1.0 : 0.5;
    for (std::size_t i = 0; i < 5; ++i) {
      const station_summary& st = s.scenarios[k].stations[i];
      const double f = 2 * scale * static_cast<double>(i + 1);  // free-surface factor 2
      EXPECT_EQ(st.stats[0].count, 3u);
      EXPECT_NEAR(st.stats[0].geometric_mean, f, kTight * f);
      EXPECT_NEAR(*st.stats[0].sigma_ln, 1.0, kTight);
      EXPECT_NEAR(st.stats[1].geometric_mean, f, kTight * f);  // cm/s
      EXPECT_NEAR(*st.stats[1].sigma_ln, 0.0, kTight);
      EXPECT_NEAR(st.stats[3].geometric_mean, 3 * f, kTight * f);
      EXPECT_EQ(st.values[0].front().first, 1);  // realisations in order
      EXPECT_EQ(st.values[0].back().first, 3);
    }
  }
  // Vs30 of the station or the study's, and the model beside each measure.
  const station_summary& s1 = s.scenarios[0].stations[0];
  EXPECT_EQ(s1.vs30, 300);
  EXPECT_EQ(s.scenarios[0].stations[1].vs30, 760);
  EXPECT_EQ(s1.rjb_km, 2.0);
  EXPECT_EQ(s.scenarios[1].stations[4].rjb_km, 10.0);
  EXPECT_EQ(s.scenarios[1].mw, 5.5);
  EXPECT_EQ(s.scenarios[0].mechanism, faulting::reverse);
  const auto model = bssa14(1.0, {5.5, 2.0, 300, faulting::reverse});
  ASSERT_TRUE(s1.model[3]);
  EXPECT_EQ(s1.model[3]->median, model->median);
}

TEST(Summary, MissingRunsAreNamedAndLeftOut) {
  support::scratch_dir dir;
  const study_plan p = make_plan();
  auto m = made_measures(p);
  m[4].reset();  // base-r2-b2: stations S3 and S4 of realisation 2
  const study_summary s = summarise(p, m, kFault);
  EXPECT_EQ(s.missing, std::vector<std::size_t>{4});
  EXPECT_EQ(s.complete, 17u);
  const station_summary& s3 = s.scenarios[0].stations[2];
  EXPECT_EQ(s3.stats[0].count, 2u);
  EXPECT_EQ(s3.values[0][1].first, 3);
  // ln values -1 and 1 about ln 6.
  EXPECT_NEAR(s3.stats[0].geometric_mean, 6.0, 1e-12);
  EXPECT_EQ(s.scenarios[0].stations[0].stats[0].count, 3u);
  EXPECT_EQ(s.scenarios[1].stations[2].stats[0].count, 3u);

  const std::string readme = summary_readme(p, s, {"varod2009 test", "varod-study test", {}});
  EXPECT_NE(
      readme.find(
          "missing (not complete, left out of every statistic): base-r2-b2 (stations S3 to S4)"),
      std::string::npos);
  EXPECT_NE(readme.find("free-surface factor 2"), std::string::npos);
}

TEST(Summary, RefusesMeasuresThatDoNotFitTheRun) {
  support::scratch_dir dir;
  const study_plan p = make_plan();
  auto m = made_measures(p);
  m[0]->stations.pop_back();
  EXPECT_THROW(summarise(p, m, kFault), std::runtime_error);
  m = made_measures(p);
  m[1]->stations[0].psa.pop_back();
  EXPECT_THROW(summarise(p, m, kFault), std::runtime_error);
  m = made_measures(p);
  m[2]->stations[0].pgv = 0;
  EXPECT_THROW(summarise(p, m, kFault), std::runtime_error);
  fault_facts few = kFault;
  few.rjb.pop_back();
  EXPECT_THROW(summarise(p, made_measures(p), few), std::runtime_error);
}

TEST(Summary, LongTables) {
  support::scratch_dir dir;
  const study_plan p = make_plan();
  auto m = made_measures(p);
  m[4].reset();
  const study_summary s = summarise(p, m, kFault);

  std::istringstream stations(stations_csv(p, s));
  std::string line;
  std::getline(stations, line);
  EXPECT_EQ(line,
            "scenario,station,x_m,y_m,z_m,vs30_m_s,rjb_km,mw,faulting,measure,unit,count,"
            "geometric_mean,sigma_ln,p16,p84,bssa14_median,bssa14_sigma_ln");
  std::getline(stations, line);
  EXPECT_EQ(line.rfind("base,S1,10000,-5000,0,300,", 0), 0u) << line;
  EXPECT_NE(line.find(",2.000,5.500,reverse,PGA,g,3,2,1,"), std::string::npos) << line;
  int rows = 1;
  while (std::getline(stations, line)) ++rows;
  EXPECT_EQ(rows, 2 * 5 * 2);  // scenarios x stations x (PGA, PGV)

  std::istringstream psa(psa_csv(p, s));
  std::getline(psa, line);
  EXPECT_EQ(line,
            "scenario,station,rjb_km,vs30_m_s,period_s,damping,unit,count,geometric_mean,sigma_ln,"
            "p16,p84,bssa14_median,bssa14_sigma_ln");
  rows = 0;
  while (std::getline(psa, line)) {
    ++rows;
    if (line.rfind("base,S3,", 0) == 0) {
      EXPECT_NE(line.find(",0.05,g,2,18,"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(rows, 2 * 5 * 2);  // scenarios x stations x periods

  std::istringstream values(values_csv(p, s));
  std::getline(values, line);
  EXPECT_EQ(line, "scenario,station,realisation,measure,period_s,unit,value");
  std::getline(values, line);
  EXPECT_EQ(line, "base,S1,1,PGA,,g,0.735759");  // 2 e^-1
  rows = 0;
  while (std::getline(values, line)) ++rows;
  EXPECT_EQ(rows + 1, (2 * 3 * 5 - 2) * 4);  // one run of two stations missing, 4 measures
}

}  // namespace
}  // namespace varod::study
