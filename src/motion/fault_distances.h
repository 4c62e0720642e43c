#pragma once

// The fault of a run as its log describes it, and what follows from it for
// a point: hypocentral distance, Rrup and Rjb; for the source, the
// slip-weighted mean rake and the moment magnitude.

#include <array>
#include <optional>
#include <vector>

#include "motion/parameter_log.h"

namespace varod::motion {

// A point in the model's frame: X and Y horizontal, Z depth positive down (m).
using position = std::array<double, 3>;

// One sub-fault: a rectangle of the fault plane with its centre, its slip
// (m), rake (rad), corner frequency (Hz) and the total delay (s) after which
// it starts to radiate.
struct subfault {
  position centre{};
  double slip = 0.0;
  double rake = 0.0;
  double fc = 0.0;
  double tdelay = 0.0;
};

// The fault of a run: strike (from the X axis towards the Y axis) and dip
// (rad), the length along strike and the width along dip of every sub-fault
// (m), the sub-faults, and the hypocentre (m).
struct fault_geometry {
  double strike = 0.0, dip = 0.0;
  double sublen = 0.0, subwid = 0.0;
  std::vector<subfault> subfaults;
  position hypocentre{};
};

// The fault as the log describes it. The log does not give the hypocentre
// itself: it is taken as the centre of the sub-fault where the rupture starts
// (the earliest total delay), which lies within half a sub-fault of it; a
// caller who knows the hypocentre (from the control file) sets it. Empty when
// the log lacks the fault lines, when a sub-fault's block is incomplete, or
// when the count of blocks differs from the number of sub-faults.
std::optional<fault_geometry> fault_geometry_from_log(const parameter_log& log);

// Unit vectors of the fault plane: along strike, and up the dip (towards
// smaller depth), both in the model's frame.
position strike_direction(const fault_geometry& f);
position updip_direction(const fault_geometry& f);

// Distances (m) of a point from the fault: hypocentral distance; Rrup, the
// closest distance to the sub-fault rectangles that slip; Rjb, the closest
// horizontal distance to their surface projection (0 above them). A fault
// without slip gives Rrup and Rjb from every sub-fault.
struct point_distances {
  double hypocentral = 0.0;
  double rupture = 0.0;
  double joyner_boore = 0.0;
};
point_distances distances(const fault_geometry& f, const position& point);

// Slip-weighted mean rake (rad, in (-pi, pi]): the direction of the sum of
// the sub-faults' slip vectors in the fault plane, slip * (cos rake, sin rake).
// 0 for a fault without slip.
double mean_rake(const fault_geometry& f);

// Moment magnitude (Hanks and Kanamori, with 16.1) from the seismic moment
// M0 (dyne-cm) the log gives to four digits: (log10 M0 - 16.1)/1.5. Empty
// when the log has no moment or it is not positive.
std::optional<double> moment_magnitude(const parameter_log& log);

}  // namespace varod::motion
