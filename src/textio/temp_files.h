#pragma once

// Output files under construction. Where the file system allows, such a file
// has no name at all until it is committed (Linux O_TMPFILE), so nothing of
// it is left behind however the process ends; elsewhere it has a hidden name
// beside its target, ".NAME.XXXXXX", known to a table that the handling of
// the stop signals empties. A commit gives the file its name in one step
// (a rename over the older file), the older file standing until then.

#include <span>
#include <string>
#include <string_view>

namespace varod::textio {

struct temp_file {
  int fd = -1;
  std::string path;  // the hidden name; empty while the file has none
  int slot = -1;     // entry of the table of hidden names, -1 when none
};

// Creates an empty file for target (a path) in target's folder, with the
// permissions of a newly created file (0666 less the umask). False with
// errno set when it cannot be made.
bool make_temp_file(const std::string& target, temp_file& t);

// Gives the file the name target, replacing any file of that name in one step
// (a symbolic link of that name is replaced, never followed), and closes it.
// False with errno set; the file is then discarded.
bool commit_temp_file(temp_file& t, const std::string& target);

// Closes and removes the file; the older file of its target stays.
void discard_temp_file(temp_file& t) noexcept;

// The commits of a run are one step for the stop signals: while a guard
// lives, a stop waits; once the last guard of the run has gone, the run's
// files stand and a stop that comes later is let go.
class commit_guard {
 public:
  commit_guard();
  ~commit_guard();
  commit_guard(const commit_guard&) = delete;
  commit_guard& operator=(const commit_guard&) = delete;
};

// For the thread that handles the stop signals: removes every hidden
// temporary and returns true, or returns false when the run's files have
// been committed (the run is complete and the stop is let go). Waits for a
// commit in progress.
bool remove_temporaries_for_stop() noexcept;

// For a handler of a fault signal (floating-point trap, abort), which must
// not wait: removes the hidden temporaries. Async-signal-safe.
void unlink_temporaries() noexcept;

// Removes, in folder dir, the hidden temporaries ".NAME.XXXXXX" of the given
// names that a run ended outright (SIGKILL, power loss) left behind.
void remove_stale_temporaries(const std::string& dir, std::span<const std::string_view> names);

}  // namespace varod::textio
