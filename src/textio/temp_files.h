#pragma once

// Output files under construction: written under a temporary name beside
// the file they will replace, and known to a fixed table so that a signal
// handler can remove them (unlink_temporaries in units.h).

#include <string>

namespace varod::textio {

struct temp_file {
  int fd = -1;
  std::string path;
  int slot = -1;  // entry of the signal-safe table, -1 when it did not fit
};

// Creates an empty temporary file in the directory of target (a path), with
// the permissions of a newly created file (0666 less the umask). Returns
// false with errno set when it cannot be made.
bool make_temp_file(const std::string& target, temp_file& t);
// The temporary has been renamed or removed: forget it.
void forget_temp_file(temp_file& t);

}  // namespace varod::textio
