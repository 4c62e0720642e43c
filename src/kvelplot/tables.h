#pragma once

#include <optional>
#include <string>
#include <vector>

#include "motion/ground_motion.h"
#include "motion/parameter_log.h"

namespace varod::kvelplot {

using motion::component_measures;
using motion::log_point;
using motion::point_motion;

// One observation point as the tables name it: its number (position in the
// result file) and, when the log lists them, its coordinates (m).
struct point_id {
  int number = 0;
  std::optional<log_point> where;
};

// The CSV of one point: a header with quantities and units (L = `length`,
// "m" or "cm"), then per time sample: time (s), ax, ay, az, vx, vy, vz, dx, dy, dz.
std::string series_csv(const point_motion& pm, const std::string& length);

// One row per point and component: coordinates, PGA, PGV, PGD and their
// times, Arias intensity, and the 5-95 % significant duration with its start
// and end.
std::string peaks_csv(const std::vector<point_id>& ids, const std::vector<const point_motion*>& pms,
                      const std::string& length);

// One row per point and period: PSA of x, y, z and RotD50.
std::string psa_csv(const std::vector<point_id>& ids, const std::vector<const point_motion*>& pms,
                    const std::vector<double>& periods, const std::string& length);

}  // namespace varod::kvelplot
