#pragma once

namespace varod {

// Capacity limits of a run. Every large array is dimensioned for the worst
// case these allow, whatever the control file asks for.
inline constexpr int mom = 8211;  // time samples or frequencies (first index of the large arrays)
inline constexpr int mob = 51;    // observation points
inline constexpr int mfl = 203;   // sub-faults

// Capacities of the per-point and per-sub-fault arrays of the model records.
inline constexpr int nc_obs = 51;
inline constexpr int nc_flt = 203;
static_assert(nc_obs >= mob && nc_flt >= mfl, "the model records must hold the limits");

}  // namespace varod
