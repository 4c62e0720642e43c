/*
 * Turns the argument list into run options and supplies the usage text. Each argument is read once
 * in order: a name that is not an option becomes the control file, "--" makes every later argument
 * a name, and --output-dir takes its folder from the next argument or after an equals sign. Any
 * other argument starting with "-" throws command_line_error.
 */
#include "driver/command_line.h"

namespace varod {

run_options parse_command_line(std::span<const std::string> args) {
  run_options o;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument, a lone "-" and anything after "--" all count as the control-file name; a
    // second name throws.
    if (options_end || a.empty() || a[0] != '-' || a == "-") {
      if (o.control_file) {
        throw command_line_error("more than one control file: '" + *o.control_file + "' and '" + a +
                                 "'");
      }
      o.control_file = a;
    } else if (a == "--") {
      options_end = true;
    } else if (a == "--output-dir" || a.starts_with("--output-dir=")) {
      std::string dir;
      // The separate form takes the next argument as it stands, so {"--output-dir", "--quiet"}
      // sets the folder to "--quiet"; at the end of the list it throws.
      if (a == "--output-dir") {
        if (i + 1 == args.size()) throw command_line_error("--output-dir needs a folder");
        dir = args[++i];
      } else {
        dir = a.substr(std::string("--output-dir=").size());
      }
      // "--output-dir=" with nothing after the sign fails like a missing folder; a repeated option
      // keeps the last folder.
      if (dir.empty()) throw command_line_error("--output-dir needs a folder");
      o.output_dir = dir;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--results-only") {
      o.results_only = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else {
      throw command_line_error("unknown option '" + a + "'");
    }
  }
  // Flags are only recorded, so --help does not stop parsing, and a later unknown option still
  // throws.
  return o;
}

std::string usage_line() {
  return "usage: varod2009 [--output-dir DIR] [--quiet] [--results-only] [CONTROL_FILE]\n";
}

std::string usage_text() {
  return usage_line() +
         R"(
Simulates broad-band strong ground motion at observation points from a finite
fault: stochastic (Boore) sources through the Green function of an attenuating
full space, summed into three-component acceleration spectra.

Without CONTROL_FILE the program asks for the control file's name at its
prompt. The files of a run are the same whichever way it is started.

  CONTROL_FILE       the control file; standard input is not read
  --output-dir DIR   write every output file in DIR (created if missing); a
                     relative CONTROL_FILE is taken from the current folder
  --quiet            leave out the progress line of every frequency
  --results-only     write grfault.axyz and fort.10 only, not the seven
                     diagnostic CSV files of the source
  --help             this text
  --version          the program's version

Writes grfault.axyz (result spectra), fort.10 (parameter log) and the
diagnostic CSV files in the output folder (the current folder by default).
Exit status: 0 normal end; 1 a limit stop, a rejected input or command line,
or an interrupt; 2 a failed input or output operation.
)";
}

}  // namespace varod
