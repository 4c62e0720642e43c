#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace varod::kvelplot {

// An output file that could not be written; the message names it.
struct output_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The files of one kvelplot run in its output folder. Each is written under
// a unique temporary name made by mkstemp in that folder (".NAME.XXXXXX",
// created exclusively, so a planted link is never followed), every write
// checked, and all are renamed into place together at the end: a run that
// fails leaves the files of the earlier run as they were, and no temporary.
// Temporaries are also removed when the process is interrupted
// (remove_temporaries_on_signals).
class output_set {
 public:
  explicit output_set(std::filesystem::path dir);
  ~output_set();
  output_set(const output_set&) = delete;
  output_set& operator=(const output_set&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

  // Writes `contents` as the file `name` of the folder. Throws output_error.
  void add(const std::string& name, const std::string& contents);

  // A temporary for the file `name` that another writer fills through the
  // open descriptor `fd` (which stays the set's to close). Then call
  // check_png or drop.
  struct slot {
    int fd = -1;
    std::filesystem::path temporary;
  };
  slot reserve(const std::string& name);

  // Throws output_error unless the temporary of `name` holds a complete PNG
  // picture (its signature and, last, its end chunk IEND).
  void check_png(const std::string& name) const;

  // Renames every file into place, then removes the files of earlier runs
  // that this run did not write (its own names only: own_output_name).
  // Throws output_error; the files not yet renamed are removed.
  void commit();

  // The names written, in order.
  std::vector<std::string> names() const;

 private:
  struct entry {
    std::string name;
    std::filesystem::path temporary;
    int fd = -1;
  };
  entry& open_temporary(const std::string& name);
  std::filesystem::path dir_;
  std::vector<entry> files_;
};

// True for the names a kvelplot run writes in its folder: point-NN.csv,
// point-NN-motion.png, point-NN.acc.bbp, point-NN.vel.bbp, point-NN.mseed,
// peaks.csv, psa.csv, fourier.csv, fourier.png, psa.png, warnings.txt, and
// the temporaries ".NAME.XXXXXX" of these.
bool own_output_name(const std::string& filename);

// Installs handlers of the signals that end a process (interrupt,
// termination, hang-up, quit) that remove the temporaries of every
// output_set, say so on the error stream and end with status 1; and of the
// abort with which a library stops when it cannot go on (FFTW without
// memory), which does the same with status 2.
void remove_temporaries_on_signals();

}  // namespace varod::kvelplot
