/*
 * Takes the output folder's lock and clears what a run that was killed left behind. main calls
 * remove_stale_temporaries only after lock_output_folder returns taken, so the cleanup never
 * removes files that another live run is still writing.
 */
#include "driver/output_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "model/channels.h"
#include "textio/temp_files.h"

namespace varod {

folder_lock lock_output_folder(std::string& why) {
  // Kept open (and locked) until the process ends.
  const int fd = ::open(lock_file, O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    why = std::string("cannot make the lock file ") + lock_file + ": " + std::strerror(errno);
    return folder_lock::failed;
  }
  // With LOCK_NB, flock fails at once instead of waiting. A call interrupted by a signal (EINTR)
  // is retried, so an interruption is not reported as a busy folder.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      why = "another run of varod2009 is in progress in this folder (it holds " +
            std::string(lock_file) + ")";
      return folder_lock::busy;
    }
    why = std::string("cannot lock ") + lock_file + ": " + std::strerror(err);
    return folder_lock::failed;
  }
  return folder_lock::taken;
}

void remove_stale_temporaries() {
  const std::string_view names[] = {result_file,  f_function_file, phase_file,   envelope_file,
                                    acc_files[0], acc_files[1],    amp_files[0], amp_files[1]};
  textio::remove_stale_temporaries(".", names);
}

}  // namespace varod
