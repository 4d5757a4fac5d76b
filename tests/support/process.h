// Runs the built tvx as a process: with arguments, a working directory and
// standard input, or on a pseudo-terminal.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

namespace tvx::test {

/// The path of the tvx binary under test.
const char *tvxBinary();
/// The same program with system calls that fail where TVX_FAULTS says
/// (tests/support/faulty_tvx.cpp).
const char *faultyTvxBinary();

struct ProcessResult {
  std::string out;
  std::string errors; // standard error: empty, but for a sanitizer's report
  int exitCode = -1;  // -1 when ended by a signal
  int signal = 0;     // the signal that ended it, if any
  long maxRssKb = 0;  // peak resident memory
};

/// A scratch directory, removed with everything in it afterwards.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  std::string file(std::string_view name) const;
  void write(std::string_view name, std::string_view content) const;

private:
  std::string path_;
};

/// Runs tvx with `args`, standard input read from a file holding `input`,
/// standard output and error captured. A sanitizer's report on standard
/// error fails the test in hand, here and in PtySession. A run that takes
/// longer than the safety net is killed (and shows as such); it is no timing
/// assertion.
ProcessResult runTvx(const std::vector<std::string> &args,
                     std::string_view input = {}, const std::string &cwd = ".",
                     const std::vector<std::string> &prefix = {});

/// Runs any program the same way: `argv[0]` is looked up on the PATH.
ProcessResult runCommand(const std::vector<std::string> &argv,
                         std::string_view input, const std::string &cwd);

/// Runs tvx with standard output a pipe whose reader has already gone.
ProcessResult runTvxIntoClosedPipe(const std::vector<std::string> &args,
                                   const std::string &cwd);

std::string readFile(const std::string &path);

/// A command prefix for runTvx that runs tvx as an unprivileged user, for a
/// suite that runs as root (who may read and write anything); empty when
/// the suite is unprivileged already, none when no such user can be had.
std::optional<std::vector<std::string>> unprivilegedPrefix();

/// tvx on a pseudo-terminal as its controlling terminal and its standard
/// input, output and error, unless redirected.
class PtySession {
public:
  struct Options {
    std::vector<std::string> args;
    /// The program to run with `args`, when it is not tvx itself.
    std::string binary;
    /// NAME=VALUE settings added to the environment.
    std::vector<std::string> environment;
    /// A whole command line to run instead of tvx with `args`.
    std::vector<std::string> command;
    std::string cwd = ".";
    std::optional<std::string> stdoutFile; // redirect standard output
    std::optional<std::string> stdinFile;  // redirect standard input
    bool stdoutClosedPipe = false;         // a pipe nobody reads
    std::string typedAhead; // in the terminal's input before tvx starts
    /// Run tvx as a foreground job under a stand-in for a job-control
    /// shell, so that Ctrl-Z can stop it.
    bool jobControl = false;
    /// Under jobControl: the job starts in the background, as with `&`.
    bool startInBackground = false;
    /// Under jobControl: the job's process group is orphaned: the program
    /// runs in a group of its own whose parent has left the session.
    bool orphanedJob = false;
    /// Standard input a pipe that stays open and silent until sendStdin.
    bool stdinPipe = false;
    /// Signals set to be ignored, as a parent's `trap '' SIG` would.
    std::vector<int> ignoredSignals;
    /// Signals blocked, as a parent's signal mask passes them on.
    std::vector<int> blockedSignals;
    /// Standard input on a second pseudo-terminal (see sendOther).
    bool stdinOtherTerminal = false;
    /// How the terminal answers the attributes query: this late, and after
    /// sending `afterMouseOff` once reporting has been switched off (a
    /// report that was in flight).
    int answerDelayMs = 0;
    std::string afterMouseOff;
    /// The run may end with a sanitizer's report (a fault it was sent, in
    /// a sanitizer build); any other report fails the test.
    bool sanitizerMayReport = false;
    /// Standard error on the terminal too, as an interactive shell draws
    /// its prompt and its line there; no sanitizer report is looked for.
    bool errorsOnTerminal = false;
  };
  explicit PtySession(const Options &options);
  ~PtySession();

  void send(std::string_view bytes);
  /// Closes the terminal's other end, as a closed terminal window does: the
  /// program's terminal hangs up.
  void hangUp();
  /// Types into the second terminal that is standard input.
  void sendOther(std::string_view bytes);
  /// Reads what the terminal receives until `text` is among it; false when
  /// the safety net runs out or the program ends first.
  /// Nothing waits for something not to come: on a loaded machine such a
  /// wait passes whatever the program does; a traced run shows instead.
  bool waitFor(std::string_view text, std::size_t from = 0);
  /// The calls a program run as faulty_tvx with TVX_TRACE has made so far,
  /// a line each: the call's name, what a read or write moved, a poll's
  /// timeout.
  std::vector<std::string> trace() const;
  /// Waits, reading its output meanwhile, until a traced call from line
  /// `from` of the trace on starts with `call`: a point the program must
  /// reach; the trace says what it did before. Its line, or none.
  std::optional<std::size_t> waitForTrace(std::string_view call,
                                          std::size_t from = 0);
  /// The same until the reads traced from line `from` on have taken
  /// `bytes`: the line of the read that took the last of them.
  std::optional<std::size_t> waitForRead(std::string_view bytes,
                                         std::size_t from) {
    return waitForTransfer("read", bytes, from);
  }
  /// The same for writes.
  std::optional<std::size_t> waitForWrite(std::string_view bytes,
                                          std::size_t from) {
    return waitForTransfer("write", bytes, from);
  }
  /// Reads what the program has written so far, answering as the terminal
  /// does, without waiting for more.
  void readAvailable() {
    while (readSome(0)) {
    }
  }
  /// Whether a write traced in lines [from, to) wrote `text`.
  bool wroteBetween(std::string_view text, std::size_t from,
                    std::size_t to) const;
  /// The terminal's settings now.
  termios settings() const;
  void setSettings(const termios &settings);
  /// After finish: what is left unread in the terminal's input, as the
  /// shell would read it next.
  std::string pendingInput();
  /// Waits until the terminal's settings equal `expected`; without
  /// `readOutput` nothing the program writes is read meanwhile, so that a
  /// program with more to write than the terminal holds waits in its write.
  bool waitForSettings(const termios &expected, bool readOutput = true);
  /// Waits, reading nothing, until the settings are no longer `old`.
  bool waitForSettingsOtherThan(const termios &old);
  /// The terminal's foreground process group (tvx's, under jobControl).
  pid_t foregroundGroup() const;
  /// Under jobControl: the job's process (tvx), and the stand-in shell
  /// moving the terminal's foreground to itself or to the job, as `bg`
  /// after a stop and `fg` do, without sending any signal to the job.
  pid_t jobPid() const { return job_; }
  void foregroundToShell();
  void foregroundToJob();
  /// Waits until `pid` is stopped, or running again.
  bool waitForState(pid_t pid, bool stopped);
  /// Waits until `pid` is in `state` as /proc shows it ('S' sleeping, 'T'
  /// stopped), reading the program's output meanwhile or not.
  bool waitForProcessState(pid_t pid, char state, bool readOutput);
  /// The process started: tvx, or under jobControl the stand-in shell.
  pid_t pid() const { return pid_; }
  /// Writes into the pipe that is standard input, or closes it.
  void sendStdin(std::string_view bytes);
  /// Everything the terminal has received.
  const std::string &screen() const { return screen_; }
  /// Waits for the program to end, answering the attributes query it sends at
  /// exit, and collects what it printed.
  ProcessResult finish();
  void signal(int sig);

  termios before{};
  termios after{};

private:
  /// Waits, reading the output, until `find` finds a line in the trace or
  /// the program has ended.
  std::optional<std::size_t>
  waitInTrace(const std::function<std::optional<std::size_t>(
                  const std::vector<std::string> &)> &find);
  std::optional<std::size_t> waitForTransfer(std::string_view call,
                                             std::string_view bytes,
                                             std::size_t from);
  bool readSome(int timeoutMs);
  void answerWhenDue();
  /// Collects the program's end (and its peak memory) if it has ended.
  bool reap(bool block);
  /// Waits until `done`, reading the program's output meanwhile or not;
  /// false after the safety net's time.
  bool waitUntil(const std::function<bool()> &done, bool readOutput);

  Options options_;
  TempDir errorsDir_; // what the program writes to standard error
  int master_ = -1;
  int otherMaster_ = -1;
  int otherSlave_ = -1;
  int slave_ = -1;
  int stdinWrite_ = -1;
  pid_t job_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
  long maxRssKb_ = 0;
  std::string screen_;
  std::size_t answered_ = 0;
  std::size_t mouseOffSeen_ = 0;
  bool answerPending_ = false;
  std::chrono::steady_clock::time_point answerDue_;
};

bool sameTermios(const termios &a, const termios &b);

} // namespace tvx::test
