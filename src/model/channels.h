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

// The files of a run, in its output folder.
inline constexpr const char* result_file = "grfault.axyz";
inline constexpr const char* log_file = "fort.10";
inline constexpr const char* f_function_file = "F-func.csv";
inline constexpr const char* phase_file = "Source(No.1)-phase.csv";
inline constexpr const char* envelope_file = "boore-env.csv";
inline constexpr const char* acc_files[2] = {"Moment-Rate-Acc-1.csv", "Moment-Rate-Acc-2.csv"};
inline constexpr const char* amp_files[2] = {"Moment-Rate-AccAmp-1.csv",
                                             "Moment-Rate-AccAmp-2.csv"};

}  // namespace varod
