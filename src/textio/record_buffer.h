#pragma once

// Records formatted away from the units, on any thread, and written later in
// one piece by units::write_records: the conversion of numbers to text, the
// slow part of formatted output, can then run on many threads while one
// thread writes the buffers in order.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "textio/format.h"
#include "textio/list_item.h"
#include "textio/transfer_error.h"

namespace varod::textio {

// Aligned to a cache line: buffers side by side in memory are filled by
// different threads at once, and their strings change with every field.
class alignas(64) record_buffer {
 public:
  // Appends the records that units::write_formatted would write for the
  // items, each ended by a line end. An item that does not suit its
  // descriptor ends the buffer there: the records before it are kept, nothing
  // more is appended, and the failure is reported when the buffer is written.
  // The format of the last write must live until then (for the report of a
  // failed write).
  void write_formatted(const format& fmt, std::span<const fmt_item> items);
  void write_formatted(const format& fmt, std::initializer_list<fmt_item> items);

  // Appends the records that units::write_list would write for the items.
  void write_list(std::span<const list_item> items);
  void write_list(std::initializer_list<list_item> items);

  // Empty again, keeping the memory for the next records.
  void clear();

  const std::string& text() const { return text_; }
  // The failure that ended the buffer, if any.
  const std::optional<transfer_error>& failure() const { return failure_; }
  // The format of the last write, for a report; empty before any and after
  // a list-directed write (last_list()).
  std::string_view last_format() const;
  bool last_list() const { return last_list_; }

 private:
  std::string text_, rec_;
  const format* last_ = nullptr;
  bool last_list_ = false;
  std::optional<transfer_error> failure_;
  std::string failure_format_;  // the format that met the failure
};

}  // namespace varod::textio
