// tvx on a real pseudo-terminal: keys, mouse reports, and the terminal's
// settings given back on every way out.
#include "console/posix/system_facts.h"
#include "support/image_builder.h"
#include "support/posix/support_facts.h"
#include "support/process.h"
#include "support/texts.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvx::test {
namespace {

constexpr std::string_view MouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view MouseOff = "\x1b[?1006l\x1b[?1000l";
constexpr std::string_view LeftPress = "\x1b[<0;10;5M";
constexpr std::string_view LeftRelease = "\x1b[<0;10;5m";
constexpr std::string_view Prompt = "Press any mouse button to close";
// The wheel turned: a report that ends no wait.
constexpr std::string_view Wheel = "\x1b[<64;1;1M";
// A fast click: press and release in one read.
const std::string Click = std::string(LeftPress) + std::string(LeftRelease);
// What tvx asks the terminal before it ends.
constexpr std::string_view AttributesQuery = "\x1b[c";

class TerminalTest : public testing::Test {
protected:
  /// Writes the test image, made by `edit` from a formatted disk.
  template <class Edit> void image(Edit edit) {
    D64Builder builder;
    edit(builder);
    builder.writeTo(dir.file("t.d64"));
  }
  void image() { D64Builder().writeTo(dir.file("t.d64")); }
  PtySession::Options run(std::vector<std::string> args = {"t"}) {
    PtySession::Options options;
    options.args = std::move(args);
    options.cwd = dir.path();
    return options;
  }
  /// The same run as faulty_tvx with no fault, its `calls` traced.
  PtySession::Options traced(std::string calls,
                             std::vector<std::string> args = {"t"}) {
    PtySession::Options options = run(std::move(args));
    options.binary = faultyTvxBinary();
    options.environment = {"TVX_TRACE=" + calls};
    return options;
  }
  /// Sends `marker` and waits until tvx (traced for read, poll and write)
  /// has read it and waits for input again: whatever came since line
  /// `since` of its trace, sent before the marker, has been taken too and
  /// did not end the wait.
  static void waitsOn(PtySession &pty, std::size_t since,
                      std::string_view marker = Wheel) {
    pty.send(marker);
    std::optional<std::size_t> read = pty.waitForRead(marker, since);
    ASSERT_TRUE(read);
    std::optional<std::size_t> waiting = pty.waitForTrace("poll -1", *read);
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(pty.wroteBetween(MouseOff, since, *waiting));
  }
  /// Clicks to close, then expects a clean end: status 0 and the
  /// terminal's settings as they were before tvx.
  static ProcessResult clickToClose(PtySession &pty) {
    pty.send(Click);
    ProcessResult r = pty.finish();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(sameTermios(pty.before, pty.after));
    return r;
  }
  /// How a test stops tvx, and what the shell does while it is stopped.
  struct Stop {
    bool ctrlZ = false;        // typed; else SIGSTOP from outside
    bool shellInFront = false; // the shell takes the terminal's foreground
    std::optional<termios> shellSettings{}; // and sets its own
    bool readOutput = true;                 // tvx's output read meanwhile
  };
  /// The job's process: tvx, or what runs it under jobControl.
  static pid_t job(PtySession &pty) {
    return pty.jobPid() > 0 ? pty.jobPid() : pty.pid();
  }
  /// Stops tvx as `how` says, waits until it has stopped, then plays the
  /// shell. Where the screen stood then.
  static std::size_t stopJob(PtySession &pty, const Stop &how) {
    if (how.ctrlZ)
      pty.send("\x1a");
    else
      EXPECT_EQ(::kill(job(pty), SIGSTOP), 0);
    // The terminal is given back just before the stop, so a SIGCONT sent
    // earlier would be lost.
    EXPECT_TRUE(pty.waitForProcessState(job(pty), 'T', how.readOutput));
    if (how.shellInFront)
      pty.foregroundToShell();
    if (how.shellSettings)
      pty.setSettings(*how.shellSettings);
    return pty.screen().size();
  }
  /// SIGCONT to the job's process group, as `fg`, `bg` or `kill -CONT`.
  static void continueJob(PtySession &pty) {
    ASSERT_EQ(::kill(-::getpgid(job(pty)), SIGCONT), 0);
  }
  /// Ctrl-Z gives the terminal back, reports off and the settings found,
  /// and the job stops; SIGCONT to it, as `fg` sends, takes the terminal
  /// again.
  static void ctrlZThenContinue(PtySession &pty) {
    std::size_t before = pty.screen().size();
    std::size_t stoppedAt = stopJob(pty, {.ctrlZ = true});
    ASSERT_TRUE(pty.waitFor(MouseOff, before));
    EXPECT_TRUE(sameTermios(pty.settings(), pty.before));
    continueJob(pty);
    ASSERT_TRUE(pty.waitFor(MouseOn, stoppedAt));
  }
  TempDir dir;
};

TEST_F(TerminalTest, ClosingPromptWaitsForAPress) {
  image([](D64Builder &b) { b.addFiles(2); });
  PtySession pty(traced("read,poll,write"));
  ASSERT_TRUE(pty.waitFor(Prompt));
  ASSERT_TRUE(pty.waitFor(MouseOn));
  // Keys and the wheel do not end the wait; a button does.
  ASSERT_NO_FATAL_FAILURE(
      waitsOn(pty, pty.trace().size(), "q" + std::string(Wheel)));
  pty.send(LeftPress);
  pty.send(LeftRelease);
  ProcessResult r = pty.finish();
  EXPECT_EQ(r.exitCode, 0);
  std::size_t on = r.out.find(MouseOn);
  std::size_t off = r.out.find(MouseOff);
  ASSERT_NE(off, std::string::npos);
  EXPECT_LT(r.out.find(Prompt), on);
  EXPECT_LT(on, off);
  EXPECT_TRUE(sameTermios(pty.before, pty.after));
}

TEST_F(TerminalTest, EscapeTypedAheadEndsAfterTheHeader) {
  // One Escape, and two: the second must not swallow the first.
  for (const char *typed : {"\x1b", "\x1b\x1b"}) {
    SCOPED_TRACE(std::string_view(typed).size());
    image([](D64Builder &b) { b.diskName("E").addFiles(2); });
    // The keys are in the terminal's queue before tvx starts.
    PtySession::Options options = run();
    options.typedAhead = typed;
    PtySession pty(options);
    ProcessResult r = pty.finish();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find("FILE1"), std::string::npos);
    EXPECT_NE(r.out.find("0 \"E               \" 00 2A \r\n"),
              std::string::npos);
    EXPECT_EQ(r.out.find(MouseOn), std::string::npos);
    EXPECT_TRUE(sameTermios(pty.before, pty.after));
  }
}

TEST_F(TerminalTest, EndingSignalsRestoreTheTerminal) {
  struct Case {
    const char *what;
    int sig;
    std::string typed; // typed at the terminal, or else sent by kill
  } cases[] = {
      {"Ctrl-C", SIGINT, "\x03"}, {"Ctrl-\\", SIGQUIT, "\x1c"},
      {"SIGTERM", SIGTERM, ""},   {"SIGHUP", SIGHUP, ""},
      {"SIGALRM", SIGALRM, ""},   {"SIGUSR1", SIGUSR1, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    image();
    PtySession pty(run());
    ASSERT_TRUE(pty.waitFor(MouseOn));
    if (c.typed.empty())
      pty.signal(c.sig);
    else
      pty.send(c.typed);
    ProcessResult r = pty.finish();
    EXPECT_EQ(r.signal, c.sig);
    EXPECT_NE(r.out.find(MouseOff), std::string::npos);
    EXPECT_TRUE(sameTermios(pty.before, pty.after));
  }
}

/// Every signal that a program may catch and whose default action ends it,
/// found by trying each one on a child of the test with the default action
/// in place and the signal unblocked; SIGPIPE, which tvx ignores on
/// purpose, is left out, and so are those the program's facts do not know
/// (a fallback's, built for a port). The C library's reserved signals (Linux's
/// 32 and 33) count: the kernel lets anyone catch them.
std::vector<int> signalsThatEndByDefault() {
  std::vector<int> found;
  const std::vector<int> beyond = test::support_facts::beyondTheProgramsFacts();
  for (int sig = 1; sig <= test::support_facts::highestSignal(); ++sig) {
    if (sig == SIGPIPE ||
        std::find(beyond.begin(), beyond.end(), sig) != beyond.end())
      continue;
    pid_t child = ::fork();
    if (child == 0) {
      rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      // Through the kernel's own calls, which take the C library's
      // reserved signals too, whatever this process was handed.
      struct sigaction caught {};
      caught.sa_handler = [](int) {};
      if (system_facts::setAction(sig, &caught, nullptr) != 0)
        ::_exit(2); // no program may catch it
      struct sigaction byDefault {};
      byDefault.sa_handler = SIG_DFL;
      system_facts::setAction(sig, &byDefault, nullptr);
      sigset_t only;
      sigemptyset(&only);
      system_facts::addToSet(only, sig);
      system_facts::setMask(SIG_UNBLOCK, &only, nullptr);
      ::kill(::getpid(), sig);
      ::_exit(0); // ignored, or it continued
    }
    int status = 0;
    ::waitpid(child, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      continue;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == sig)
      found.push_back(sig);
  }
  return found;
}

TEST(EndingSignals, TheSystemsListHasTheOnesEveryoneKnows) {
  std::vector<int> signals = signalsThatEndByDefault();
  std::vector<int> known = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGSEGV,
                            SIGBUS, SIGFPE, SIGILL,  SIGTRAP, SIGSYS};
  for (int sig : test::support_facts::systemsOwnEndingSignals())
    known.push_back(sig);
  for (int sig : known)
    EXPECT_NE(std::find(signals.begin(), signals.end(), sig), signals.end())
        << sig;
  for (int sig : {SIGCHLD, SIGWINCH, SIGURG, SIGCONT, SIGTSTP, SIGKILL})
    EXPECT_EQ(std::find(signals.begin(), signals.end(), sig), signals.end())
        << sig;
}

TEST(EndingSignals, TvxsListIsTheSystems) {
  // What tvx hooks against what ends a process here, signal by signal up to
  // SIGRTMAX; SIGPIPE and SIGKILL are on tvx's list but never hooked.
  std::vector<int> tvx;
  for (int sig : system_facts::endingSignals())
    if (sig != SIGPIPE && sig != SIGKILL)
      tvx.push_back(sig);
  // In the order of their numbers, as the probe finds them.
  std::sort(tvx.begin(), tvx.end());
  EXPECT_EQ(tvx, signalsThatEndByDefault());
}

/// Faults that a sanitizer build's own handler, to which tvx's hands them
/// on, reports and ends by SIGABRT.
bool sanitizerReports(int sig) {
#ifdef TVX_SANITIZED
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE;
#else
  (void)sig;
  return false;
#endif
}

class EndingSignal : public TerminalTest,
                     public testing::WithParamInterface<int> {};

TEST_P(EndingSignal, EndsTvxByItselfWithTheTerminalGivenBack) {
  const int sig = GetParam();
  image();
  PtySession::Options options = run();
  options.sanitizerMayReport = sanitizerReports(sig);
  PtySession pty(options);
  ASSERT_TRUE(pty.waitFor(MouseOn));
  pty.signal(sig);
  ProcessResult r = pty.finish();
  // By the signal itself: an exit with 128 + N is no substitute.
  EXPECT_EQ(r.signal, sanitizerReports(sig) ? SIGABRT : sig);
  EXPECT_EQ(r.exitCode, -1);
  if (sanitizerReports(sig)) {
    EXPECT_NE(r.errors.find("AddressSanitizer"), std::string::npos);
  }
  EXPECT_NE(r.out.find(MouseOff), std::string::npos);
  EXPECT_TRUE(sameTermios(pty.before, pty.after));
}

INSTANTIATE_TEST_SUITE_P(EverySignalThatEndsAProgram, EndingSignal,
                         testing::ValuesIn(signalsThatEndByDefault()),
                         [](const testing::TestParamInfo<int> &param) {
                           return test::support_facts::signalName(param.param);
                         });

TEST_F(TerminalTest, SignalsThatDoNotEndTvx) {
  struct Case {
    const char *what;
    int sig;
    std::string typed;        // typed at the terminal, or else sent by kill
    bool jobControl;          // as a foreground job of a shell
    std::vector<int> ignored; // by the parent
  } cases[] = {
      {"SIGWINCH: the window changed size", SIGWINCH, "", false, {}},
      // A failed write instead, where tvx writes to a closed pipe.
      {"SIGPIPE", SIGPIPE, "", false, {}},
      {"Ctrl-C, ignored by the parent", SIGINT, "\x03", false, {SIGINT}},
      {"Ctrl-Z, ignored by the parent with job control",
       SIGTSTP,
       "\x1a",
       true,
       {SIGTSTP}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    image();
    PtySession::Options options = traced("read,poll,write");
    options.jobControl = c.jobControl;
    options.ignoredSignals = c.ignored;
    PtySession pty(options);
    ASSERT_TRUE(pty.waitFor(MouseOn));
    termios raw = pty.settings();
    std::size_t since = pty.trace().size();
    if (c.typed.empty())
      pty.signal(c.sig);
    else
      pty.send(c.typed);
    // A signal sent is pending before tvx's next read returns, and a key's
    // signal is raised before the keys after it are queued.
    ASSERT_NO_FATAL_FAILURE(waitsOn(pty, since));
    EXPECT_TRUE(sameTermios(pty.settings(), raw));
    clickToClose(pty);
  }
}

TEST_F(TerminalTest, StopFromOutsideThenContinueTakesTheTerminalAgain) {
  image();
  PtySession pty(run());
  ASSERT_TRUE(pty.waitFor(MouseOn));
  termios raw = pty.settings();
  ASSERT_FALSE(sameTermios(raw, pty.before));
  // What a shell does when its job stops: its own settings back.
  std::size_t stoppedAt = stopJob(pty, {.shellSettings = pty.before});
  continueJob(pty);
  EXPECT_TRUE(pty.waitForSettings(raw));
  ASSERT_TRUE(pty.waitFor(MouseOn, stoppedAt));
  clickToClose(pty);
  EXPECT_EQ(pty.pendingInput(), "");
}

TEST_F(TerminalTest, CtrlZGivesTheTerminalBackAndContinueTakesItAgain) {
  image();
  PtySession::Options options = run();
  options.jobControl = true;
  PtySession pty(options);
  ASSERT_TRUE(pty.waitFor(MouseOn));
  ASSERT_NO_FATAL_FAILURE(ctrlZThenContinue(pty));
  clickToClose(pty);
}

TEST_F(TerminalTest, InputThatIsNotTheKeyboardIsReadLikeAFile) {
  // One byte per Escape check, wherever standard input comes from, while
  // the mouse still ends the closing wait.
  struct Case {
    const char *what;
    bool file;          // standard input is a file of keys
    bool otherTerminal; // standard input is another terminal
  } cases[] = {
      {"a file", true, false},
      {"another terminal", false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    image([](D64Builder &b) { b.addFiles(3); });
    PtySession::Options options = run();
    if (c.file) {
      dir.write("keys", std::string(8, 'x'));
      options.stdinFile = dir.file("keys");
    }
    options.stdinOtherTerminal = c.otherTerminal;
    PtySession pty(options);
    if (c.otherTerminal)
      pty.sendOther("xyz\n");
    ASSERT_TRUE(pty.waitFor(MouseOn));
    EXPECT_NE(pty.screen().find("\"FILE3\""), std::string::npos);
    ProcessResult r = clickToClose(pty);
    EXPECT_NE(r.out.find(MouseOff), std::string::npos);
  }
}

TEST_F(TerminalTest, ContinuedInTheBackgroundThenBroughtForwardWithoutSignal) {
  // kill -STOP at a page stop, kill -CONT from elsewhere while the shell
  // holds the terminal, then `fg` as a shell that sends no second SIGCONT.
  for (bool tostop : {false, true}) {
    SCOPED_TRACE(tostop ? "the shell sets TOSTOP" : "no TOSTOP");
    image([](D64Builder &b) { b.addFiles(30); });
    PtySession::Options options = traced("write,nanosleep");
    options.jobControl = true;
    PtySession pty(options);
    ASSERT_TRUE(pty.waitFor("-- More --"));
    ASSERT_TRUE(pty.waitFor(MouseOn));
    termios raw = pty.settings();
    termios shell = pty.before; // the shell's own settings back
    if (tostop)
      shell.c_lflag |= TOSTOP;
    std::size_t stoppedAt =
        stopJob(pty, {.shellInFront = true, .shellSettings = shell});
    std::size_t since = pty.trace().size();
    continueJob(pty);
    // In the background tvx leaves the shell's settings alone, and
    // switches off the reports that would reach the shell's prompt, unless
    // a write from there would stop it; then it looks whether it is in
    // front, a pause between looks (the first pause may be what was left
    // of the one it was stopped in), and takes nothing.
    std::optional<std::size_t> looked = since;
    for (int look = 0; look < 3 && looked; ++look)
      looked = pty.waitForTrace("nanosleep", *looked + 1);
    ASSERT_TRUE(looked);
    EXPECT_EQ(pty.wroteBetween(MouseOff, since, *looked), !tostop);
    EXPECT_FALSE(pty.wroteBetween(MouseOn, since, *looked));
    EXPECT_TRUE(sameTermios(pty.settings(), shell));
    pty.foregroundToJob();
    EXPECT_TRUE(pty.waitForSettings(raw));
    ASSERT_TRUE(pty.waitFor(MouseOn, stoppedAt));
    pty.send(Click);
    ASSERT_TRUE(pty.waitFor(Prompt));
    pty.send(LeftPress);
    ProcessResult r = pty.finish();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("BLOCKS FREE"), std::string::npos);
    EXPECT_TRUE(sameTermios(pty.before, pty.after));
    EXPECT_EQ(pty.pendingInput(), "");
  }
}

TEST_F(TerminalTest, StartedInTheBackgroundStopsUntilBroughtForward) {
  image([](D64Builder &b) { b.addFiles(30); });
  PtySession::Options options = run();
  options.jobControl = true;
  options.startInBackground = true;
  PtySession pty(options);
  // It stops before it prints or changes anything, as `tvx games &` should.
  ASSERT_TRUE(pty.waitForState(pty.jobPid(), true));
  EXPECT_EQ(pty.screen().find("Disk image"), std::string::npos);
  EXPECT_TRUE(sameTermios(pty.settings(), pty.before));
  pty.foregroundToJob();
  continueJob(pty);
  ASSERT_TRUE(pty.waitFor("-- More --"));
  ASSERT_TRUE(pty.waitFor(MouseOn));
  EXPECT_FALSE(sameTermios(pty.settings(), pty.before));
  pty.send(Click);
  ASSERT_TRUE(pty.waitFor(Prompt));
  pty.send(LeftPress);
  ProcessResult r = pty.finish();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(sameTermios(pty.before, pty.after));
}

TEST_F(TerminalTest,
       StartedBehindTheShellWhereNoStopCanComeItWaitsForTheFront) {
  // No stop can come: tvx must neither stop nor spin, but list without
  // touching the terminal's settings and take them once in front.
  struct Case {
    const char *what;
    bool orphaned;
    std::vector<int> ignored;
  } cases[] = {
      {"SIGTTOU ignored by the parent", false, {SIGTTOU}},
      {"an orphaned process group", true, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    image([](D64Builder &b) { b.addFiles(2); });
    PtySession::Options options = run();
    options.jobControl = true;
    options.startInBackground = true;
    options.orphanedJob = c.orphaned;
    options.ignoredSignals = c.ignored;
    PtySession pty(options);
    ASSERT_TRUE(pty.waitFor(Prompt));
    EXPECT_TRUE(sameTermios(pty.settings(), pty.before));
    EXPECT_EQ(pty.screen().find(MouseOn), std::string::npos);
    pty.foregroundToJob();
    ASSERT_TRUE(pty.waitFor(MouseOn));
    clickToClose(pty);
  }
}

TEST_F(TerminalTest, ASettingsCallFromTheBackgroundIsRefusedByTheKernel) {
  // As if a stop landed between the foreground check and the settings
  // call: the check says "in front" while the job is in the background.
  // The kernel must refuse the call, and tvx stop before it changes a thing.
  image([](D64Builder &b) { b.addFiles(2); });
  PtySession::Options options = run();
  options.binary = faultyTvxBinary();
  options.environment = {"TVX_FAULTS=tcgetpgrp:any:1:OWN:all"};
  options.jobControl = true;
  options.startInBackground = true;
  PtySession pty(options);
  ASSERT_TRUE(pty.waitForState(pty.jobPid(), true));
  EXPECT_TRUE(sameTermios(pty.settings(), pty.before));
  EXPECT_EQ(pty.screen().find("Disk image"), std::string::npos);
  pty.foregroundToJob();
  continueJob(pty);
  ASSERT_TRUE(pty.waitFor(MouseOn));
  EXPECT_FALSE(sameTermios(pty.settings(), pty.before));
  clickToClose(pty);
}

TEST_F(TerminalTest, EndedBehindTheShellItSwitchesReportingOff) {
  // kill -STOP from outside, then `kill %1` at the shell's prompt: SIGTERM
  // and SIGCONT to a job in the background, the shell's settings in place.
  image();
  PtySession::Options options = run();
  options.jobControl = true;
  PtySession pty(options);
  ASSERT_TRUE(pty.waitFor(MouseOn));
  termios shell = pty.before;
  shell.c_cc[VKILL] = 0x0B; // the shell's own, not what tvx found
  std::size_t stoppedAt =
      stopJob(pty, {.shellInFront = true, .shellSettings = shell});
  ASSERT_EQ(::kill(pty.jobPid(), SIGTERM), 0);
  continueJob(pty);
  ProcessResult r = pty.finish();
  EXPECT_EQ(r.exitCode, 128 + SIGTERM); // as the stand-in shell reports it
  EXPECT_NE(pty.screen().find(MouseOff, stoppedAt), std::string::npos);
  EXPECT_TRUE(sameTermios(pty.after, shell));
}

TEST_F(TerminalTest, CtrlZWithoutAReadableProcStopsTheJob) {
  // A container that hides /proc: tvx cannot look up its parent's group
  // in `sh -c 'tvx ...; echo'`, so a stop can happen, and it must give the
  // terminal back for it.
  image();
  PtySession::Options options = run();
  options.jobControl = true;
  options.command = {"/bin/sh", "-c",
                     std::string(faultyTvxBinary()) + " t; echo after"};
  options.environment = {"TVX_FAULTS=open:/proc/:1:EIO:all"};
  PtySession pty(options);
  ASSERT_TRUE(pty.waitFor(MouseOn));
  ASSERT_NO_FATAL_FAILURE(ctrlZThenContinue(pty));
  ProcessResult r = clickToClose(pty);
  EXPECT_NE(r.out.find("after"), std::string::npos);
}

TEST_F(TerminalTest, AHangUpEndsTvxWhateverBecameOfSighup) {
  // The window closes while tvx waits at a page stop, but SIGHUP does not
  // reach it: a terminal that has hung up is gone, and tvx ends as at the
  // end of its input, with nothing left to restore.
  struct Case {
    const char *what;
    std::vector<int> ignored;
    std::vector<int> blocked;
    bool disowned; // stopped, continued behind the shell, left there
  } cases[] = {
      {"SIGHUP ignored, as under nohup", {SIGHUP}, {}, false},
      {"SIGHUP blocked by the parent", {}, {SIGHUP}, false},
      {"a job disowned in the background", {}, {}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    image([](D64Builder &b) { b.addFiles(30); });
    PtySession::Options options = run();
    options.ignoredSignals = c.ignored;
    options.blockedSignals = c.blocked;
    options.jobControl = c.disowned;
    PtySession pty(options);
    ASSERT_TRUE(pty.waitFor("-- More --"));
    ASSERT_TRUE(pty.waitFor(MouseOn));
    if (c.disowned) {
      stopJob(pty, {.ctrlZ = true, .shellInFront = true});
      continueJob(pty);
      ASSERT_TRUE(pty.waitForState(pty.jobPid(), false));
    }
    pty.hangUp();
    ProcessResult r = pty.finish();
    EXPECT_EQ(r.exitCode, 0);
  }
}

TEST_F(TerminalTest, ContinuedWhileWritingItTakesTheTerminalAtOnce) {
  // A listing longer than the terminal holds, and nothing read: tvx waits
  // in a write, far from any wait for keys or buttons, when it is stopped
  // and continued. The terminal must be tvx's again at once.
  test::longestDirectory("\x82\x11\x01LONG NAME FOR A FILE")
      .writeTo(dir.file("t.d64"));
  PtySession pty(run({"t", "/c"}));
  ASSERT_TRUE(pty.waitForSettingsOtherThan(pty.before));
  termios raw = pty.settings();
  // Asleep: in its write, since without a wait for keys or buttons there
  // is nothing else to sleep in.
  ASSERT_TRUE(pty.waitForProcessState(pty.pid(), 'S', false));
  // As a shell does when its job stops: its own settings back.
  stopJob(pty, {.shellSettings = pty.before, .readOutput = false});
  continueJob(pty);
  EXPECT_TRUE(pty.waitForSettings(raw, false));
  ASSERT_TRUE(pty.waitFor(Prompt));
  ASSERT_TRUE(pty.waitFor(MouseOn, pty.screen().find(Prompt)));
  clickToClose(pty);
}

TEST_F(TerminalTest, SignalsDuringTheRestoreFindNothingToTakeAgain) {
  // SIGCONT as fast as another process can send it while tvx gives the
  // terminal back: its handler must find nothing left to take between
  // "settings restored" and "nothing left to restore". A race: many runs.
  image();
  PtySession::Options options = run();
  // A leak check at the exit of a sanitizer build stops tvx to look at
  // it, which a storm of signals never lets happen.
  options.environment = {"ASAN_OPTIONS=abort_on_error=1:detect_leaks=0"};
  for (int attempt = 0; attempt < 20 && !HasFailure(); ++attempt) {
    PtySession pty(options);
    ASSERT_TRUE(pty.waitFor(MouseOn));
    pid_t target = pty.pid();
    pid_t storm = ::fork();
    if (storm == 0) {
      for (;;)
        ::kill(target, SIGCONT);
    }
    pty.send(Click);
    ProcessResult r = pty.finish();
    ::kill(storm, SIGKILL);
    ::waitpid(storm, nullptr, 0);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(sameTermios(pty.before, pty.after)) << "run " << attempt;
  }
}

TEST_F(TerminalTest, InAnOrphanedGroupCtrlZChangesNothing) {
  // The kernel discards stop signals for an orphaned group, so tvx keeps
  // the terminal and the run goes on: as `ssh -t host tvx games`, where tvx
  // leads the session, and `ssh -t host 'tvx games; echo'`, where the shell
  // that leads it holds tvx in its own group, and tvx looks up its parents.
  for (bool underAShell : {false, true}) {
    SCOPED_TRACE(underAShell ? "under a shell" : "leading the session");
    image();
    PtySession::Options options = traced("read,poll,write");
    if (underAShell)
      options.command = {"/bin/sh", "-c",
                         std::string(faultyTvxBinary()) + " t; echo after"};
    PtySession pty(options);
    ASSERT_TRUE(pty.waitFor(MouseOn));
    termios raw = pty.settings();
    std::size_t since = pty.trace().size();
    std::size_t shown = pty.screen().size();
    pty.send("\x1a");
    if (underAShell && !support_facts::programFindsParents()) {
      // It cannot tell, and gives the terminal back for a stop that does
      // not come: the next wait takes it again.
      ASSERT_TRUE(pty.waitFor(MouseOff, shown));
      EXPECT_TRUE(pty.waitFor(MouseOn, pty.screen().find(MouseOff, shown)));
      EXPECT_TRUE(pty.waitForSettings(raw));
    } else {
      ASSERT_NO_FATAL_FAILURE(waitsOn(pty, since));
    }
    EXPECT_TRUE(sameTermios(pty.settings(), raw));
    clickToClose(pty);
  }
}

TEST_F(TerminalTest, TheHeaderShowsBeforeABlockingReadOfStandardInput) {
  // A pipe that stays silent: the Escape check waits for its byte.
  image();
  PtySession::Options options = run();
  options.stdinPipe = true;
  PtySession pty(options);
  EXPECT_TRUE(pty.waitFor("0 \"BLANK           \" 00 2A "));
  pty.sendStdin("\x1b");
  ProcessResult r = pty.finish();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.find("BLOCKS FREE"), std::string::npos);
}

TEST_F(TerminalTest, RedirectedOutputNeverWaits) {
  image([](D64Builder &b) { b.addFiles(40); });
  PtySession::Options options = run();
  options.stdoutFile = dir.file("out.txt");
  PtySession pty(options);
  ProcessResult r = pty.finish();
  EXPECT_EQ(r.exitCode, 0);
  std::string out = readFile(dir.file("out.txt"));
  EXPECT_NE(out.find("-- More --\r\n"), std::string::npos);
  EXPECT_NE(out.find(Prompt), std::string::npos);
  // Control sequences never go into the redirected output.
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.out.find(MouseOn), std::string::npos);
}

TEST_F(TerminalTest, PagesOnAPressAndEscapeEndsAtTheNextSector) {
  image([](D64Builder &b) { b.addFiles(60); });
  PtySession pty(run());
  ASSERT_TRUE(pty.waitFor("-- More --"));
  ASSERT_TRUE(pty.waitFor(MouseOn));
  std::string firstPage =
      pty.screen().substr(0, pty.screen().find("-- More --"));
  EXPECT_NE(firstPage.find("\"FILE21\""), std::string::npos);
  EXPECT_EQ(firstPage.find("\"FILE22\""), std::string::npos);
  // The click ends the stop; the Escape that comes with it is taken at the
  // check before the next directory sector.
  pty.send(Click + "\x1b");
  ProcessResult r = pty.finish();
  EXPECT_EQ(r.exitCode, 0);
  std::string rest = r.out.substr(r.out.find("-- More --"));
  rest.erase(rest.find(MouseOn), MouseOn.size());
  EXPECT_EQ(rest.substr(0, rest.find('\x1b')),
            "-- More --\r\n"
            "22   \"FILE22\"           PRG\r\n"
            "23   \"FILE23\"           PRG\r\n"
            "24   \"FILE24\"           PRG\r\n");
  EXPECT_EQ(r.out.find("BLOCKS FREE"), std::string::npos);
  EXPECT_TRUE(sameTermios(pty.before, pty.after));
}

TEST_F(TerminalTest, FailureRestoresTheTerminal) {
  // Opens, and then fails at the first read of the image, when the
  // terminal is raw.
  image();
  PtySession::Options options = run();
  options.binary = faultyTvxBinary();
  options.environment = {"TVX_FAULTS=pread:file:1:EIO:all"};
  PtySession pty(options);
  ProcessResult r = pty.finish();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find(NotFoundText), std::string::npos);
  EXPECT_TRUE(sameTermios(pty.before, pty.after));
}

TEST_F(TerminalTest, EverySystemCallFailingLeavesTheTerminalAsFound) {
  // How a run ends where one call fails: the listing to its end and the
  // closing wait; the same, until the click that makes tvx read the
  // terminal, which has gone (the click is left unread); the listing to its
  // end with no pointer to wait on; at the first Escape check, its input
  // gone; or the failure path.
  enum class Ends { Listed, TerminalGone, ListedNoWait, InputGone, NotFound };
  struct Case {
    std::string faults; // as faulty_tvx reads them
    Ends ends;
  };
  const support_facts::FolderCalls folder =
      support_facts::programsFolderCalls();
  const std::string opens = folder.opens, reads = folder.reads;
  std::vector<Case> cases = {
      // Reading the terminal: interrupted, refused for now or short, read
      // again; failed or at its end, the terminal has gone.
      {"read:tty:1:EINTR", Ends::Listed},
      {"read:tty:1:EAGAIN", Ends::Listed},
      {"read:tty:1:SHORT:all", Ends::Listed},
      {"read:tty:1:EIO:all", Ends::TerminalGone},
      {"read:tty:1:ZERO:all", Ends::TerminalGone},
      // Standard output: interrupted, full or short, written again;
      // failed, or taking nothing, the failure path.
      {"write:stdout:1:EINTR", Ends::Listed},
      {"write:stdout:1:EAGAIN", Ends::Listed},
      {"write:stdout:1:SHORT:all", Ends::Listed},
      {"write:stdout:1:EIO", Ends::NotFound},
      {"write:stdout:1:ZERO", Ends::NotFound},
      // The terminal's control sequences.
      {"write:control:1:EINTR", Ends::Listed},
      {"write:control:1:SHORT:all", Ends::Listed},
      // The image: read again where interrupted or short; failed, the
      // failure path; at its end, what is there is listed.
      {"pread:file:1:EINTR", Ends::Listed},
      {"pread:file:1:SHORT:all", Ends::Listed},
      {"pread:file:1:EIO", Ends::NotFound},
      {"open:t:1:EINTR", Ends::Listed},
      {"open:t:1:EIO:all", Ends::NotFound},
      {"close:file:1:EIO", Ends::NotFound},
      {"close:file:1:EINTR", Ends::Listed},
      {"fstat:file:1:EIO", Ends::NotFound},
      {"fstat:file:1:EINTR", Ends::Listed},
      {"fcntl:file:1:EIO", Ends::NotFound},
      // Looking the name up: what a listing finds stands in for what
      // lstat could not say.
      {"lstat:t:1:EIO:all", Ends::Listed},
      {"lstat:any:1:EINTR", Ends::Listed},
      // The terminal's settings and owner.
      {"tcsetattr:any:1:EINTR", Ends::Listed},
      {"tcsetattr:any:2:EINTR", Ends::Listed},
      {"tcgetattr:tty:1:EINTR", Ends::Listed},
      {"tcgetpgrp:tty:1:EINTR", Ends::Listed},
      {"tcgetpgrp:tty:3:EINTR", Ends::Listed},
      {"tcgetattr:tty:2:EINTR", Ends::Listed},
      {"poll:tty:1:EINTR", Ends::Listed},
      {"nanosleep:any:1:EINTR", Ends::Listed},
      {"isatty:stdout:1:EIO:all", Ends::ListedNoWait},
      {"tcsetattr:any:1:EIO", Ends::Listed},
      // A terminal whose settings cannot be read has hung up: its reads
      // fail too.
      {"tcgetattr:tty:1:EIO,read:tty:1:EIO:all", Ends::InputGone},
      {"tcgetpgrp:tty:1:EIO", Ends::Listed},
      {"poll:tty:1:EIO", Ends::Listed},
      {"nanosleep:any:1:EIO", Ends::Listed},
      // A parent's group that cannot be looked up: the group is not taken
      // for orphaned. Without a stack of their own the handlers run on the
      // program's.
      {"getpgid:any:1:ESRCH", Ends::Listed},
      {"sigaltstack:any:1:ENOMEM", Ends::Listed},
      // "t" is t.d64 only by a listing, without regard to case: a folder
      // that cannot be listed, or only in part, lists nothing.
      {opens + ":.:1:EIO", Ends::NotFound},
      {reads + ":any:1:EIO", Ends::NotFound},
      // No click can come where reporting could not be switched on.
      {"write:control:1:EIO", Ends::ListedNoWait},
  };
  // The kernel's reading of a folder is made again where interrupted.
  if (reads == "getdents")
    cases.push_back({"getdents:any:1:EINTR", Ends::Listed});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.faults);
    image([](D64Builder &b) { b.addFiles(2); });
    PtySession::Options options = run();
    options.binary = faultyTvxBinary();
    options.environment = {std::string("TVX_FAULTS=") + c.faults};
    PtySession pty(options);
    bool waits = c.ends == Ends::Listed || c.ends == Ends::TerminalGone;
    if (waits) {
      ASSERT_TRUE(pty.waitFor(MouseOn));
      // The terminal is tvx's while it waits, whatever failed on the way.
      EXPECT_FALSE(sameTermios(pty.settings(), pty.before));
      pty.send(Click);
    }
    ProcessResult r = pty.finish();
    EXPECT_EQ(r.exitCode, c.ends == Ends::NotFound ? 1 : 0);
    std::string_view shows = c.ends == Ends::NotFound    ? "File not found"
                             : c.ends == Ends::InputGone ? "0 \"BLANK"
                                                         : "664 BLOCKS FREE";
    EXPECT_NE(r.out.find(shows), std::string::npos) << r.out;
    EXPECT_TRUE(sameTermios(pty.before, pty.after));
    if (waits) {
      EXPECT_NE(r.out.find(MouseOff), std::string::npos);
    }
    // Whatever came of it, no click waits for the shell but one tvx never
    // read.
    EXPECT_EQ(pty.pendingInput(),
              c.ends == Ends::TerminalGone ? Click : std::string());
  }
}

TEST_F(TerminalTest, AClickEndsTheClosingWaitWhateverCameJustBefore) {
  struct Case {
    const char *what;
    std::string before;
  } cases[] = {
      // In one read with the ESC, the report must still be a report.
      {"Escape", "\x1b"},
      // With flow control on, this would hold up tvx's last writes.
      {"Ctrl-S", "\x13"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    image();
    PtySession pty(run());
    ASSERT_TRUE(pty.waitFor(MouseOn));
    pty.send(c.before + Click);
    ProcessResult r = pty.finish();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find(MouseOff), std::string::npos);
    EXPECT_TRUE(sameTermios(pty.before, pty.after));
  }
}

TEST_F(TerminalTest, NothingOfTheTerminalsAnswersIsLeftForTheShell) {
  struct Case {
    const char *what;
    int answerDelayMs;
    std::string inFlight;
  } cases[] = {
      {"a release in flight as reporting goes off", 0,
       std::string(LeftRelease)},
      {"an answer 350 ms late", 350, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    image();
    PtySession::Options options = run();
    options.answerDelayMs = c.answerDelayMs;
    options.afterMouseOff = c.inFlight;
    PtySession pty(options);
    ASSERT_TRUE(pty.waitFor(MouseOn));
    pty.send(LeftPress);
    ProcessResult r = pty.finish();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(pty.pendingInput(), "");
  }
}

TEST_F(TerminalTest, TheClosingClicksReleaseIsTakenBeforeTheFence) {
  // A multiplexer answers the fence itself, at once, while the release of
  // the closing click is still on its way from the terminal behind it: it
  // comes once tvx has read the press, waits for more, and has read the
  // answer if it asked.
  image();
  PtySession pty(traced("read,poll,write"));
  ASSERT_TRUE(pty.waitFor(MouseOn));
  std::size_t since = pty.trace().size();
  pty.send(LeftPress);
  std::optional<std::size_t> waiting = pty.waitForRead(LeftPress, since);
  // A wait for more, not a look at what else is there.
  do {
    ASSERT_TRUE(waiting);
    waiting = pty.waitForTrace("poll", *waiting + 1);
  } while (waiting && pty.trace()[*waiting] == "poll 0");
  ASSERT_TRUE(waiting);
  // The release is awaited for a quarter of a second: a hand lets go of
  // the button a tenth of a second or more after pressing it. What is left
  // of the wait when tvx polls is well over a tenth, with room for a busy
  // machine; a wait of a fortieth of a second would show as less.
  // A copy: the trace is handed out as a copy of its own.
  const std::string poll = pty.trace()[*waiting];
  EXPECT_GE(std::stoi(poll.substr(poll.find(' ') + 1)), 100) << poll;
  if (pty.wroteBetween(AttributesQuery, since, *waiting)) {
    ASSERT_TRUE(pty.waitForRead("c", *waiting));
  }
  pty.send(LeftRelease);
  ProcessResult r = pty.finish();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(pty.pendingInput(), "");
  // Reporting went off after the release, then the fence asked.
  EXPECT_NE(r.out.find(std::string(MouseOff) + std::string(AttributesQuery)),
            std::string::npos);
  EXPECT_TRUE(sameTermios(pty.before, pty.after));
}

TEST_F(TerminalTest, AClickWithinThePauseIsForgotten) {
  // Two page stops; one click at the first must not also pass the second.
  image([](D64Builder &b) { b.addFiles(50); });
  PtySession pty(traced("write,poll"));
  ASSERT_TRUE(pty.waitFor("-- More --"));
  ASSERT_TRUE(pty.waitFor(MouseOn));
  std::size_t since = pty.trace().size();
  pty.send(Click);
  // At the second stop tvx waits for a button with nothing more written.
  std::optional<std::size_t> stop = pty.waitForWrite("\"FILE44\"", since);
  ASSERT_TRUE(stop);
  stop = pty.waitForWrite("-- More --", *stop);
  ASSERT_TRUE(stop);
  std::optional<std::size_t> waiting = pty.waitForTrace("poll -1", *stop);
  ASSERT_TRUE(waiting);
  EXPECT_FALSE(pty.wroteBetween("\"FILE45\"", *stop, *waiting));
  std::size_t secondStop = pty.screen().find("\"FILE44\"");
  ASSERT_NE(secondStop, std::string::npos);
  pty.send(Click);
  ASSERT_TRUE(pty.waitFor("\"FILE45\"", secondStop));
  ASSERT_TRUE(pty.waitFor(Prompt));
  // Held down: it is still seen once the pause has passed.
  pty.send(LeftPress);
  EXPECT_EQ(pty.finish().exitCode, 0);
}

TEST_F(TerminalTest, AHugePasteAtAWaitDoesNotGrowMemory) {
  image();
  auto peakWith = [this](std::size_t pasted) {
    PtySession pty(run());
    EXPECT_TRUE(pty.waitFor(MouseOn));
    // Written while tvx reads: the terminal holds only a few kilobytes.
    pty.send(std::string(pasted, 'x'));
    pty.send(LeftPress);
    ProcessResult r = pty.finish();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(sameTermios(pty.before, pty.after));
    return r.maxRssKb;
  };
  long plain = peakWith(1);
  long pasted = peakWith(8 << 20);
  EXPECT_LT(pasted, plain + 1024);
}

} // namespace
} // namespace tvx::test
