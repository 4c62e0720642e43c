#pragma once

// Reading and writing the files of a study.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace varod::study {

// A file or folder that cannot be read or written; the message names it.
struct io_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The whole file. Throws io_error.
std::string read_text_file(const std::filesystem::path& path);

// Writes `contents` under a unique temporary name in the same folder and
// renames it onto `path` when complete: a reader sees the old file or the
// new one, never a part. Throws io_error.
void write_file_atomically(const std::filesystem::path& path, const std::string& contents);

// Creates the folder and its parents. Throws io_error.
void make_folder(const std::filesystem::path& path);

// The time now, UTC, as the study's files write it: "2026-12-12 10:03:04".
std::string utc_now();

// A line without its surrounding blanks, tabs and line-end characters.
std::string trim(std::string_view s);

// One CSV field: quoted when it holds a comma, a quote or a line end.
std::string csv_field(const std::string& text);

}  // namespace varod::study
