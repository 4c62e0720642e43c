#pragma once

// One run per output folder. A run holds an exclusive lock (flock) on the
// file ".varod2009.lock" of its output folder for its whole life, so that two
// runs started in one folder cannot mix their files; kvelplot takes a shared
// lock on the same file while it reads a run's files. The lock file stays
// (removing it would let two runs lock two different files).

#include <string>

namespace varod {

inline constexpr const char* lock_file = ".varod2009.lock";

enum class folder_lock { taken, busy, failed };

// Takes the lock of the working directory, without waiting. busy: another
// run holds it; failed: the lock file cannot be made (why says why).
folder_lock lock_output_folder(std::string& why);

// Removes what a run of this folder that was ended outright (SIGKILL, power
// loss) may have left: the hidden temporaries of the run's files. Only with
// the lock held.
void remove_stale_temporaries();

}  // namespace varod
