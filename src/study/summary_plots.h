#pragma once

// The pictures of a study's summary (PNG, PLplot's cairo driver).

#include <filesystem>

#include "study/summary.h"

namespace varod::study {

// True when PLplot has its PNG driver (pngcairo).
bool png_available();

// psa-STATION.png: the RotD50 response spectra of one station (index into
// the plan's stations), one panel per scenario: every realisation in light
// grey, the geometric mean and its +-1 sigma band, and the empirical model's
// median and +-1 sigma. The title says the free-surface factor.
void plot_station_psa(const std::filesystem::path& png, const study_plan& plan,
                      const study_summary& s, std::size_t station);

// distance.png: PGA, PGV and PSA at the collect period nearest 1 s against
// Rjb: the geometric mean of each station with its +-1 sigma bar (one colour
// per scenario), and the model's median and +-1 sigma at the study's Vs30 as
// curves.
void plot_distance(const std::filesystem::path& png, const study_plan& plan,
                   const study_summary& s);

// Index into s.measures of the PSA period nearest 1 s (log distance);
// 0 (PGA) when there is no PSA.
std::size_t one_second_measure(const study_summary& s);

}  // namespace varod::study
