#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace varod::kvelplot {

// An output file that could not be written; the message names it.
struct output_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The temporary name under which `path` is written before it is renamed
// into place: ".NAME.tmp" in the same folder, so the rename is atomic.
std::filesystem::path temporary_path(const std::filesystem::path& path);

// Renames the finished temporary file onto `path`, replacing an older file.
// Throws output_error (and removes the temporary file) when that fails or the
// temporary file is missing.
void commit_file(const std::filesystem::path& temporary, const std::filesystem::path& path);

// Writes `contents` to `path` through its temporary name: a reader sees the
// old file or the complete new one, never a part. Throws output_error.
void write_file_atomically(const std::filesystem::path& path, const std::string& contents);

}  // namespace varod::kvelplot
