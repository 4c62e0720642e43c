// varod2009: broad-band strong ground motion from a finite fault, by the
// stochastic source of Boore and the Green function of an attenuating full
// space. One run per process; the control file's name is asked at the
// prompt, or given on the command line.

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/output_folder.h"
#include "driver/run.h"
#include "driver/signals.h"

namespace {

namespace fs = std::filesystem;

// Bytes of the five large arrays.
constexpr double large_arrays_mb =
    (3.0 * varod::mom * varod::mob * sizeof(varod::cplx) +
     2.0 * varod::mom * varod::mfl * (sizeof(varod::cplx) + sizeof(double))) /
    (1024 * 1024);

// The output folder, made if missing, becomes the working directory; a
// relative control-file name is first made absolute, so that it still names
// the file of the folder the program was started in.
bool enter_output_dir(varod::run_options& o) {
  std::error_code ec;
  if (o.control_file && !o.control_file->empty() && fs::path(*o.control_file).is_relative()) {
    o.control_file = (fs::current_path(ec) / *o.control_file).string();
  }
  fs::create_directories(*o.output_dir, ec);
  if (ec || ::chdir(o.output_dir->c_str()) != 0) {
    std::cerr << "varod2009: cannot use the output folder " << *o.output_dir << ": "
              << (ec ? ec.message() : std::strerror(errno)) << "\n";
    return false;
  }
  return true;
}

// The working directory, for messages.
std::string output_folder() {
  std::error_code ec;
  const fs::path p = fs::current_path(ec);
  return ec ? std::string(".") : p.string();
}

}  // namespace

int main(int argc, char** argv) {
  varod::run_options o;
  try {
    o = varod::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const varod::command_line_error& e) {
    std::cerr << "varod2009: " << e.what() << "\n" << varod::usage_line();
    return varod::exit_stopped;
  }
  if (o.help) {
    std::cout << varod::usage_text();
    return varod::exit_normal;
  }
  if (o.version) {
    std::cout << "varod2009 " VAROD_VERSION "\n";
    return varod::exit_normal;
  }
#ifdef VAROD_REFERENCE_SYNTHESIS
  // varod2009-reference: the same program with the step-by-step synthesis.
  o.path = varod::synthesis_path::reference;
#endif

  varod::install_signal_handlers();
  if (o.output_dir && !enter_output_dir(o)) return varod::exit_io_failure;
  std::string why;
  switch (varod::lock_output_folder(why)) {
    case varod::folder_lock::taken:
      break;
    case varod::folder_lock::busy:
      std::cerr << "varod2009: " << why << ": " << output_folder()
                << "\nThis run stops and leaves every file there as it is; wait for the "
                   "other run, or give this one another folder with --output-dir.\n";
      return varod::exit_stopped;
    case varod::folder_lock::failed:
      std::cerr << "varod2009: " << why << " (output folder " << output_folder() << ")\n";
      return varod::exit_io_failure;
  }
  varod::remove_stale_temporaries();

  std::unique_ptr<varod::model> m;
  std::unique_ptr<varod::large_arrays> a;
  try {
    m = std::make_unique<varod::model>();
    a = std::make_unique<varod::large_arrays>();
  } catch (const std::bad_alloc&) {
    std::cerr << "varod2009: out of memory: the working arrays need "
              << std::lround(large_arrays_mb) << " MB\n";
    return varod::exit_io_failure;
  }

  // A control file named on the command line is read as if typed at the prompt.
  std::istringstream typed(o.control_file.value_or("") + "\n");
  std::istream& keyboard = o.control_file ? static_cast<std::istream&>(typed) : std::cin;
  varod::textio::units io(keyboard, std::cout, std::cerr);
  try {
    return varod::run(*m, *a, io, o);
  } catch (const std::bad_alloc&) {
    io.abandon_all();
    std::cerr << "varod2009: out of memory\n";
    return varod::exit_io_failure;
  }
}
