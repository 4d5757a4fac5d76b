// Process and pseudo-terminal helpers for end-to-end tests.
#include "support/process.h"

#include "console/posix/system_facts.h"
#include "support/posix/support_facts.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvx::test {
namespace {

// Runs a program either on files and pipes or on a pseudo-terminal, and turns its wait status,
// output and standard error into a ProcessResult. Both ways prepare the argument vector before the
// fork and reset the signal state in the child before exec. On a pseudo-terminal, readSome is the
// pump: it collects the screen text and answers the program's attributes query, so answers go out
// only while the test is reading. The polling loops share one time limit, SafetyNetMs. Once reap
// has recorded the end in ended_, the process is neither waited for nor signalled again.
constexpr int SafetyNetMs = 20000;
constexpr std::string_view AttributesQuery = "\x1b[c";
// xterm's answer, with more parameters than tvx keeps.
constexpr std::string_view AttributesAnswer =
    "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
constexpr std::string_view MouseOff = "\x1b[?1006l\x1b[?1000l";

// A terminal or pipe may take only part of the bytes: if 4 of 10 are taken, the loop goes on with
// the other 6. Empty input makes no system call, so unset options such as typedAhead send nothing.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw std::runtime_error("write to the pty failed");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The order is that of execution: the prefix starts the emulator, if the build names one, and that
// starts the binary with its arguments.
std::vector<std::string> tvxCommand(const std::vector<std::string> &prefix,
                                    const std::vector<std::string> &args,
                                    const std::string &binary = tvxBinary()) {
  std::vector<std::string> command = prefix;
#ifdef TVX_EMULATOR
  command.emplace_back(TVX_EMULATOR);
#endif
  command.emplace_back(binary);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

// The pointers lead into `storage`, which must outlive the vector and stay unchanged until exec.
// It is filled completely before the first pointer is taken, so no string moves afterwards.
std::vector<char *> argvFor(const std::vector<std::string> &command,
                            std::vector<std::string> &storage) {
  storage = command;
  std::vector<char *> argv;
  for (std::string &s : storage)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

// Only one of the two fields is set: exit status 3 gives exitCode 3 and signal 0, while an end by
// SIGKILL gives exitCode -1 and signal 9.
ProcessResult decode(int status) {
  ProcessResult result;
  if (WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.signal = WTERMSIG(status);
  return result;
}

int msSince(std::chrono::steady_clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count());
}

/// What a program started from a login shell is handed: every signal at
/// its default action and none blocked, whatever the test itself was
/// handed (a background job ignores SIGINT; some builders block 32 and 33).
void startAfresh() {
  // Ignored signals and the blocked mask survive both fork and exec, so the child has to undo them
  // itself. SIGKILL and SIGSTOP are passed over because their action cannot be changed.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int sig = 1; sig <= support_facts::highestSignal(); ++sig)
    if (sig != SIGKILL && sig != SIGSTOP)
      system_facts::setAction(sig, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  system_facts::setMask(SIG_SETMASK, &none, nullptr);
}

/// A sanitizer's report among what a program wrote to standard error, or
/// nothing: tvx itself never writes there.
std::string_view sanitizerReport(std::string_view errors) {
  for (std::string_view mark : {"Sanitizer", "runtime error:"}) {
    // The report starts at the beginning of the line with the mark. On the first line rfind gives
    // npos, and adding 1 wraps to 0. The result is a view into `errors`, valid only as long as
    // that text.
    if (std::size_t at = errors.find(mark); at != std::string_view::npos)
      return errors.substr(errors.rfind('\n', at) + 1);
  }
  return {};
}

/// Fails the test in hand where standard error holds a report that was not
/// expected.
void checkErrors(const std::string &errors, bool reportExpected) {
  std::string_view report = sanitizerReport(errors);
  // ADD_FAILURE marks the test as failed but does not leave it, so the caller still gets its
  // result.
  if (!report.empty() && !reportExpected)
    ADD_FAILURE() << "a sanitizer reported:\n" << report;
}

/// Starts tvx in a session of its own (no controlling terminal, as in a
/// pipeline run from a service), reading `inputPath`, writing to `outFd`,
/// its standard error into `errorsPath`.
pid_t spawn(const std::vector<std::string> &command, const std::string &cwd,
            const std::string &inputPath, int outFd,
            const std::string &errorsPath) {
  std::vector<std::string> storage;
  std::vector<char *> argv = argvFor(command, storage);
  pid_t pid = ::fork();
  if (pid != 0)
    return pid;
  startAfresh();
  // Both files are opened before the chdir below, so relative paths are still taken from the
  // test's own directory.
  int in = ::open(inputPath.c_str(), O_RDONLY);
  int errors = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(in, STDIN_FILENO);
  ::dup2(outFd, STDOUT_FILENO);
  ::dup2(errors, STDERR_FILENO);
  ::setsid();
  // 126 and 127 are a shell's codes for a command that could not be run and one not found. _exit
  // skips the exit handlers and buffered output that the child copied from the test process.
  if (::chdir(cwd.c_str()) != 0)
    ::_exit(126);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

} // namespace

const char *tvxBinary() { return TVX_BINARY; }

const char *faultyTvxBinary() {
#ifdef TVX_FAULTY_BINARY
  return TVX_FAULTY_BINARY;
#else
  return TVX_BINARY;
#endif
}

TempDir::TempDir() {
  // mkdtemp replaces the six X's in place, so it needs a string of its own to write to. path_ is
  // set only once the directory exists.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tvx-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken away its own rights to the directory, which would stop the removal; they
  // are added back first. Errors go into `ignored`, so the destructor does not throw for them.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void TempDir::write(std::string_view name, std::string_view content) const {
  // An existing file is replaced. The stream closes at the end of the method, so a process started
  // next finds the whole content.
  std::ofstream f(file(name), std::ios::binary);
  f << content;
}

// A file that cannot be opened gives an empty string, not an error. PtySession::trace relies on
// this while the program has not yet created its errors file.
std::string readFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

namespace {

using support_facts::processState;

} // namespace

std::optional<std::vector<std::string>> unprivilegedPrefix() {
  if (::geteuid() != 0)
    return std::vector<std::string>{};
  if (::access("/usr/bin/setpriv", X_OK) != 0)
    return std::nullopt;
  // Root's supplementary groups must go as well, or files open to those groups would remain
  // accessible. setpriv then executes whatever follows it on the command line.
  return std::vector<std::string>{"/usr/bin/setpriv", "--reuid=65534",
                                  "--regid=65534", "--clear-groups"};
}

ProcessResult runTvx(const std::vector<std::string> &args,
                     std::string_view input, const std::string &cwd,
                     const std::vector<std::string> &prefix) {
  return runCommand(tvxCommand(prefix, args), input, cwd);
}

ProcessResult runCommand(const std::vector<std::string> &command,
                         std::string_view input, const std::string &cwd) {
  TempDir scratch;
  // With the input in a file, the parent has only the output to serve: a large input cannot block
  // it while the program waits for its output to be read.
  scratch.write("stdin", input);
  std::string inputPath = scratch.file("stdin");
  int out[2];
  // Close-on-exec keeps the original pipe ends out of the program; the copy that dup2 makes as
  // standard output does not inherit the flag and stays open.
  if (!support_facts::closeOnExecPipe(out))
    throw std::runtime_error("pipe failed");
  // The parent closes its own write end right after this. While it was open, the read below would
  // never see the end of the output.
  pid_t pid = spawn(command, cwd, inputPath, out[1], scratch.file("errors"));
  ::close(out[1]);
  std::string captured;
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    // The limit covers the whole run, not each read: after 15000 ms, poll may wait 5000 more.
    // Output that keeps trickling in does not extend it.
    int left = SafetyNetMs - msSince(start);
    if (left <= 0 || ::poll(&p, 1, left) <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    char buffer[4096];
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    captured.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  // wait4 gives the resource usage of this one child, from which the peak memory comes. The errors
  // file is read only after this, when the program can no longer add to it.
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  ProcessResult result = decode(status);
  result.out = std::move(captured);
  result.errors = readFile(scratch.file("errors"));
  result.maxRssKb = usage.ru_maxrss;
  checkErrors(result.errors, false);
  return result;
}

ProcessResult runTvxIntoClosedPipe(const std::vector<std::string> &args,
                                   const std::string &cwd) {
  int out[2];
  // The read end is closed before the program starts, so its very first write already finds no
  // reader. `out` and maxRssKb keep their defaults in the result.
  if (!support_facts::closeOnExecPipe(out))
    throw std::runtime_error("pipe failed");
  ::close(out[0]);
  TempDir scratch;
  pid_t pid = spawn(tvxCommand({}, args), cwd, "/dev/null", out[1],
                    scratch.file("errors"));
  ::close(out[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ProcessResult result = decode(status);
  result.errors = readFile(scratch.file("errors"));
  checkErrors(result.errors, false);
  return result;
}

namespace {

// The stand-in shell's state, for its signal handlers.
struct {
  int terminal = -1;
  // A process group, not always the shell's child: under orphanedJob it is the group of the
  // grandchild. Signal handlers cannot capture variables, hence the shared object.
  pid_t job = -1;
} standIn;

/// In a forked stand-in (the shell, or the parent that leaves the
/// session): waits for `child`, then ends as it ended, as a shell passes
/// on its job's status.
[[noreturn]] void endAsChildEnds(pid_t child) {
  // Without WUNTRACED a stopped job does not end the wait. A job that exits with 3 gives 3; one
  // ended by SIGTERM (15) gives 143, so under jobControl the test sees an exit code where the
  // program was ended by a signal.
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

} // namespace

PtySession::PtySession(const Options &options) : options_(options) {
  if (!support_facts::openPseudoTerminal(master_, slave_))
    throw std::runtime_error("openpty failed");
  if (options.stdinOtherTerminal &&
      !support_facts::openPseudoTerminal(otherMaster_, otherSlave_))
    throw std::runtime_error("openpty failed");
  ::tcgetattr(slave_, &before);
  // Sent before the fork, so the bytes are in the terminal's input before the program can read or
  // change settings.
  send(options.typedAhead);
  std::vector<std::string> storage;
  std::vector<char *> argv = argvFor(
      options.command.empty()
          ? tvxCommand({}, options.args,
                       options.binary.empty() ? tvxBinary() : options.binary)
          : options.command,
      storage);
  // Carries the job's group id to the test. The shell writes it only after installing its
  // handlers, so the constructor's read also ensures that a later SIGUSR1 or SIGUSR2 finds them in
  // place and does not end the shell.
  int jobPipe[2] = {-1, -1};
  if (options.jobControl && ::pipe(jobPipe) != 0)
    throw std::runtime_error("pipe failed");
  int stdinPipe[2] = {-1, -1};
  if (options.stdinPipe && ::pipe(stdinPipe) != 0)
    throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  // In the child, setsid must precede TIOCSCTTY: only a session leader without a controlling
  // terminal can take one.
  if (pid_ == 0) {
    startAfresh();
    // The terminal's other end is the test's alone: closing it hangs up.
    ::close(master_);
    if (otherMaster_ >= 0)
      ::close(otherMaster_);
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    if (options.jobControl) {
      int orphanPipe[2] = {-1, -1};
      if (options.orphanedJob && ::pipe(orphanPipe) != 0)
        ::_exit(125);
      pid_t job = ::fork();
      if (job > 0) {
        // A job leads its own group, so its pid is also the group id. Shell and child both call
        // setpgid, so the group exists whichever of them runs first.
        pid_t group = job;
        if (options.orphanedJob) {
          // The job's group is the program's own, below a parent that has
          // left the session.
          ::close(orphanPipe[1]);
          // The write end was closed just before, so if the process in between dies without
          // reporting, the read comes up short instead of blocking.
          if (::read(orphanPipe[0], &group, sizeof group) != sizeof group)
            ::_exit(125);
        } else {
          ::setpgid(job, job);
        }
        // Set before the handlers below are installed, so that they never act on the initial -1.
        standIn.terminal = slave_;
        standIn.job = group;
        // A shell moves the foreground from the background: it ignores
        // SIGTTOU, as shells do. It outlives a hang-up, as a shell whose
        // job was disowned leaves the job to itself, so the job's end
        // still reaches the test.
        ::signal(SIGTTOU, SIG_IGN);
        ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGUSR1,
                 [](int) { ::tcsetpgrp(standIn.terminal, ::getpgrp()); });
        ::signal(SIGUSR2,
                 [](int) { ::tcsetpgrp(standIn.terminal, standIn.job); });
        ::write(jobPipe[1], &group, sizeof group);
        endAsChildEnds(job);
      }
      if (options.orphanedJob) {
        // The process in between is still in the shell's group and leads none, which is what lets
        // its setsid succeed. The shell learns the program's pid through the pipe, as it is not
        // its direct child.
        pid_t program = ::fork();
        if (program > 0) {
          ::close(orphanPipe[0]);
          ::write(orphanPipe[1], &program, sizeof program);
          // Out of the session: the program's group has no parent in it.
          ::setsid();
          endAsChildEnds(program);
        }
        ::close(orphanPipe[0]);
        ::close(orphanPipe[1]);
      }
      ::setpgid(0, 0);
      ::close(jobPipe[0]);
      ::close(jobPipe[1]);
      // tcsetpgrp from a background group raises SIGTTOU, which would stop the process here. The
      // default is restored afterwards because an ignored signal would stay ignored across exec.
      if (!options.startInBackground) {
        ::signal(SIGTTOU, SIG_IGN);
        ::tcsetpgrp(slave_, ::getpid());
        ::signal(SIGTTOU, SIG_DFL);
      }
    }

    ::dup2(slave_, STDIN_FILENO);
    ::dup2(slave_, STDOUT_FILENO);
    // With errors on the terminal no errors file is made, so trace() stays empty and finish has
    // nothing to check.
    if (options.errorsOnTerminal) {
      ::dup2(slave_, STDERR_FILENO);
    } else {
      // A sanitizer's report goes where the test can read it.
      int errors = ::open(errorsDir_.file("errors").c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(errors, STDERR_FILENO);
      ::close(errors);
    }
    // The redirections of standard input apply in turn, so the last one set wins: file, pipe, then
    // second terminal. The controlling terminal stays the first one throughout.
    if (options.stdinFile) {
      int in = ::open(options.stdinFile->c_str(), O_RDONLY);
      ::dup2(in, STDIN_FILENO);
    }
    // The write end is closed here too: a program holding one itself would never read end of file
    // from its standard input.
    if (options.stdinPipe) {
      ::dup2(stdinPipe[0], STDIN_FILENO);
      ::close(stdinPipe[0]);
      ::close(stdinPipe[1]);
    }
    if (options.stdinOtherTerminal)
      ::dup2(otherSlave_, STDIN_FILENO);
    // These come after startAfresh and the job's own SIGTTOU changes, which would otherwise undo
    // them. Ignored and blocked signals then pass through exec to the program.
    for (int sig : options.ignoredSignals)
      ::signal(sig, SIG_IGN);
    if (!options.blockedSignals.empty()) {
      sigset_t blocked;
      sigemptyset(&blocked);
      for (int sig : options.blockedSignals)
        sigaddset(&blocked, sig);
      ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
    }
    for (const std::string &setting : options.environment)
      ::putenv(const_cast<char *>(setting.c_str()));
    // Signals that dump core leave no core file behind in the test's folder.
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (options.stdoutClosedPipe) {
      int pipeFds[2];
      if (::pipe(pipeFds) == 0) {
        ::close(pipeFds[0]);
        ::dup2(pipeFds[1], STDOUT_FILENO);
      }
    }
    // Applied after the closed pipe, so the file wins where both are set.
    if (options.stdoutFile) {
      int out = ::open(options.stdoutFile->c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDOUT_FILENO);
    }
    ::close(slave_);
    if (otherSlave_ >= 0)
      ::close(otherSlave_);
    // The change of directory comes last: redirected files are found from the test's directory,
    // but a relative program path containing a slash is resolved from the new one.
    if (::chdir(options.cwd.c_str()) != 0)
      ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (options.jobControl) {
    ::close(jobPipe[1]);
    // Blocks until the shell has reported. If the shell ends first, the read comes up short and
    // job_ stays -1.
    if (::read(jobPipe[0], &job_, sizeof job_) != sizeof job_)
      job_ = -1;
    ::close(jobPipe[0]);
  }
  if (options.stdinPipe) {
    ::close(stdinPipe[0]);
    stdinWrite_ = stdinPipe[1];
  }
}

void PtySession::foregroundToShell() {
  ::kill(pid_, SIGUSR1);
  auto start = std::chrono::steady_clock::now();
  while (foregroundGroup() != pid_ && msSince(start) < SafetyNetMs)
    readSome(5);
}

void PtySession::foregroundToJob() {
  ::kill(pid_, SIGUSR2);
  auto start = std::chrono::steady_clock::now();
  while (foregroundGroup() != job_ && msSince(start) < SafetyNetMs)
    readSome(5);
}

bool PtySession::waitUntil(const std::function<bool()> &done, bool readOutput) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    // Checked before the clock, so the condition is tested at least once and again after each
    // pause.
    if (done())
      return true;
    if (msSince(start) > SafetyNetMs)
      return false;
    if (readOutput) {
      readSome(10);
      continue;
    }
    // poll skips a negative descriptor, which makes this a plain pause of 10 ms.
    pollfd none{-1, 0, 0};
    ::poll(&none, 1, 10);
  }
}

std::vector<std::string> PtySession::trace() const {
  // Where no line is complete yet, rfind gives npos, and adding 1 wraps to 0, so the whole text is
  // dropped.
  std::string text = readFile(errorsDir_.file("errors"));
  // A line still being written is not yet in the trace.
  text.erase(text.rfind('\n') + 1);
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::optional<std::size_t>
PtySession::waitInTrace(const std::function<std::optional<std::size_t>(
                            const std::vector<std::string> &)> &find) {
  std::optional<std::size_t> found;
  waitUntil(
      [&] {
        // Once the program has ended its trace is whole: one last look.
        bool ended = ended_ || reap(false);
        // `ended` is taken before the trace is read. The other way round, lines written between
        // the look and the end would be missed.
        found = find(trace());
        return found || ended;
      },
      true);
  return found;
}

std::optional<std::size_t> PtySession::waitForTrace(std::string_view call,
                                                    std::size_t from) {
  return waitInTrace(
      [&](const std::vector<std::string> &lines) -> std::optional<std::size_t> {
        // The index counts from the start of the trace, so a caller can go on from the result plus
        // 1. A `from` beyond the last line finds nothing yet.
        for (std::size_t i = from; i < lines.size(); ++i)
          if (lines[i].starts_with(call))
            return i;
        return std::nullopt;
      });
}

namespace {

/// What a traced read or write moved, its escapes undone.
std::string tracedBytes(std::string_view line, std::string_view call) {
  std::string bytes;
  // The call's name must be followed by a space: asked for "read", a line starting "readv " gives
  // nothing, and neither does the bare name.
  if (!line.starts_with(call) || line.size() <= call.size() ||
      line[call.size()] != ' ')
    return bytes;
  line.remove_prefix(call.size() + 1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      // A backslash before n or r stands for LF or CR; before any other character, that character
      // itself, so two backslashes give one. A lone backslash at the end is kept.
      char escaped = line[++i];
      bytes += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    } else {
      bytes += line[i];
    }
  }
  return bytes;
}

} // namespace

std::optional<std::size_t> PtySession::waitForTransfer(std::string_view call,
                                                       std::string_view bytes,
                                                       std::size_t from) {
  return waitInTrace(
      [&](const std::vector<std::string> &lines) -> std::optional<std::size_t> {
        std::string moved;
        for (std::size_t i = from; i < lines.size(); ++i) {
          // Transfers are joined, so text split between calls is found: reads of "ab" and then
          // "cd" match "bc" at the second line. Lines of other calls add nothing.
          moved += tracedBytes(lines[i], call);
          if (moved.find(bytes) != std::string::npos)
            return i;
        }
        return std::nullopt;
      });
}

bool PtySession::wroteBetween(std::string_view text, std::size_t from,
                              std::size_t to) const {
  std::vector<std::string> lines = trace();
  std::string written;
  for (std::size_t i = from; i < std::min(to, lines.size()); ++i)
    written += tracedBytes(lines[i], "write");
  return written.find(text) != std::string::npos;
}

bool PtySession::waitForState(pid_t pid, bool stopped) {
  return waitUntil(
      [&] {
        char state = processState(pid);
        // An unreadable state, 0, satisfies neither wait. Any readable state other than 'T' counts
        // as not stopped.
        return state != 0 && (state == 'T') == stopped;
      },
      true);
}

bool PtySession::waitForProcessState(pid_t pid, char state, bool readOutput) {
  return waitUntil([&] { return processState(pid) == state; }, readOutput);
}

void PtySession::sendStdin(std::string_view bytes) {
  // Closing gives the program end of file; -1 keeps the destructor from closing the same number
  // twice.
  if (bytes.empty()) {
    ::close(stdinWrite_);
    stdinWrite_ = -1;
    return;
  }
  writeAll(stdinWrite_, bytes);
}

PtySession::~PtySession() {
  if (stdinWrite_ >= 0)
    ::close(stdinWrite_);
  // Only a process not yet collected is killed, since the pid of a collected one may belong to
  // another by then. The kill comes first so that the wait does not depend on the program ending
  // by itself.
  if (!ended_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0)
    ::close(master_);
  ::close(slave_);
  if (otherMaster_ >= 0) {
    ::close(otherMaster_);
    ::close(otherSlave_);
  }
}

void PtySession::send(std::string_view bytes) { writeAll(master_, bytes); }

void PtySession::sendOther(std::string_view bytes) {
  writeAll(otherMaster_, bytes);
}

void PtySession::answerWhenDue() {
  if (answerPending_ && std::chrono::steady_clock::now() >= answerDue_) {
    answerPending_ = false;
    send(AttributesAnswer);
  }
}

void PtySession::hangUp() {
  ::close(master_);
  // From here on readSome only lets time pass, and sending any bytes throws.
  master_ = -1;
}

bool PtySession::readSome(int timeoutMs) {
  if (master_ < 0) {
    // Hung up: nothing more to read, only time to let pass.
    pollfd none{-1, 0, 0};
    ::poll(&none, 1, timeoutMs);
    return false;
  }
  answerWhenDue();
  pollfd p{master_, POLLIN, 0};
  // While an answer is pending, a caller asking for 50 ms waits at most 5, so its loop comes back
  // soon after the answer is due.
  if (answerPending_)
    timeoutMs = std::min(timeoutMs, 5);
  if (::poll(&p, 1, timeoutMs) <= 0) {
    answerWhenDue();
    return false;
  }
  char buffer[4096];
  ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0)
    return false;
  screen_.append(buffer, static_cast<std::size_t>(n));
  // The search covers the collected text from the last match on, not just the new bytes, so a
  // sequence split between two reads is still found. A match at 100 moves the mark to 116, and it
  // is not found again.
  std::size_t off = screen_.find(MouseOff, mouseOffSeen_);
  if (off != std::string::npos) {
    mouseOffSeen_ = off + MouseOff.size();
    // Sent before the query below is looked at, so the late report reaches the program ahead of
    // the answer.
    send(options_.afterMouseOff);
  }
  // Answer the attributes query that tvx sends before it gives the
  // terminal back, as a terminal emulator would.
  std::size_t query = screen_.find(AttributesQuery, answered_);
  if (query != std::string::npos) {
    answered_ = query + AttributesQuery.size();
    answerPending_ = true;
    // With no delay the answer goes out in this same call; otherwise a later readSome sends it.
    answerDue_ = std::chrono::steady_clock::now() +
                 std::chrono::milliseconds(options_.answerDelayMs);
    answerWhenDue();
  }
  return true;
}

bool PtySession::waitForSettings(const termios &expected, bool readOutput) {
  return waitUntil([&] { return sameTermios(settings(), expected); },
                   readOutput);
}

bool PtySession::waitForSettingsOtherThan(const termios &old) {
  return waitUntil([&] { return !sameTermios(settings(), old); }, false);
}

// Asked through the master, because the test does not have this terminal as its controlling
// terminal and the slave would refuse. After hangUp the result is -1.
pid_t PtySession::foregroundGroup() const { return ::tcgetpgrp(master_); }

bool PtySession::waitFor(std::string_view text, std::size_t from) {
  auto start = std::chrono::steady_clock::now();
  while (screen_.find(text, from) == std::string::npos) {
    int left = SafetyNetMs - msSince(start);
    if (left <= 0)
      return false;
    readSome(std::min(left, 50));
    // The program's last output may still be in the terminal when its end is noticed, so it is
    // drained before the final search.
    if (!ended_ && reap(false)) {
      while (readSome(0)) {
      }
      return screen_.find(text, from) != std::string::npos;
    }
  }
  return true;
}

bool PtySession::reap(bool block) {
  rusage usage{};
  // With WNOHANG, wait4 returns 0 while the process runs. An end can be collected only once, which
  // is why callers test ended_ first.
  if (::wait4(pid_, &status_, block ? 0 : WNOHANG, &usage) != pid_)
    return false;
  maxRssKb_ = usage.ru_maxrss;
  ended_ = true;
  return true;
}

termios PtySession::settings() const {
  termios now{};
  ::tcgetattr(slave_, &now);
  return now;
}

void PtySession::setSettings(const termios &settings) {
  ::tcsetattr(slave_, TCSANOW, &settings);
}

std::string PtySession::pendingInput() {
  // Non-canonical for the look, so that a line not yet ended shows too.
  termios saved = settings();
  termios peek = saved;
  peek.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  // With both at 0, a read returns at once with nothing when the input is empty, which ends the
  // loop below instead of blocking. The look consumes what it reads.
  peek.c_cc[VMIN] = 0;
  peek.c_cc[VTIME] = 0;
  // setSettings uses TCSANOW, which leaves unread input in place; a flushing change would discard
  // what is being looked for.
  setSettings(peek);
  std::string pending;
  char buffer[256];
  for (ssize_t n; (n = ::read(slave_, buffer, sizeof buffer)) > 0;)
    pending.append(buffer, static_cast<std::size_t>(n));
  setSettings(saved);
  return pending;
}

void PtySession::signal(int sig) {
  if (!ended_)
    ::kill(pid_, sig);
}

ProcessResult PtySession::finish() {
  auto start = std::chrono::steady_clock::now();
  // A late answer is still sent, as a terminal would: after the end, it is
  // left for the shell.
  while (!ended_ || answerPending_) {
    // Reading comes before each check for the end: a program whose terminal is full would
    // otherwise stay in its write and never exit.
    readSome(20);
    if (ended_)
      continue;
    if (!reap(false) && msSince(start) > SafetyNetMs) {
      ::kill(pid_, SIGKILL);
      // A blocking reap is enough here, since SIGKILL cannot be caught or ignored.
      reap(true);
    }
  }
  int status = status_;
  while (readSome(0)) {
  }
  ::tcgetattr(slave_, &after);
  ProcessResult result = decode(status);
  result.maxRssKb = maxRssKb_;
  result.errors = readFile(errorsDir_.file("errors"));
  checkErrors(result.errors, options_.sanitizerMayReport);
  // The terminal's own output processing (ONLCR) turns LF into CR LF.
  result.out = screen_;
  // A program's own CR LF arrives as CR CR LF, and one CR is taken out again. A bare LF stays CR
  // LF in the result, and screen_ keeps the text as received.
  for (std::size_t at; (at = result.out.find("\r\r\n")) != std::string::npos;)
    result.out.erase(at, 1);
  return result;
}

// Compared field by field, since a memcmp of the whole struct would take in padding. Line speeds
// are not compared.
bool sameTermios(const termios &a, const termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

} // namespace tvx::test
