// The program under faults and strange inputs, run as a user would run it:
// a full or read-only folder, a limit on the file size, interrupts during the
// long synthesis, huge records, binary garbage, odd file names and a closed
// keyboard. Each run must end normally (0), with a message (1) or with the
// fatal report (2), and the earlier result file must survive every failure.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace varod::support {
namespace {

namespace fs = std::filesystem;

std::string small_control() {
  return read_file(source_dir() / "tests/reference/ref01_small/control.csv");
}

// Hidden files left in a run's folder: the temporaries of unfinished output.
std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> t;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.' && name != ".keyboard" && name != ".stdout" && name != ".stderr" &&
        name != ".varod2009.lock") {
      t.push_back(name);
    }
  }
  return t;
}

// Removes a run's folder when the test ends (the largest runs leave 90 MB).
struct removed_at_end {
  fs::path dir;
  ~removed_at_end() {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
};

// A folder holding the files of an earlier run, each with a recognisable text.
fs::path folder_with_earlier_run() {
  fs::path dir = fresh_directory();
  for (const char* name : output_files) put_file(dir, name, std::string("earlier ") + name + "\n");
  put_file(dir, "control.csv", small_control());
  return dir;
}

struct launch {
  long file_size_limit = -1;        // bytes, RLIMIT_FSIZE
  long memory_limit = -1;           // bytes of address space, RLIMIT_AS
  bool ignore_interrupts = false;   // started with SIGINT ignored
  bool as_nobody = false;           // when run as root: as the unprivileged user
  bool close_keyboard = false;      // standard input closed
  bool broken_console = false;      // standard output a pipe nobody reads
  std::string console = ".stdout";  // where standard output goes
};

// Exit status of the child when the program could not be started.
constexpr int cannot_start = 125;

// Starts the program in dir with `keyboard` typed; returns its process id.
pid_t start(const fs::path& dir, const std::string& keyboard, const launch& how = {}) {
  put_file(dir, ".keyboard", keyboard);
  const std::string binary = varod_binary();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // Child: only async-signal-safe calls from here on.
  if (::chdir(dir.c_str()) != 0) ::_exit(120);
  if (how.close_keyboard) {
    ::close(0);
  } else {
    const int in = ::open(".keyboard", O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0) ::_exit(121);
  }
  int out = ::open(how.console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (how.broken_console) {
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(126);
    ::close(ends[0]);
    out = ends[1];
  }
  const int err = ::open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(122);
  if (how.file_size_limit >= 0) {
    const rlimit r{static_cast<rlim_t>(how.file_size_limit),
                   static_cast<rlim_t>(how.file_size_limit)};
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(123);
  }
  if (how.memory_limit >= 0) {
    const rlimit r{static_cast<rlim_t>(how.memory_limit), static_cast<rlim_t>(how.memory_limit)};
    if (::setrlimit(RLIMIT_AS, &r) != 0) ::_exit(123);
  }
  if (how.ignore_interrupts) ::signal(SIGINT, SIG_IGN);
  if (how.as_nobody && ::geteuid() == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(124);
  }
  ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
  ::_exit(cannot_start);
}

// Exit status, or 128 + the signal that ended the process.
int wait_for(pid_t pid) {
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0) {
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

program_run run(const fs::path& dir, const std::string& keyboard, const launch& how = {}) {
  program_run r;
  r.dir = dir;
  r.status = wait_for(start(dir, keyboard, how));
  r.out = read_file(dir / ".stdout");
  r.err = read_file(dir / ".stderr");
  return r;
}

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

// ---------------------------------------------------------------------------
// Nothing half-written

// Every file of the earlier run is as it was.
void expect_earlier_files(const fs::path& dir) {
  for (const char* name : output_files) {
    EXPECT_EQ(read_file(dir / name), std::string("earlier ") + name + "\n") << name;
  }
}

// A file-size limit that one file of the small run meets (tests/reference/
// ref01_small: the phase file is 13277 bytes, boore-env.csv 20461, a
// moment-rate file 42076, grfault.axyz 56879; the files are written in that
// order). The run fails there, and every file of the earlier run stays.
TEST(FileSizeLimit, AWriteThatFailsLeavesEveryEarlierFile) {
  const struct {
    long limit;
    const char* file;
  } cases[] = {{15000, "boore-env.csv"}, {30000, "Moment-Rate-Acc-1.csv"}, {50000, "grfault.axyz"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path dir = folder_with_earlier_run();
    const removed_at_end cleanup{dir};
    const auto r = run(dir, "control.csv\n", {.file_size_limit = c.limit});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(first_line(r.err), "write: File too large");
    EXPECT_NE(r.err.find(std::string("named ") + c.file + "\n"), std::string::npos) << r.err;
    expect_earlier_files(dir);
    EXPECT_TRUE(temporaries(dir).empty());
    // The log stays as far as it was written, for the user to read.
    EXPECT_NE(r.file("fort.10").find("From subroutine Boore:"), std::string::npos);
    EXPECT_EQ(r.out.find("kvelplot"), std::string::npos);
  }
}

TEST(FileSizeLimit, ALogThatCannotGrowIsAFatalWriteFailure) {
  const fs::path dir = folder_with_earlier_run();
  const removed_at_end cleanup{dir};
  // The console goes to /dev/null, which no file-size limit applies to.
  const auto r = run(dir, "control.csv\n", {.file_size_limit = 1000, .console = "/dev/null"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(first_line(r.err), "write: File too large");
  EXPECT_NE(r.err.find("apparent state: unit 10 named fort.10\n"), std::string::npos) << r.err;
  expect_earlier_files(dir);
  EXPECT_TRUE(temporaries(dir).empty());
}

// A folder the user cannot write into (as root, the run is made as nobody,
// since root writes anywhere). The run stops before any work: it cannot even
// make its lock file. When the lock file and the log were left writable by an
// earlier run, the first output file fails at its open.
TEST(ReadOnlyFolder, TheRunFailsAndTheEarlierFilesStay) {
  for (const bool lock_left : {false, true}) {
    SCOPED_TRACE(lock_left ? "lock file left writable" : "nothing writable");
    const fs::path dir = folder_with_earlier_run();
    const removed_at_end cleanup{dir};
    // The files the run opens in place exist already and are writable by
    // all; when the lock file was left, so were the earlier results, which
    // the run would be allowed to replace.
    std::vector<std::string> writable = {"fort.10", ".keyboard", ".stdout", ".stderr"};
    if (lock_left) {
      writable.push_back(".varod2009.lock");
      for (const char* name : output_files) writable.push_back(name);
    }
    for (const std::string& name : writable) {
      if (!fs::exists(dir / name)) put_file(dir, name, "");
      fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write |
                                      fs::perms::others_read | fs::perms::others_write);
    }
    const auto read_and_enter = fs::perms::owner_read | fs::perms::owner_exec |
                                fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir, read_and_enter);
    const auto r = run(dir, "control.csv\n", {.as_nobody = true});
    fs::permissions(dir, fs::perms::owner_all);
    if (r.status == cannot_start) {
      GTEST_SKIP() << "the build folder is closed to unprivileged users";
    }
    EXPECT_EQ(r.status, 2) << r.err;
    if (lock_left) {
      EXPECT_EQ(first_line(r.err), "open: Permission denied");
      EXPECT_NE(r.err.find("apparent state: unit 21 named Source(No.1)-phase.csv\n"),
                std::string::npos)
          << r.err;
      EXPECT_NE(r.file("fort.10").find("From subroutine Boore:"), std::string::npos);
    } else {
      EXPECT_EQ(first_line(r.err),
                "varod2009: cannot make the lock file .varod2009.lock: Permission denied "
                "(output folder " +
                    dir.string() + ")");
      EXPECT_EQ(r.out, "");
    }
    expect_earlier_files(dir);
    EXPECT_TRUE(temporaries(dir).empty());
  }
}

// ---------------------------------------------------------------------------
// Interrupts

// The largest model: 8192 samples, 203 sub-faults, 51 points. Its synthesis
// takes long enough to be interrupted while it prints its progress lines.
std::string largest_control() {
  const std::string small = small_control();
  std::vector<std::string> l;
  for (std::size_t a = 0, b; a < small.size(); a = b + 1) {
    b = small.find('\n', a);
    l.push_back(small.substr(a, b - a));
  }
  std::string c;
  auto add = [&c](const std::string& line) { c += line + "\n"; };
  for (int k = 0; k < 2; ++k) add(l[k]);
  add("0.01,8192");
  add(l[3]);
  add("0.02");
  for (int k = 5; k < 10; ++k) add(l[k]);
  add("29000.0,7000.0,29,7");
  for (int k = 11; k < 18; ++k) add(l[k]);
  for (int k = 1; k <= 203; ++k) add(std::to_string(k) + ",0.5,60.0,40.0,1.0,8.0,4.0");
  for (int k = 22; k < 39; ++k) add(l[k]);
  add("51");
  add(l[40]);
  for (int n = 1; n <= 51; ++n) {
    add(std::to_string(n) + "," + std::to_string(1000 * n) + ".0," +
        std::to_string(-3000 + 50 * n) + ".0,0.0");
  }
  return c;
}

// True once the process has ended (it stays waitable).
bool ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
         info.si_pid != 0;
}

// Waits until the console shows `text`, or the program has ended.
bool console_shows(const fs::path& dir, pid_t pid, const std::string& text) {
  for (;;) {
    if (read_file(dir / ".stdout").find(text) != std::string::npos) return true;
    if (ended(pid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

struct interrupt_case {
  const char* name;
  int signal;
  const char* when;     // console text after which the signal is sent
  const char* message;  // on the error stream
};

void PrintTo(const interrupt_case& c, std::ostream* os) { *os << c.name; }

class Interrupt : public ::testing::TestWithParam<interrupt_case> {};

TEST_P(Interrupt, EndsWithItsMessageAndStatus1AndKeepsTheEarlierFiles) {
  const interrupt_case& c = GetParam();
  const fs::path dir = folder_with_earlier_run();
  const removed_at_end cleanup{dir};
  put_file(dir, "control.csv", largest_control());
  const pid_t pid = start(dir, "control.csv\n");
  const bool seen = console_shows(dir, pid, c.when);
  if (seen) ::kill(pid, c.signal);
  const int status = wait_for(pid);
  ASSERT_TRUE(seen) << "the run ended before: " << c.when;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file(dir / ".stderr"), c.message);
  expect_earlier_files(dir);
  EXPECT_TRUE(temporaries(dir).empty());
  EXPECT_NE(read_file(dir / "fort.10").find("FROM Indat:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Interrupt,
    ::testing::Values(
        interrupt_case{"KeyboardDuringSynthesis", SIGINT, "   Freq (%) =", "Interrupt\n"},
        interrupt_case{"TerminationDuringSynthesis", SIGTERM, "   Freq (%) =", "Killed\n"},
        interrupt_case{"KeyboardDuringSource", SIGINT, " Fault No. = 2\n", "Interrupt\n"},
        interrupt_case{"HangUpDuringSynthesis", SIGHUP, "   Freq (%) =", "Hangup\n"},
        interrupt_case{"QuitDuringSource", SIGQUIT, " Fault No. = 9\n", "Quit\n"},
        interrupt_case{"UserSignalDuringSynthesis", SIGUSR1,
                       "   Freq (%) =", "User defined signal 1\n"}),
    [](const ::testing::TestParamInfo<interrupt_case>& i) { return std::string(i.param.name); });

// An interrupt at any point of a run of the largest model, up to the end of
// the synthesis: the run stops, and every file of the earlier run stays as it
// was (the files of a run take their names together, at its end).
class InterruptAnywhere : public ::testing::TestWithParam<const char*> {};

TEST_P(InterruptAnywhere, LeavesEveryEarlierFileAndNoTemporary) {
  const fs::path dir = folder_with_earlier_run();
  const removed_at_end cleanup{dir};
  put_file(dir, "control.csv", read_file(source_dir() / "bench/largest.csv"));
  put_file(dir, "fort.10", "earlier fort.10\n");
  const pid_t pid = start(dir, "control.csv\n");
  const bool seen = console_shows(dir, pid, GetParam());
  if (seen) ::kill(pid, SIGINT);
  const int status = wait_for(pid);
  ASSERT_TRUE(seen) << "the run ended before: " << GetParam();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file(dir / ".stderr"), "Interrupt\n");
  expect_earlier_files(dir);
  EXPECT_TRUE(temporaries(dir).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptAnywhere,
                         ::testing::Values("Enter File name", " Fault No. = 1\n",
                                           " Fault No. = 50\n", " Fault No. = 150\n",
                                           " Fault No. = 203\n", "Freq (%) =", "( 10.0 %)",
                                           "( 40.0 %)", "( 70.0 %)", "( 95.0 %)"));

// Killed outright (SIGKILL, which no program can handle) at points of a run:
// the files under construction have no name, so nothing is left; where the
// file system cannot make nameless files, the next run in the folder removes
// what was left. A hidden file that is not of that pattern stays.
TEST(KilledOutright, NoTemporaryOutlivesTheNextRun) {
  for (const char* when : {" Fault No. = 100\n", "( 50.0 %)"}) {
    SCOPED_TRACE(when);
    const fs::path dir = folder_with_earlier_run();
    const removed_at_end cleanup{dir};
    put_file(dir, "control.csv", read_file(source_dir() / "bench/largest.csv"));
    const pid_t pid = start(dir, "control.csv\n");
    const bool seen = console_shows(dir, pid, when);
    if (seen) ::kill(pid, SIGKILL);
    EXPECT_EQ(wait_for(pid), 128 + SIGKILL);
    ASSERT_TRUE(seen);
    expect_earlier_files(dir);
    // What a run killed where nameless files cannot be made leaves behind.
    put_file(dir, ".grfault.axyz.Ab12Cd", "stale");
    put_file(dir, ".F-func.csv.x9Y8z7", "stale");
    put_file(dir, ".grfault.axyz.mine", "not of the pattern");
    put_file(dir, "control.csv", small_control());
    const auto r = run(dir, "control.csv\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(temporaries(dir), std::vector<std::string>{".grfault.axyz.mine"});
  }
}

// ---------------------------------------------------------------------------
// One run per folder, nothing followed, nothing replaced that should not be

TEST(TwoRuns, TheSecondInAFolderStopsAtOnceAndTouchesNothing) {
  const fs::path dir = folder_with_earlier_run();
  const removed_at_end cleanup{dir};
  put_file(dir, "control.csv", read_file(source_dir() / "bench/largest.csv"));
  const pid_t first = start(dir, "control.csv\n");
  const bool seen = console_shows(dir, first, " Fault No. = 1\n");
  // The second run, started elsewhere, writes into the same folder.
  const fs::path elsewhere = fresh_directory();
  put_file(elsewhere, "control.csv", small_control());
  const auto second =
      run_in(elsewhere, "", varod_binary(), "", {"--output-dir", dir.string(), "control.csv"});
  ::kill(first, SIGINT);
  EXPECT_EQ(wait_for(first), 1);
  ASSERT_TRUE(seen);
  EXPECT_EQ(second.status, 1) << second.err;
  EXPECT_EQ(first_line(second.err),
            "varod2009: another run of varod2009 is in progress in this folder (it holds "
            ".varod2009.lock): " +
                dir.string());
  EXPECT_EQ(second.out, "");
  expect_earlier_files(dir);
  EXPECT_TRUE(temporaries(dir).empty());
}

TEST(Protected, AReadOnlyResultOrALinkedLogIsRefusedBeforeAnyWork) {
  const fs::path dir = folder_with_earlier_run();
  const removed_at_end cleanup{dir};
  fs::permissions(dir / "grfault.axyz", fs::perms::owner_read);
  const auto r = run(dir, "control.csv\n");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.err,
            "open: Permission denied\n"
            "apparent state: unit 8 named grfault.axyz\n"
            "lately writing sequential formatted external IO\n");
  EXPECT_EQ(r.out.find("Enter File name"), std::string::npos) << "stopped before the prompt";
  expect_earlier_files(dir);

  fs::permissions(dir / "grfault.axyz", fs::perms::owner_read | fs::perms::owner_write);
  put_file(dir, "precious.txt", "precious\n");
  fs::create_symlink("precious.txt", dir / "fort.10");
  const auto linked = run(dir, "control.csv\n");
  EXPECT_EQ(linked.status, 2) << linked.err;
  EXPECT_EQ(first_line(linked.err), "open: a symbolic link, not followed");
  EXPECT_NE(linked.err.find("apparent state: unit 10 named fort.10\n"), std::string::npos);
  EXPECT_EQ(read_file(dir / "precious.txt"), "precious\n");
  expect_earlier_files(dir);
}

// Started in the background with interrupts ignored: they stay ignored, and
// a termination request still ends the run.
TEST(InterruptIgnored, StaysIgnoredAndATerminationRequestStillStopsTheRun) {
  const fs::path dir = folder_with_earlier_run();
  const removed_at_end cleanup{dir};
  put_file(dir, "control.csv", largest_control());
  const pid_t pid = start(dir, "control.csv\n", {.ignore_interrupts = true});
  const bool seen = console_shows(dir, pid, "   Freq (%) =");
  if (seen) {
    ::kill(pid, SIGINT);
    // Wait for more progress: the interrupt did not end the run.
    const std::size_t lines_then = read_file(dir / ".stdout").size();
    while (read_file(dir / ".stdout").size() == lines_then && !ended(pid)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGTERM);
  }
  const int status = wait_for(pid);
  ASSERT_TRUE(seen);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file(dir / ".stderr"), "Killed\n");
  EXPECT_EQ(read_file(dir / "grfault.axyz"), "earlier grfault.axyz\n");
  EXPECT_TRUE(temporaries(dir).empty());
}

// ---------------------------------------------------------------------------
// Long and strange inputs

std::string with_record(const std::string& control, int n, const std::string& text) {
  std::size_t a = 0;
  for (int k = 1; k < n; ++k) a = control.find('\n', a) + 1;
  return control.substr(0, a) + text + control.substr(control.find('\n', a));
}

std::string binary_garbage() {
  std::mt19937 g(2009);
  std::string s(64 * 1024, '\0');
  for (char& c : s) c = static_cast<char>(g() & 0xff);
  return s;
}

// The working arrays (about 100 MB) cannot be had: a one-line message that
// says how much memory the run needs, status 2, nothing written.
TEST(OutOfMemory, TheWorkingArraysAreAResourceFailure) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
#endif
  const fs::path dir = folder_with_earlier_run();
  const removed_at_end cleanup{dir};
  const auto r = run(dir, "control.csv\n", {.memory_limit = 60L << 20});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "varod2009: out of memory: the working arrays need 95 MB\n");
  expect_earlier_files(dir);
  EXPECT_FALSE(fs::exists(dir / "fort.10"));
}

TEST(Messages, SayWhatTheUserCanDo) {
  const fs::path dir = folder_with_earlier_run();
  const removed_at_end cleanup{dir};
  // A name typed with a blank before it.
  const auto blank = run(dir, " control.csv\n");
  EXPECT_EQ(blank.status, 2);
  EXPECT_EQ(first_line(blank.err),
            "open: No such file or directory (but control.csv, the name without its leading "
            "blanks, exists)");
  // The log cannot be opened: the report names it.
  fs::create_directory(dir / "fort.10");
  const auto log = run(dir, "control.csv\n");
  EXPECT_EQ(log.status, 2);
  EXPECT_EQ(log.err,
            "open: Is a directory\napparent state: unit 10 named fort.10\n"
            "lately writing sequential formatted external IO\n");
  fs::remove(dir / "fort.10");
  // Two thousand million iterations: refused, not run for months.
  put_file(dir, "control.csv", with_record(small_control(), 25, "0.8,2000000000,17"));
  const auto niter = run(dir, "control.csv\n");
  EXPECT_EQ(niter.status, 1);
  EXPECT_NE(niter.out.find(" from Boore: the number of iterations of record 25\n"
                           "  niter = 2000000000 is above 1000 !!!!!!\n"),
            std::string::npos)
      << niter.out;
  expect_earlier_files(dir);
}

struct strange_case {
  const char* name;
  std::string typed;      // the answer at the prompt
  std::string (*file)();  // saved under the typed name, if not null
  int status;
  const char* report;    // first line of the error stream
  std::string detail{};  // also on the error stream
  launch how = {};
};

void PrintTo(const strange_case& c, std::ostream* os) { *os << c.name; }

class StrangeInput : public ::testing::TestWithParam<strange_case> {};

TEST_P(StrangeInput, EndsCleanly) {
  const strange_case& c = GetParam();
  const fs::path dir = fresh_directory();
  const removed_at_end cleanup{dir};
  fs::create_directory(dir / "folder");
  std::string name = c.typed;  // the file typed, without the line end
  if (!name.empty() && name.back() == '\n') name.pop_back();
  if (c.file != nullptr) put_file(dir, name, c.file());
  const auto r = run(dir, c.typed, c.how);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(first_line(r.err), c.report);
  EXPECT_NE(r.err.find(c.detail), std::string::npos) << r.err;
  // The report stays short and shows no control character of the input.
  EXPECT_LT(r.err.size(), 1000u);
  for (char ch : r.err) {
    EXPECT_TRUE(ch == '\n' || ch == '\t' || static_cast<unsigned char>(ch) >= 0x20) << r.err;
  }
  EXPECT_EQ(r.has("grfault.axyz"), c.status == 0);
  EXPECT_TRUE(temporaries(dir).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StrangeInput,
    ::testing::Values(
        strange_case{"Folder", "folder\n", nullptr, 2, "open: Is a directory",
                     "apparent state: unit 7 named folder\n"},
        // The skips of the heading records meet the end; the first read fails.
        strange_case{"EmptyFile", "empty.csv\n", [] { return std::string(); }, 2,
                     "read start: end of file", "apparent state: unit 7 named empty.csv\n"},
        strange_case{"OldMacintoshLineEnds", "mac.csv\n",
                     [] {
                       std::string c = small_control();
                       for (char& ch : c) ch = ch == '\n' ? '\r' : ch;
                       return c;
                     },
                     2,
                     "read: the lines end in carriage returns only (an old Macintosh text file): "
                     "save it with line feeds (Unix) or CR LF (Windows)",
                     "apparent state: unit 7 named mac.csv\n"},
        strange_case{"EndsAfterTheSubFaultRows", "cut.csv\n",
                     [] {
                       const std::string c = small_control();
                       return c.substr(0, c.find("Stochastic source"));
                     },
                     2, "read start: end of file",
                     "last record 22: 4,0.2,50.0,40.0,1.0,10.0,2.0\n"},
        strange_case{"EndsBeforeTheLastPoint", "short.csv\n",
                     [] {
                       const std::string c = small_control();
                       return c.substr(0, c.rfind("3,1500.0"));
                     },
                     2, "list in: end of file", "last record 43: 2,-3000.0,9000.0,0.0\n"},
        strange_case{"BinaryGarbage", "garbage.bin\n", binary_garbage, 2,
                     "invalid number: incomprehensible list input",
                     "apparent state: unit 7 named garbage.bin\n"},
        strange_case{"MegabyteRecordOfGarbage", "long.csv\n",
                     [] { return with_record(small_control(), 3, std::string(3 << 20, 'y')); }, 2,
                     "invalid number: incomprehensible list input",
                     "record 3: yyyyyyyyyyyyyyyyyyyy"},
        strange_case{"EndlessDevice", "/dev/zero\n", nullptr, 2,
                     "read: record longer than 67108864 characters",
                     "apparent state: unit 7 named /dev/zero\n"},
        strange_case{"NameAllBlanks", "    \n", nullptr, 2, "open: null file name"},
        strange_case{"NameTooLong", std::string(5000, 'x') + "\n", nullptr, 2,
                     "open: File name too long", "named " + std::string(200, 'x') + "...\n"},
        strange_case{"KeyboardClosed",
                     "",
                     nullptr,
                     2,
                     "fmt: end of file",
                     "apparent state: unit 5 (unnamed)\n",
                     {.close_keyboard = true}},
        strange_case{"ConsoleFull",
                     "control.csv\n",
                     small_control,
                     2,
                     "write: No space left on device",
                     "apparent state: unit 6 (unnamed)\n",
                     {.console = "/dev/full"}},
        strange_case{"ConsolePipeClosed",
                     "control.csv\n",
                     small_control,
                     2,
                     "write: Broken pipe",
                     "apparent state: unit 6 (unnamed)\n",
                     {.broken_console = true}},
        // Runs that end normally.
        strange_case{"MegabyteHeading", "long.csv\n",
                     [] { return with_record(small_control(), 1, std::string(5 << 20, 'h')); }, 0,
                     ""},
        strange_case{
            "MegabyteOfExtraColumns", "long.csv\n",
            [] { return with_record(small_control(), 3, "0.02,512," + std::string(3 << 20, 'x')); },
            0, ""},
        strange_case{
            "MegabyteOfBlanksBeforeTheValues", "long.csv\n",
            [] { return with_record(small_control(), 3, std::string(3 << 20, ' ') + "0.02,512"); },
            0, ""},
        strange_case{"NameWithBlanksAndNonAscii", "my contr\xc3\xb6l \xc3\xa4.csv\n", small_control,
                     0, ""}),
    [](const ::testing::TestParamInfo<strange_case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace varod::support
