/*
 * Checks the units class, which ties unit numbers to the keyboard (5), the console (6), the error
 * stream (0) and files, by the text each transfer leaves on those streams and on disk. Each test
 * builds units over the fixture's string streams inside a fresh temporary working directory, so
 * fort.N files and named outputs land there and can be listed afterwards. The tests expect log
 * files to be written through at once, and named outputs to replace older files only at close_all.
 * They expect abandon_all and destruction to leave the earlier files. They expect every failure to
 * throw io_failure after a report naming the operation, the unit, the last format, the direction
 * and the last record.
 */
#include "textio/units.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace varod::textio {
namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh working directory, where the fort.N files go.
class units_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template lives in a mutable string
    // that holds the real name after the call.
    std::string tmpl = (fs::temp_directory_path() / "varod_units_XXXXXX").string();
    // Failing here stops the test before the working directory is changed.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    // The previous working directory is kept so TearDown can step out of dir_ before deleting it.
    home_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leaving dir_ first keeps the process from sitting in a deleted working directory.
    fs::current_path(home_);
    fs::remove_all(dir_);
  }

  static std::string slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    // Copies the whole file byte for byte; a missing file yields an empty string.
    s << in.rdbuf();
    return s.str();
  }
  static void put(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next line runs.
    std::ofstream(name, std::ios::binary) << text;
  }
  std::set<std::string> listing() const {
    std::set<std::string> names;
    // Only file names are kept, so results compare against plain sets; hidden temporaries show up
    // here too, which the size checks rely on.
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }

  // Runs the statements, which must fail; returns the report.
  std::string failure(const std::function<void(units&)>& statements) {
    // Drops any report from an earlier call, so only this call's report is returned.
    error.str("");
    // A new units for each call, so no connection from earlier statements carries over; the
    // keyboard text and state stay as the caller left them.
    units io(keyboard, console, error);
    try {
      statements(io);
      // Reached only when the statements returned normally; an exception of another type
      // propagates and fails the test.
      ADD_FAILURE() << "no io_failure";
    } catch (const io_failure&) {
    }
    return error.str();
  }

  // Shared by every units of a test: keyboard feeds unit 5, console collects unit 6, and error
  // collects unit 0 and the failure reports.
  std::istringstream keyboard;
  std::ostringstream console, error;
  fs::path dir_, home_;
};

const std::string lately_reading = "lately reading sequential formatted external IO\n";
const std::string lately_writing = "lately writing sequential formatted external IO\n";

TEST_F(units_test, console_and_keyboard) {
  // The first record ends in CR LF and the second has no line end at all.
  keyboard.str("  tavra2x-in.csv  \r\nnext");
  units io(keyboard, console, error);
  // An empty item list still writes one record, which is the leading "\n" on the console.
  io.write_list(6, {});
  io.write_list(6, {"Enter File name for tavra2x-in.csv"});
  // 1X writes one blank and I10 puts 51 right-aligned in ten columns, giving nine blanks before
  // 51. The three slashes end three records, and the end of the format ends a fourth, hence four
  // line ends.
  io.write_formatted(6, format("(1X,I10,/,/,/)"), {51});
  EXPECT_EQ(console.str(), "\n Enter File name for tavra2x-in.csv\n         51\n\n\n\n");
  // List-directed output starts each record with a blank and separates items by one blank, on unit
  // 0 as on unit 6.
  io.write_list(0, {"on the error stream", 2});
  EXPECT_EQ(error.str(), " on the error stream 2\n");
  // Without trailing blanks and the carriage return.
  EXPECT_EQ(io.read_text(5, "(A20)"), "  tavra2x-in.csv");
  EXPECT_EQ(io.read_text(5, "(A20)"), "next");  // a last line without its line end
}

TEST_F(units_test, a_text_read_takes_the_width_of_its_descriptor) {
  // Four records: 29 characters, a short name with trailing blanks, 19 digits followed by " x",
  // and one for a width-free read.
  keyboard.str("a-name-longer-than-twenty.csv\nshort   \n1234567890123456789 x\nwhole record  \n");
  units io(keyboard, console, error);
  // A20 takes only the first 20 characters; the rest of the record is skipped, and the next read
  // starts on the next line.
  EXPECT_EQ(io.read_text(5, "(A20)"), "a-name-longer-than-t");
  EXPECT_EQ(io.read_text(5, "(A20)"), "short");
  // Column 20 is the blank after the digits and is trimmed as trailing; the " x" beyond column 20
  // is never read.
  EXPECT_EQ(io.read_text(5, "(A20)"), "1234567890123456789");
  // (A) without a width takes the whole record, still without its trailing blanks.
  EXPECT_EQ(io.read_text(5, "(A)"), "whole record");
}

TEST_F(units_test, fort_files_are_connected_at_first_use_and_kept) {
  // The earlier fort.10 is longer than what gets written, so it shows whether connecting truncates
  // instead of overwriting in place.
  put("fort.10", "an older and longer log\nof several\nrecords\n");
  {
    units io(keyboard, console, error);
    // Unit 10 was never opened; this first write connects it to fort.10.
    io.write_list(10, {"From subroutine Boore:"});
    // Each record is on the disk as soon as it is written.
    EXPECT_EQ(slurp("fort.10"), " From subroutine Boore:\n");
    // F9.3 puts 2.7 in nine columns with three decimals: "    2.700".
    io.write_formatted(10, format("(F9.3)"), {2.7});
    EXPECT_EQ(slurp("fort.10"), " From subroutine Boore:\n    2.700\n");
    // Another unopened unit, creating fort.11 at first use.
    io.write_list(11, {1});
    // The fort.N files are kept as written; abandon_all only concerns named outputs.
    io.abandon_all();  // a failed run keeps the log as written
  }
  EXPECT_EQ(slurp("fort.10"), " From subroutine Boore:\n    2.700\n");
  EXPECT_EQ(slurp("fort.11"), " 1\n");
  // Only the two logs remain: no temporary and no other file.
  EXPECT_EQ(listing(), (std::set<std::string>{"fort.10", "fort.11"}));
}

TEST_F(units_test, an_output_file_replaces_the_older_one_at_the_end_of_the_run) {
  // The old content is longer than the new one, so a partial replacement would show.
  put("grfault.axyz", std::string(1000, 'o') + "\nold\n");
  // Under umask 027 a newly created file gets 0666 & ~027 = 0640, which the mode check below
  // expects.
  const mode_t old_mask = ::umask(027);
  units io(keyboard, console, error);
  // The name carries trailing blanks that must not become part of the file name.
  io.open(8, "grfault.axyz   ");  // trailing blanks are not part of the name
  // A blank, then 0.5 as "  0.500000" in ten columns, then 1 and 4 each right-aligned in ten
  // columns.
  io.write_formatted(8, format("(1X,F10.6,2I10)"), {0.5, 1, 4});
  io.write_formatted(8, format("(1X,I10,/,/,/)"), {1});
  // close alone does not publish the file; the old one stays in place.
  io.close(8);
  // Until the end of the run the old file stands, and the new one has no
  // name (or a hidden one where the file system cannot make nameless files).
  EXPECT_EQ(slurp("grfault.axyz"), std::string(1000, 'o') + "\nold\n");
  // At most the old file plus one hidden temporary.
  EXPECT_LE(listing().size(), 2u);
  // close_all gives the staged output its name, replacing the old file.
  io.close_all();
  ::umask(old_mask);
  EXPECT_EQ(slurp("grfault.axyz"), "   0.500000         1         4\n          1\n\n\n\n");
  EXPECT_EQ(listing(), std::set<std::string>{"grfault.axyz"});
  struct stat st {};
  ASSERT_EQ(::stat("grfault.axyz", &st), 0);
  // 0640 shows that the result is a new file made under the test's umask, not the old file
  // rewritten with its old mode.
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // as a new file under that umask

  // Each open starts the file anew.
  units again(keyboard, console, error);
  auto& io2 = again;
  io2.open(20, "boore-env.csv");
  io2.write_list(20, {"first"});
  io2.close(20);
  // Opening the same name again discards the first staged content, so only "second" reaches the
  // disk.
  io2.open(20, "boore-env.csv");
  io2.write_list(20, {"second"});
  io2.close_all();
  EXPECT_EQ(slurp("boore-env.csv"), " second\n");
}

TEST_F(units_test, open_and_close_without_output) {
  put("kept.csv", "kept\n");
  units io(keyboard, console, error);
  // Opened with the default status and closed without a write: the existing file must be left
  // untouched.
  io.open(21, "kept.csv");
  io.close(21);
  io.open(22, "new.csv");
  io.close(22);
  io.close_all();
  EXPECT_EQ(slurp("kept.csv"), "kept\n");  // nothing written: left as it was
  // A missing file is still created, empty, when its unit is opened and closed without output.
  EXPECT_TRUE(fs::exists("new.csv"));      // a missing file is created
  EXPECT_EQ(fs::file_size("new.csv"), 0u);
  EXPECT_EQ(listing(), (std::set<std::string>{"kept.csv", "new.csv"}));
}

TEST_F(units_test, an_abandoned_run_leaves_the_earlier_files) {
  // The result of an earlier run, which an abandoned run must leave standing.
  put("grfault.axyz", "earlier result\n");
  {
    units io(keyboard, console, error);
    io.open(8, "grfault.axyz");
    // Both files are staged, and neither takes its name before close_all.
    io.open(23, "Moment-Rate-AccAmp-1.csv");
    io.write_list(8, {1.0});
    io.write_list(23, {2.0});
    // Both staged outputs are dropped: grfault.axyz keeps the earlier content and no Moment-Rate
    // file or temporary remains.
    io.abandon_all();
    EXPECT_EQ(listing(), std::set<std::string>{"grfault.axyz"});
    // The units stays usable after abandon_all; this new staging is dropped by the destructor.
    io.open(8, "grfault.axyz");
    io.write_list(8, {3.0});
  }  // destroyed without close_all: abandoned as well
  EXPECT_EQ(slurp("grfault.axyz"), "earlier result\n");
  EXPECT_EQ(listing(), std::set<std::string>{"grfault.axyz"});
}

TEST_F(units_test, reading_a_control_file) {
  // Records: a heading, "3.5,2" ending in CR LF, "1 2", an empty record, " 3", and "4" without a
  // line end.
  put("ctl.csv", "title, 1, 2\n3.5,2\r\n1 2\n\n 3\n4");
  units io(keyboard, console, error);
  // open_status::old requires the file to exist; a missing one fails at the open, as the failure
  // cases show.
  io.open(7, "ctl.csv", open_status::old);
  // The heading "title, 1, 2" is passed over without being parsed.
  io.skip_record(7);
  double dt = 0;
  int nt = 0;
  // Values are separated by a comma, and the carriage return is not part of the last value.
  io.read_list(7, {dt, nt});
  EXPECT_EQ(dt, 3.5);
  EXPECT_EQ(nt, 2);
  // Records are counted from 1 on the unit: the heading is 1 and "3.5,2" is 2.
  EXPECT_EQ(io.record_number(7), 2);
  EXPECT_EQ(io.record_text(7), "3.5,2");
  double x[3] = {};
  // A list read goes on into the following records until every item is filled. Here 1 and 2 come
  // from record 3, empty record 4 gives nothing, and 3 comes from record 5.
  io.read_list(7, {x[0], x[1], x[2]});
  EXPECT_EQ(x[2], 3);
  EXPECT_EQ(io.record_number(7), 5);  // where the last value came from
  EXPECT_EQ(io.record_text(7), " 3");
  int last = 0;
  io.read_list(7, {last});  // the last record has no line end
  EXPECT_EQ(last, 4);
  io.close(7);
  // Closing the unit resets its record count to zero.
  EXPECT_EQ(io.record_number(7), 0);
}

// One failure scenario: its name for the test output, the statements run on a fresh units, and the
// full report expected on the error stream.
struct report_case {
  const char* name;
  std::function<void(units&)> statements;
  std::string report;
};

TEST_F(units_test, failure_reports) {
  put("ctl.csv", "1 2\n");
  put("last.csv", "a\nb");
  put("bad.csv", "1\nx\n");
  put("int.csv", "12.0\n");
  put("repeat.csv", "0*1\n");
  put("exponent.csv", "1.5e\n");
  put("range.csv", "3000000000\n");
  put("huge.csv", "1e999\n");
  put("long.csv", std::string(250, 'y') + "\n");
  // The length 10 is given because of the embedded NUL. The bytes are '1', NUL, ESC, "[2J", DEL, a
  // tab and two bytes above 0x7f.
  put("binary.csv", std::string("1\0\x1b[2J\x7f\t\xc3\xa4", 10) + "\n");
  fs::create_directory("folder");
  double d = 0;
  int i = 0;
  // Report lines shared by the cases that read ctl.csv on unit 7 with list input.
  const std::string ctl = "apparent state: unit 7 named ctl.csv\n";
  const std::string list_io = "last format: list io\n";
  // Report lines come in this order: the failing step and its reason, the unit with its name, the
  // last format when a transfer used one, the direction, and the record. The record line reads
  // "last record N" at an end of file and "record N" when a value inside it was bad.
  const report_case cases[] = {
      {"control file missing",
       [&](units& io) {
         keyboard.str("missing.csv\n");
         io.write_list(6, {"Enter File name for tavra2x-in.csv"});
         // The typed name reaches the report as the unit's name. The direction is reading, since
         // the keyboard read was the last transfer.
         io.open(7, io.read_text(5, "(A20)"), open_status::old);
       },
       "open: No such file or directory\napparent state: unit 7 named missing.csv\n" +
           lately_reading},
      {"open after a list-directed write",
       [&](units& io) {
         io.write_list(6, {"x"});
         // After a list-directed write, the report shows list io as the last format and says
         // writing.
         io.open(7, "missing.csv", open_status::old);
       },
       "open: No such file or directory\napparent state: unit 7 named missing.csv\n" + list_io +
           lately_writing},
      {"null file name",
       [&](units& io) {
         keyboard.str("    \n");
         // A record of blanks reads as an empty name, which is reported as a null file name with
         // the unit unnamed.
         io.open(7, io.read_text(5, "(A20)"), open_status::old);
       },
       "open: null file name\napparent state: unit 7 (unnamed)\n" + lately_reading},
      {"a folder", [&](units& io) { io.open(7, "folder", open_status::old); },
       "open: Is a directory\napparent state: unit 7 named folder\n" + lately_writing},
      {"end of input at the prompt", [&](units& io) { io.read_text(5, "(A20)"); },
       "fmt: end of file\napparent state: unit 5 (unnamed)\nlast format: (A20)\n" + lately_reading},
      {"control file ends",
       [&](units& io) {
         io.open(7, "ctl.csv", open_status::old);
         // ctl.csv holds two values, so the third item meets the end, and record 1 is shown as the
         // last one read.
         io.read_list(7, {d, d, d});
       },
       "list in: end of file\n" + ctl + list_io + lately_reading + "last record 1: 1 2\n"},
      // A skip at the end is no failure; the read after it fails at its start.
      {"read after a skip past the end",
       [&](units& io) {
         io.open(7, "ctl.csv", open_status::old);
         io.skip_record(7);
         // This second skip passes the end without failing; only the following read reports it.
         io.skip_record(7);
         io.read_list(7, {d});
       },
       "read start: end of file\n" + ctl + list_io + lately_reading + "last record 1: 1 2\n"},
      {"read after the last record without line end",
       [&](units& io) {
         io.open(7, "last.csv", open_status::old);
         // The first skip takes "a" and the second takes "b", which counts as record 2 despite
         // having no line end.
         io.skip_record(7);
         io.skip_record(7);
         io.read_list(7, {d});
       },
       "read start: end of file\napparent state: unit 7 named last.csv\n" + list_io +
           lately_reading + "last record 2: b\n"},
      {"unopened unit without its file", [&](units& io) { io.read_list(7, {d}); },
       "list in: end of file\napparent state: unit 7 named fort.7\n" + list_io + lately_reading},
      {"not a number",
       [&](units& io) {
         io.open(7, "bad.csv", open_status::old);
         io.read_list(7, {d});
         // The first read takes 1; this one fails on "x" in record 2.
         io.read_list(7, {d});
       },
       "invalid number: incomprehensible list input\napparent state: unit 7 named bad.csv\n" +
           list_io + lately_reading + "record 2: x\n"},
      {"point in an integer",
       [&](units& io) {
         io.open(7, "int.csv", open_status::old);
         // The point in "12.0" is rejected for an integer item instead of truncating.
         io.read_list(7, {i});
       },
       "invalid integer: read unexpected character\napparent state: unit 7 named int.csv\n" +
           list_io + lately_reading + "record 1: 12.0\n"},
      {"integer out of range",
       [&](units& io) {
         io.open(7, "range.csv", open_status::old);
         // 3000000000 is above the largest int, so it is refused instead of wrapping around.
         io.read_list(7, {i});
       },
       "invalid integer: integer out of range\napparent state: unit 7 named range.csv\n" + list_io +
           lately_reading + "record 1: 3000000000\n"},
      {"number out of range",
       [&](units& io) {
         io.open(7, "huge.csv", open_status::old);
         // 1e999 overflows a double and is refused instead of becoming infinity.
         io.read_list(7, {d});
       },
       "invalid number: number out of range\napparent state: unit 7 named huge.csv\n" + list_io +
           lately_reading + "record 1: 1e999\n"},
      {"repeat count",
       [&](units& io) {
         io.open(7, "repeat.csv", open_status::old);
         // A repeat count of zero in "0*1" is rejected.
         io.read_list(7, {d});
       },
       "bad repetition count: incomprehensible list input\n"
       "apparent state: unit 7 named repeat.csv\n" +
           list_io + lately_reading + "record 1: 0*1\n"},
      {"exponent without digits",
       [&](units& io) {
         io.open(7, "exponent.csv", open_status::old);
         io.read_list(7, {d});
       },
       "exponent field: incomprehensible list input\napparent state: unit 7 named exponent.csv\n" +
           list_io + lately_reading + "record 1: 1.5e\n"},
      {"long record",
       [&](units& io) {
         io.open(7, "long.csv", open_status::old);
         // The 250-character record is shown cut to its first 200 characters followed by "...".
         io.read_list(7, {d});
       },
       "invalid number: incomprehensible list input\napparent state: unit 7 named long.csv\n" +
           list_io + lately_reading + "record 1: " + std::string(200, 'y') + "...\n"},
      // Control characters of the record are shown as '?', tabs and other bytes as they are.
      {"binary record",
       [&](units& io) {
         io.open(7, "binary.csv", open_status::old);
         io.read_list(7, {d});
       },
       "invalid number: incomprehensible list input\napparent state: unit 7 named binary.csv\n" +
           list_io + lately_reading + "record 1: 1??[2J?\t\xc3\xa4\n"},
      {"value not for its descriptor",
       [&](units& io) { io.write_formatted(6, format("(I5)"), {1.5}); },
       "fmt: expected INTEGER for item 1 in formatted transfer, got REAL\n"
       "apparent state: unit 6 (unnamed)\nlast format: (I5)\n" +
           lately_writing},
  };
  // Each case starts from an empty keyboard: clear() drops the end and fail flags left by the
  // previous case, so a case that types nothing meets the end of input at once.
  for (const auto& c : cases) {
    error.str("");
    keyboard.clear();
    keyboard.str("");
    EXPECT_EQ(failure(c.statements), c.report) << c.name;
  }
}

TEST_F(units_test, a_failure_abandons_the_output_files) {
  put("grfault.axyz", "earlier\n");
  put("bad.csv", "x\n");
  // The io_failure from the bad read ends the statements, after which the test expects
  // grfault.axyz unpublished and fort.10 kept as written.
  failure([](units& io) {
    io.open(8, "grfault.axyz");
    io.write_list(8, {1});
    io.write_list(10, {"logged"});
    io.open(7, "bad.csv", open_status::old);
    double d = 0;
    io.read_list(7, {d});
  });
  EXPECT_EQ(slurp("grfault.axyz"), "earlier\n");
  EXPECT_EQ(slurp("fort.10"), " logged\n");
  // No temporary of the dropped output remains.
  EXPECT_EQ(listing(), (std::set<std::string>{"bad.csv", "fort.10", "grfault.axyz"}));
}

TEST_F(units_test, a_full_disk_is_a_failure) {
  // /dev/full accepts the open and fails every write with "No space left on device".
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::ofstream full("/dev/full");
  units io(keyboard, full, error);
  // The failure comes from this call, so the console record reaches the device before write_list
  // returns.
  EXPECT_THROW(io.write_list(6, {"console line"}), io_failure);
  EXPECT_EQ(error.str(),
            "write: No space left on device\napparent state: unit 6 (unnamed)\n"
            "last format: list io\n" +
                lately_writing);
}

TEST_F(units_test, the_log_is_never_written_through_a_symbolic_link) {
  put("target.txt", "precious\n");
  // fort.10 is a symbolic link to a file the log must not touch.
  fs::create_symlink("target.txt", "fort.10");
  EXPECT_EQ(failure([](units& io) { io.write_list(10, {"log line"}); }),
            "open: a symbolic link, not followed\napparent state: unit 10 named fort.10\n"
            "last format: list io\n" +
                lately_writing);
  // The refusal left the link's target unchanged.
  EXPECT_EQ(slurp("target.txt"), "precious\n");
  // The check before a run says the same without writing anything.
  EXPECT_EQ(failure([](units& io) { io.check_output(10, "fort.10"); }),
            "open: a symbolic link, not followed\napparent state: unit 10 named fort.10\n" +
                lately_writing);
}

TEST_F(units_test, a_read_only_file_is_not_replaced) {
  put("grfault.axyz", "kept\n");
  fs::permissions("grfault.axyz", fs::perms::owner_read);  // also for root
  // check_output gives the same refusal as open but reports no last format, since no transfer took
  // place.
  EXPECT_EQ(
      failure([](units& io) { io.check_output(8, "grfault.axyz"); }),
      "open: Permission denied\napparent state: unit 8 named grfault.axyz\n" + lately_writing);
  EXPECT_EQ(
      failure([](units& io) { io.open(8, "grfault.axyz"); }),
      "open: Permission denied\napparent state: unit 8 named grfault.axyz\n" + lately_writing);
  EXPECT_EQ(slurp("grfault.axyz"), "kept\n");
}

TEST_F(units_test, a_file_size_limit_is_a_failure_that_keeps_the_old_file) {
  put("big.out", "old\n");
  // In a child process, so that the limit stays there.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Each record is 1 + 6 × 12 = 73 characters plus its line end, so the 100 records would take
    // 7400 bytes and the 1000-byte limit is met partway.
    const rlimit lim{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    std::istringstream kb;
    std::ostringstream con, err;
    units io(kb, con, err);
    bool failed = false;
    try {
      io.open(8, "big.out");
      for (int k = 0; k < 100; ++k) {
        io.write_formatted(8, format("(1X,6E12.5)"), {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
      }
      io.close(8);
    } catch (const io_failure&) {
      failed = true;
    }
    // The child's report exists only in the child's memory, so it goes to a file for the parent to
    // read.
    std::ofstream("report.txt") << err.str();
    ::_exit(failed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Exit status 0 means io_failure was caught; a signal death or status 1 fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(slurp("report.txt"),
            "write: File too large\napparent state: unit 8 named big.out\n" + lately_writing);
  // The failed write left the old big.out in place.
  EXPECT_EQ(slurp("big.out"), "old\n");
  // No temporary of the failed output remains beside the report.
  EXPECT_EQ(listing(), (std::set<std::string>{"big.out", "report.txt"}));
}

}  // namespace
}  // namespace varod::textio
