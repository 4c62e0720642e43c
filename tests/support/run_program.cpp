/*
 * Builds one shell command that enters the run directory, applies the environment prefix and
 * starts the binary with quoted arguments. The command feeds the binary a .keyboard file and sends
 * both output streams to files. The exit status and those files are then read back into a
 * program_run.
 */
#include "support/run_program.h"

#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace varod::support {

namespace fs = std::filesystem;

std::string program_run::file(const std::string& name) const { return read_file(dir / name); }
bool program_run::has(const std::string& name) const { return fs::exists(dir / name); }

std::string quoted(const std::string& s) {
  std::string q = "'";
  // Each single quote closes the quoted word, adds an escaped quote and reopens the word: it's
  // becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

program_run run_in(const fs::path& dir, const std::string& keyboard, const std::string& binary,
                   const std::string& env_prefix, const std::vector<std::string>& args) {
  put_file(dir, ".keyboard", keyboard);
  std::string cmd = "cd " + quoted(dir.string()) + " && " + env_prefix + " " + quoted(binary);
  for (const std::string& a : args) cmd += " " + quoted(a);
  cmd += " < .keyboard > .stdout 2> .stderr";
  const int raw = std::system(cmd.c_str());
  program_run r;
  r.dir = dir;
  // status stays -1 when system fails or the shell does not exit normally.
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.out = read_file(dir / ".stdout");
  r.err = read_file(dir / ".stderr");
  return r;
}

program_run run_varod(const std::string& control_text, const std::string& env_prefix) {
  const fs::path dir = fresh_directory();
  put_file(dir, "control.csv", control_text);
  return run_in(dir, "control.csv\n", varod_binary(), env_prefix);
}

std::string varod_binary() { return VAROD2009_BINARY; }
fs::path source_dir() { return VAROD_SOURCE_TREE; }

}  // namespace varod::support
