/*
 * Writes a file by filling a hidden temporary beside it and then renaming that over the target, so
 * the target changes in one step. write_file_atomically creates and fills the temporary and
 * deletes it if the write fails; commit_file checks that it exists, renames it, and deletes it
 * when the rename fails.
 */
#include "kvelplot/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace varod::kvelplot {

std::filesystem::path temporary_path(const std::filesystem::path& path) {
  // For "/out/peaks.csv" this gives "/out/.peaks.csv.tmp".
  return path.parent_path() / ("." + path.filename().string() + ".tmp");
}

void commit_file(const std::filesystem::path& temporary, const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(temporary, ec))
    throw output_error(path.string() + ": could not be written");
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    // The message is saved first because the remove below reuses ec and would overwrite it.
    const std::string why = ec.message();
    std::filesystem::remove(temporary, ec);
    throw output_error(path.string() + ": cannot replace the file: " + why);
  }
}

void write_file_atomically(const std::filesystem::path& path, const std::string& contents) {
  const auto tmp = temporary_path(path);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out)
      throw output_error(path.string() + ": cannot create " + tmp.string() + ": " +
                         std::strerror(errno));
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      throw output_error(path.string() + ": write failed");
    }
  }
  commit_file(tmp, path);
}

}  // namespace varod::kvelplot
