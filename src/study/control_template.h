#pragma once

// The base control file of a study and the control file of each run made
// from it.
//
// The base file is walked record by record as varod2009 reads it (values
// separated by commas or blanks, a record continuing on the next line when
// it holds fewer values than are read, nulls, repeat counts, a slash ending a
// read). A run's control file is the base file with a few reads rewritten:
// the seeds, the observation points and the scenario's overrides. Every other
// line stays as the user wrote it, comments and all; a rewritten read keeps
// the values that are not overridden as they were written, and the text that
// followed them on its last line.

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace varod::study {

// A base control file that cannot be used; the message names the file and line.
struct control_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One list-directed read: the lines it took (0-based, first to last) and the
// text of each item as written, std::nullopt for a null (the variable keeps
// its value). `rest` is what followed the items on the last line.
struct control_read {
  std::size_t first_line = 0;
  std::size_t last_line = 0;
  std::vector<std::optional<std::string>> items;
  std::string rest;
};

// The values of the base file that a study needs besides the text: the fault
// and medium (for the moment magnitude and the surface projection of the
// fault) and the options a scenario may change. A null value reads as 0.
struct base_values {
  double rho = 0, vs = 0;                 // g/cm3, m/s
  double slength = 0, dwidth = 0;         // m
  int nl = 0, nw = 0;                     // sub-faults along strike and dip
  double strike = 0, dip = 0;             // degrees
  double vr = 0;                          // m/s
  std::array<double, 3> hypocentre{};     // m
  std::array<double, 3> origin{};         // fault origin, m
  std::vector<double> disl, rake, sdrop;  // per sub-fault: m, degrees, bar
  double fphs = 0;                        // Hz
  int niter = 0;
  int nob = 0;  // observation points of the base file
};

struct control_template {
  std::string name;                // the file's name, for messages
  std::vector<std::string> lines;  // without line ends
  control_read medium, fault_size, rupture, hypocentre, origin;
  std::vector<control_read> subfaults;
  control_read source_options, point_count;
  std::vector<control_read> points;
  base_values values;
};

// Reads the base control file from its text. Throws control_error naming
// `name` and the line: a value that is not a number of its kind, a file that
// ends before the last observation point, nl*nw outside 1..203, a negative
// number of points.
control_template scan_control_file(const std::string& text, const std::string& name);

// One observation point of a run, with the station's name written after the
// coordinates (where the program ignores it) unless it reads as a number.
struct control_point {
  std::string name;
  double x = 0, y = 0, z = 0;  // m, z depth positive down
};

// What a run changes in the base file. Unset options keep the base values.
struct control_changes {
  int delay_seed = 0;
  int phase_seed = 0;
  std::vector<control_point> points;
  std::optional<std::array<double, 3>> hypocentre;  // m
  std::optional<double> stress_drop_factor;         // multiplies every sub-fault's stress drop
  std::optional<double> rupture_velocity;           // m/s
  std::optional<double> fphs;                       // Hz
  std::optional<int> niter;
};

// The text of a run's control file (lines ended by line feeds).
std::string make_control_file(const control_template& base, const control_changes& changes);

// A double as the shortest text that reads back as the same double.
std::string number_text(double v);

}  // namespace varod::study
