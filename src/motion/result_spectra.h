#pragma once

#include <complex>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace varod::motion {

// A result file that cannot be read, or whose contents do not follow the
// layout: the message names the file and the record (1-based line number).
struct input_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file that cannot be opened or read at all.
struct read_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The three-component spectra of one observation point: x[k-1], y[k-1],
// z[k-1] at w = k*dom for k = 1..nom (zero below io1).
struct point_spectra {
  std::vector<std::complex<double>> x, y, z;
};

// Contents of grfault.axyz: the frequency step dom (rad/s), the first and
// last frequency index io1 and nom, and one point_spectra per observation
// point, in the order of the file.
struct result_spectra {
  double dom = 0.0;
  int io1 = 0;
  int nom = 0;
  std::vector<point_spectra> points;
};

// Reads a result file of the layout
//   record 1   (1X,F10.6,2I10)  dom, io1, nom
//   record 2   (1X,I10)         nob, then three empty records
//   then nob blocks of nom-io1+1 records (1X,6E12.5): Re, Im of x, y, z.
// Throws input_error, naming `name` and the record, for a missing or
// unreadable file, a header out of range, a record that is not six numbers in
// its columns (NaN and Infinity included), a file that ends early, and
// non-empty records after the last block.
result_spectra read_result_spectra(std::istream& in, const std::string& name);
result_spectra read_result_spectra(const std::filesystem::path& path);

}  // namespace varod::motion
