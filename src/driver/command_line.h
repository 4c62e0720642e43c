#pragma once

// The command line of varod2009:
//   varod2009 [--output-dir DIR] [--quiet] [--results-only] [CONTROL_FILE]
//   varod2009 --help | --version
// Without arguments the program asks for the control file's name at its
// prompt, as it always has.

#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "green/synthesis.h"

namespace varod {

struct run_options {
  std::optional<std::string> control_file;  // instead of the name typed at the prompt
  std::optional<std::string> output_dir;    // every output file goes there
  bool quiet = false;                       // no per-frequency progress lines
  bool results_only = false;                // grfault.axyz and fort.10, no diagnostic files
  bool help = false;
  bool version = false;
  synthesis_path path = synthesis_path::fast;
};

// A command line that cannot be followed; the message says why.
struct command_line_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The arguments after the program's name. Options may also be written
// --output-dir=DIR; "--" ends the options. Throws command_line_error.
run_options parse_command_line(std::span<const std::string> args);

// The --help text, and the one-line reminder after a rejected command line.
std::string usage_text();
std::string usage_line();

}  // namespace varod
