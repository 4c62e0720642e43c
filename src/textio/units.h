#pragma once

// Units: numbered channels through which every record of the program is read
// or written. 0 is the error stream, 5 the keyboard, 6 the console; any other
// unit is a file, either opened by name or, when used without an open,
// connected to the file "fort.N" of the working directory (the parameter log
// is unit 10, so fort.10).
//
// Records are lines. Every read or write statement starts at the beginning of
// a record and leaves its unit at the start of the next one. The console and
// the automatically connected files (the parameter log) are flushed at the end
// of every record, so that what was written survives however the run ends.
//
// A failed operation writes the fatal report to the error stream, closes
// every unit as abandon_all() does and throws io_failure:
//   <context>: <reason>
//   apparent state: unit <n> named <file>          (or: unit <n> (unnamed))
//   last format: <format>                          (or: list io; or left out)
//   lately reading sequential formatted external IO (or: writing)
//   record <n>: <text of the record>               (only when a file record was being read)

#include <cstdio>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/format.h"
#include "textio/list_item.h"
#include "textio/record_buffer.h"
#include "textio/run_end.h"

namespace varod::textio {

// The preconnected units.
inline constexpr int error_unit = 0;
inline constexpr int keyboard_unit = 5;
inline constexpr int console_unit = 6;

enum class open_status {
  unknown,  // for output: the file is written without a name (or under a
            // hidden temporary one) in the same folder and replaces the named
            // file at the end of a normal run (close_all), so a failed or
            // interrupted run never leaves it half-written or mixed with the
            // files of an earlier run
  old,      // for input: the file must exist
};

// Target of one list-directed read item.
class read_item {
 public:
  read_item(int& v) : is_int_(true), p_(&v) {}
  read_item(double& v) : is_int_(false), p_(&v) {}
  bool is_int() const { return is_int_; }
  int& as_int() const { return *static_cast<int*>(p_); }
  double& as_double() const { return *static_cast<double*>(p_); }

 private:
  bool is_int_;
  void* p_;
};

class units {
 public:
  // keyboard, console and error are units 5, 6 and 0.
  units(std::istream& keyboard, std::ostream& console, std::ostream& error);
  ~units();  // abandon_all()
  units(const units&) = delete;
  units& operator=(const units&) = delete;

  // --- connection ---------------------------------------------------------
  // Trailing blanks of the name are dropped; an all-blank name is a failure
  // ("open: null file name"), so is a missing file with status old.
  void open(int unit, std::string_view name, open_status status = open_status::unknown);
  // Close, keeping the file: an output file now holds exactly the records
  // written since its open; opened with status unknown, it takes its name at
  // close_all.
  void close(int unit);
  // End of a normal run: close every unit still open, then give every output
  // file of the run its name, in the order of the closes. Until then the
  // files of an earlier run stand as they were.
  void close_all();
  // The failure that an output to the named file would meet at its open (a
  // folder, a file the user made read-only, a log that is a symbolic link),
  // reported now, before any work is done. fort.N files are written in place,
  // any other name under construction and then renamed.
  void check_output(int unit, std::string_view name);
  // End of a failed or stopped run: output files opened with status unknown
  // and not yet closed are discarded (the earlier file of that name stays as
  // it was); the parameter log and other automatically connected files are
  // kept with what was written. Never throws.
  void abandon_all() noexcept;

  // --- input --------------------------------------------------------------
  // List-directed read of items in order: values separated by commas, blanks
  // or tabs, continuing on later records when needed; null values, r*
  // repeats and a slash leave items unchanged; the rest of the last record
  // read is discarded.
  void read_list(int unit, std::initializer_list<read_item> items);
  void read_list(int unit, std::span<const read_item> items);
  // Consume one whole record, whatever it holds.
  void skip_record(int unit);
  // Formatted read of one record as text, with the format named in the
  // report: the record without its trailing blanks and carriage return; with
  // the format (Aw), only its first w characters count (a shorter record
  // reads as if padded with blanks).
  std::string read_text(int unit, std::string_view format_text);
  // Number of the record (1 = first) that the last read took its last value
  // from, and that record's text: for messages that name where a value came from.
  long record_number(int unit) const;
  std::string record_text(int unit) const;
  // Of the last list-directed read: the items (0 = first) that a null value
  // left as they were, and the rest of its last record, which the read
  // discarded: for warnings about what a spreadsheet may have meant.
  std::vector<int> null_items(int unit) const;
  std::string rest_of_record(int unit) const;
  // Reads the records left on an input unit to its end: the number of those
  // that hold anything but blanks and commas, and the first of them (its
  // record number and text). Never fails; 0 for a unit not reading.
  long remaining_records(int unit, long& first, std::string& first_text);

  // The name of the file connected to a unit ("" for 0, 5, 6 and an
  // unconnected unit).
  std::string name(int unit) const;

  // --- output -------------------------------------------------------------
  // One record of text as it is (a message on the error stream).
  void write_line(int unit, std::string_view text);
  void write_list(int unit, std::initializer_list<list_item> items);
  void write_list(int unit, std::span<const list_item> items);
  void write_formatted(int unit, const format& fmt, std::initializer_list<fmt_item> items);
  void write_formatted(int unit, const format& fmt, std::span<const fmt_item> items);
  // The records of a buffer, formatted earlier (on any thread), in one piece;
  // then the failure that ended the buffer, if any, reported as the write
  // that met it would have reported it.
  void write_records(int unit, const record_buffer& records);

 private:
  struct impl;
  std::unique_ptr<impl> p_;
};

}  // namespace varod::textio
