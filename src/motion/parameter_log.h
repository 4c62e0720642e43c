#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "motion/sign_convention.h"

namespace varod::motion {

// Coordinates (m) of one observation point, as the log lists them; z is
// depth, positive down.
struct log_point {
  int number = 0;
  double x = 0.0, y = 0.0, z = 0.0;
};

// The medium line of the log: density (g/cm^3), velocities (m/s), Q and its
// reference frequencies (Hz).
struct log_medium {
  double rho = 0.0, vp = 0.0, qp = 0.0, fp = 0.0, vs = 0.0, qs = 0.0, fs = 0.0;
};

// One block of the source listing; an item is empty when its line is missing
// or its field does not hold a number (a value too wide for its format).
struct log_subfault {
  int number = 0;
  std::optional<double> disl;     // slip, m
  std::optional<double> rake;     // rad
  std::optional<double> x, y, z;  // centre, m (z depth, positive down)
  std::optional<double> fc;       // corner frequency, Hz
  std::optional<double> tdelay;   // total delay of the rupture's start, s
};

// What is taken from the parameter log fort.10 of a run. Each item is empty
// when its log line is missing or unreadable.
struct parameter_log {
  // The sign convention of the result file; both sign lines present means a
  // log of more than one run.
  std::optional<sign_convention> sign;
  bool conflicting_signs = false;
  // The grid: nt samples of dt s (dt to 4 decimals), nom frequencies of step
  // dom rad/s (to 7 decimals).
  std::optional<int> nt;
  std::optional<double> dt;
  std::optional<int> nom;
  std::optional<double> dom;
  std::optional<log_medium> medium;
  // The fault: number of sub-faults, strike and dip (rad), sub-fault length
  // and width (m), total seismic moment (dyne-cm, 4 digits) and the moment
  // magnitude as logged (1 decimal).
  std::optional<int> nf;
  std::optional<double> strike, dip;
  std::optional<double> sublen, subwid;
  std::optional<double> moment;
  std::optional<double> logged_mw;
  std::vector<log_subfault> subfaults;
  // The F-function: iffun and its time constant tlc (s).
  std::optional<int> iffun;
  std::optional<double> tlc;
  std::optional<int> nob;
  std::vector<log_point> points;
  // The log ends as a run that reached its synthesis leaves it: its last
  // block is "Radiation Coefficients" with the homogeneous coefficients, and
  // nothing follows. The result file is written after that block.
  bool ends_with_synthesis = false;
};

// Reads the log; lines it does not know are skipped. The lines, with their
// fields after the quoted label:
//   " Num. of Time, Delta Time and Min. Period (s)="  nt I5, dt F8.4
//   " Num. of Omega, and Delta Omega (rad/sec) ="     nom I5, dom F10.7
//   " Density,Vp(real),   Qp  ,  Fp  ,Vs(real),   Qs  ,  Fs", then on the next
//     line F9.3, 2(F9.2, F9.3, F7.3)
//   "  Total Number of Sources ="                     nf I3
//   "  Strike Angle (rd)=" F12.8 ",  Dip Angle   (rd)=" F12.8
//   "  Sub-Length    (m)=" F12.3 ",  Sub-Width(m)    =" F12.3
//   "  Avgerage Slip (m)=" F12.3 ",  Seismic Moment (dyne-cm)=" E12.4
//   "  Moment Magnitude =" F12.1
//   per sub-fault: "   Source Number   =" I4, then
//   "   Dislocation (m)=" F12.3 ", Rake Ang. (rad)=" F9.5,
//   "   Source X, Y, and Z Location (m) =" 3F9.1,
//   "   Stress Drop (bar), fc & fmax (Hz) =" F8.2 2F9.3 (fc the second),
//   "   Total Time Delay, r/Vr & delta Tr (s) =" 3F9.3 (the total the first)
//   " Choice of F-function and TLc (s)" iffun I5, tlc F8.2
//   " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED" (or "... ARE NOT CHANGED")
//   " TOTAL NUMBER OF OBSERVATION POINTS =" nob I6
//   "   OB NUM.=" I5 ",     (X,Y,Z) =" 3F12.4
//   " Radiation Coefficients", " Homogeneous Coefficients for P and S waves ="
parameter_log read_parameter_log(std::istream& in);

// The same from a file; std::nullopt when the file does not exist. Throws
// read_error (result_spectra.h) when it exists but cannot be read.
std::optional<parameter_log> read_parameter_log(const std::filesystem::path& path);

// The frequency step of the run: the result file holds dom to six decimals
// only (a relative error up to 1e-6 in every time), the run used 2 pi/(nt dt).
// Returns that exact value when the log's nt and dt give it and it rounds to
// the file's dom and to the log's own dom; otherwise file_dom.
double frequency_step(double file_dom, const parameter_log& log);

}  // namespace varod::motion
