#pragma once

// Unit numbers of the files of a run. The keyboard (5), the console (6) and
// the error stream (0) are the text layer's own units.

namespace varod {

inline constexpr int control_unit = 7;    // the control file
inline constexpr int result_unit = 8;     // grfault.axyz
inline constexpr int log_unit = 10;       // the parameter log, fort.10
inline constexpr int envelope_unit = 20;  // boore-env.csv
inline constexpr int phase_unit = 21;     // Source(No.1)-phase.csv, and F-func.csv
inline constexpr int acc_unit = 22;       // Moment-Rate-Acc-1/2.csv
inline constexpr int amp_unit = 23;       // Moment-Rate-AccAmp-1/2.csv

}  // namespace varod
