#pragma once

// Records (lines) of an input file or stream, read in linear time however
// long a line is. A line ends at a line feed; a carriage return before it,
// or at the very end of the input, belongs to the line end.

#include <iosfwd>
#include <memory>
#include <string>

namespace varod::textio {

class record_source {
 public:
  // Reads from the open file descriptor fd and closes it when destroyed.
  static std::unique_ptr<record_source> from_fd(int fd);
  // Reads from a stream that stays the caller's.
  static std::unique_ptr<record_source> from_stream(std::istream& in);
  // No records at all (a unit whose file does not exist).
  static std::unique_ptr<record_source> empty();

  virtual ~record_source() = default;
  // The next record into rec; false at the end of the input. unterminated
  // tells that the record ended at the end of the input without a line end.
  // Throws transfer_error with the system's text when reading fails.
  virtual bool next(std::string& rec, bool& unterminated) = 0;
};

}  // namespace varod::textio
