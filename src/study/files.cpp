/*
 * Small file helpers shared by the study code: whole-file reads, writes that replace a file by
 * rename, folder creation, a UTC timestamp, blank trimming and CSV quoting. Each failure to read,
 * write or create a file or folder is thrown as io_error with the path at the front of the
 * message, and main turns that into exit status 2. The manifest and plan code write every file
 * they produce through write_file_atomically, so a crash leaves either the old file or the new
 * one.
 */
#include "study/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace varod::study {

std::string read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // errno is what the failed open left behind, and the message carries its text.
  if (!in) throw io_error(path.string() + ": cannot be read: " + std::strerror(errno));
  std::ostringstream text;
  // Copies the whole stream buffer, so an empty file gives an empty string.
  text << in.rdbuf();
  // bad() marks a real read error; reaching the end of the file is not one.
  if (in.bad()) throw io_error(path.string() + ": read failed");
  return text.str();
}

void write_file_atomically(const std::filesystem::path& path, const std::string& contents) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  // The temporary file sits in the target's own folder so that rename stays on one file system:
  // for "out/m.csv" it is "out/.m.csv.XXXXXX", and mkstemp replaces the X's.
  std::string tmp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) throw io_error(path.string() + ": cannot be written: " + std::strerror(errno));
  const char* p = contents.data();
  std::size_t left = contents.size();
  int err = 0;
  // write may take fewer bytes than asked, so the loop moves past what it took until every byte is
  // written, and retries when a signal interrupts it.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // mkstemp makes the file private; a result file is as readable as any other.
  if (err == 0 && ::fchmod(fd, 0644) != 0) err = errno;
  // A failing close can report a lost write, so its error counts, but it never replaces an earlier
  // one.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  // On any failure the temporary file is removed and the target is left as it was.
  if (err != 0) {
    ::unlink(tmp.c_str());
    throw io_error(path.string() + ": cannot be written: " + std::strerror(err));
  }
}

void make_folder(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) throw io_error(path.string() + ": cannot create the folder: " + ec.message());
}

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return "";
  // For "  ab \n", b is 2 and the last non-blank is at 3, so 2 characters are kept: "ab".
  return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}

std::string csv_field(const std::string& text) {
  // A field without any of these characters is returned unchanged, the empty one included;
  // otherwise each quote is doubled and the whole field is put in quotes, so a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

}  // namespace varod::study
