#pragma once

// The NGA-West2 ground-motion model of Boore, Stewart, Seyhan and Atkinson
// (2014) for shallow crustal earthquakes in active regions: the median and
// the total standard deviation (natural log) of RotD50 PGA, PGV and 5 %-damped
// PSA, for the global region and without the basin term (no Z1 given).
//
//   ln Y = F_E(M, mechanism) + F_P(Rjb, M) + F_S(Vs30, Rjb, M)
//   F_E  = e_mech + e4 (M - Mh) + e5 (M - Mh)^2        for M <= Mh
//        = e_mech + e6 (M - Mh)                        for M >  Mh
//   F_P  = [c1 + c2 (M - Mref)] ln(R/Rref) + c3 (R - Rref),  R = sqrt(Rjb^2 + h^2)
//   F_S  = c ln(min(Vs30, Vc)/Vref) + f1 + f2 ln((PGAr + f3)/f3),
//          f2 = f4 [exp(f5 (min(Vs30, 760) - 360)) - exp(f5 (760 - 360))],
//          PGAr the median PGA (g) on rock of Vs30 = 760 m/s (F_S = 0)
//   sigma = sqrt(phi^2 + tau^2), phi and tau from M, Rjb and Vs30.
// Y is in g for PGA and PSA and in cm/s for PGV; Rjb in km, Vs30 in m/s.
// The coefficients are those of data/bssa14-coefficients.csv, built into the
// program.

#include <optional>
#include <string>
#include <vector>

namespace varod::study {

enum class faulting { unspecified, strike_slip, normal, reverse };

// The style of faulting of a rake (degrees): normal for -150 < rake < -30,
// reverse for 30 < rake < 150, strike-slip otherwise.
faulting faulting_of_rake(double rake_deg);
const char* faulting_name(faulting f);

struct gmm_site {
  double magnitude = 0;  // Mw
  double rjb_km = 0;     // Joyner-Boore distance, km
  double vs30 = 760;     // m/s
  faulting mechanism = faulting::unspecified;
};

struct gmm_value {
  double median = 0;    // g (PGA, PSA) or cm/s (PGV)
  double sigma_ln = 0;  // total standard deviation of ln Y
  double phi = 0, tau = 0;
};

// The measure: kPgv, kPga, or a PSA period in s.
inline constexpr double kPgv = -1.0;
inline constexpr double kPga = 0.0;

// The model at one measure. A PSA period between two periods of the table
// gets ln Y and sigma interpolated linearly in ln T; std::nullopt outside
// 0.01 to 10 s.
std::optional<gmm_value> bssa14(double measure, const gmm_site& site);

// The periods of the table (s), PSA only.
std::vector<double> bssa14_periods();

}  // namespace varod::study
