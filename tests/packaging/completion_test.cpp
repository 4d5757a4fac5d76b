// The bash completion in a real interactive bash on a pseudo-terminal, with
// bash-completion loaded as a user's shell has it: a line is typed, Tab
// pressed, and the screen read.
#include "support/process.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace tvx::test {
namespace {

const std::string Helpers = "/usr/share/bash-completion/bash_completion";
const std::string Completion =
    std::string(TVX_SOURCE_DIR) + "/packaging/bash-completion/tvx";
const std::string Ready = "@ready@ ";

class InteractiveBash {
public:
  InteractiveBash(const TempDir &dir, const TempDir &home) {
    // tvx itself is a function that shows the words it was given, so that
    // Enter after a completion shows what the line came to.
    dir.write("rc", "source " + Helpers + "\nsource " + Completion + "\nPS1='" +
                        Ready +
                        "'\nbind 'set bell-style none'\n"
                        "tvx() { printf '<%s>' \"$@\"; echo; }\n");
    PtySession::Options options;
    options.command = {"bash", "--noprofile", "--rcfile", dir.file("rc"), "-i"};
    options.cwd = dir.path();
    options.errorsOnTerminal = true;
    options.environment = {"HOME=" + home.path(), "INPUTRC=/dev/null",
                           "TERM=dumb"};
    pty_.emplace(options);
    EXPECT_TRUE(pty_->waitFor(Ready));
  }
  ~InteractiveBash() {
    pty_->send("\x15"
               "exit\n");
    pty_->finish();
  }

  /// Types `keys` and waits until `shown` is on the screen after them.
  bool type(const std::string &keys, const std::string &shown) {
    std::size_t from = pty_->screen().size();
    pty_->send(keys);
    return pty_->waitFor(shown, from);
  }
  /// What has come on the screen since `from`.
  std::string since(std::size_t from) const {
    return pty_->screen().substr(from);
  }
  std::size_t mark() const { return pty_->screen().size(); }

private:
  std::optional<PtySession> pty_;
};

class Completion : public testing::Test {
protected:
  void SetUp() override {
    if (::access(Helpers.c_str(), R_OK) != 0)
      GTEST_SKIP() << "bash-completion is not installed";
  }
  void touch(const std::string &name) { dir.write(name, ""); }
  void folder(const std::string &name) {
    std::filesystem::create_directories(dir.file(name));
  }
  TempDir dir;
  TempDir home;
};

TEST_F(Completion, IntoAFolderWithABlankInItsName) {
  folder("gap dir");
  dir.write("gap dir/inside.d64", "");
  dir.write("gap dir/notes.txt", "");
  InteractiveBash bash(dir, home);
  EXPECT_TRUE(bash.type("tvx gap\t", "tvx gap\\ dir/"));
  EXPECT_TRUE(bash.type("\t\n", "<gap dir/inside.d64>"));
}

TEST_F(Completion, AQuotedStart) {
  touch("my disk.d64");
  InteractiveBash bash(dir, home);
  EXPECT_TRUE(bash.type("tvx \"my\t", "\"my disk.d64\" "));
  EXPECT_TRUE(bash.type("\n", "<my disk.d64>"));
}

TEST_F(Completion, TheHomeFolderStaysATilde) {
  std::filesystem::create_directories(home.file("Disks"));
  InteractiveBash bash(dir, home);
  EXPECT_TRUE(bash.type("tvx ~/Di\t", "tvx ~/Disks/"));
  std::string expanded = "<";
  expanded.append(home.file("Disks")).append("/>");
  EXPECT_TRUE(bash.type("\n", expanded));
}

bool hasWord(const std::string &text, const std::string &word) {
  std::istringstream words(text);
  for (std::string each; words >> each;)
    if (each == word)
      return true;
  return false;
}

TEST_F(Completion, EveryKindInAnyCaseAndNothingElse) {
  for (const char *name :
       {"games.d64", "GALAXY.D64", "gamma.D81", "gala.Zip",   "gauge.d64.gz",
        "gang.g64",  "gabble.T64", "gaffe.d80", "gamut.D82",  "gala.tar",
        "gamma.TGZ", "gaze.tap",   "galop.LNX", "garb.ark",   "gaunt.p00",
        "gavel.S00", "gawk.u00",   "gamba.R00", "garden.txt", "gasp.p01"})
    touch(name);
  folder("gadgets");
  InteractiveBash bash(dir, home);
  std::size_t from = bash.mark();
  // The list is read up to the prompt drawn again below it: readline
  // writes it in columns, so no one name of it comes last.
  ASSERT_TRUE(bash.type("tvx ga\t\t", "\n" + Ready + "tvx ga"));
  std::string listed = bash.since(from);
  for (const char *name :
       {"games.d64", "gamma.D81", "gala.Zip", "gauge.d64.gz", "gang.g64",
        "gabble.T64", "gaffe.d80", "gamut.D82", "gala.tar", "gamma.TGZ",
        "gaze.tap", "galop.LNX", "garb.ark", "gaunt.p00", "gavel.S00",
        "gawk.u00", "gamba.R00", "gadgets/"})
    EXPECT_TRUE(hasWord(listed, name)) << name;
  // A numbered sibling opens only as a member or packed: no ending.
  for (const char *name : {"garden.txt", "gasp.p01"})
    EXPECT_FALSE(hasWord(listed, name)) << name;
  // The start of a name in the case it has, as for every other command.
  from = bash.mark();
  EXPECT_TRUE(bash.type("\x15"
                        "tvx GA\t\n",
                        "<GALAXY.D64>"))
      << testing::PrintToString(bash.since(from));
}

// Whether a folder at the root begins with "c", as a checkout under
// /check does: then "/c" begins a path as much as the switch.
bool rootHasAFolderBeginningWithC() {
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator("/", error)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with('c') && entry.is_directory(error))
      return true;
  }
  return false;
}

TEST_F(Completion, TheSwitchAfterAnImageAndFromALoneSlash) {
  touch("games.d64");
  touch("my disk.d64");
  InteractiveBash bash(dir, home);
  // After an image's name the switch alone, written out whole as "/C".
  for (const std::string line :
       {"tvx games.d64 ", "tvx my\\ disk.d64 ", "tvx 'my disk.d64' "}) {
    SCOPED_TRACE(line);
    std::size_t from = bash.mark();
    // Up to the prompt that follows, so that no part of this line's
    // output comes after the next mark.
    EXPECT_TRUE(bash.type("\x15" + line + "\t\n", "></C>\r\n" + Ready))
        << testing::PrintToString(bash.since(from));
  }
  // After the switch nothing more, however it was written: no list, and
  // nothing added to the line.
  for (const std::string given : {"/C", "/c"}) {
    SCOPED_TRACE(given);
    std::string line = "tvx games.d64 " + given + " ";
    std::size_t from = bash.mark();
    ASSERT_TRUE(bash.type("\x15" + line + "\t\t\n", given + ">\r\n" + Ready));
    // From the line typed, as a redrawn prompt may come before it.
    std::string shown = bash.since(from);
    EXPECT_EQ(shown.substr(std::min(shown.size(), shown.find(line))),
              line + "\r\n<games.d64><" + given + ">\r\n" + Ready);
  }
  // The first word is a name: the switch is not offered for it (readline
  // would show it as a file name, "C").
  std::size_t first = bash.mark();
  ASSERT_TRUE(bash.type("\x15tvx \t\t", "\n" + Ready + "tvx "));
  EXPECT_FALSE(hasWord(bash.since(first), "C"));
  EXPECT_FALSE(hasWord(bash.since(first), "/C"));
  EXPECT_TRUE(hasWord(bash.since(first), "games.d64"));
  // A lone "/" starts the switch as much as a path: offered in the list,
  // which readline shows as file names, the part after the "/". The list
  // is read up to the prompt drawn again below it.
  std::size_t from = bash.mark();
  ASSERT_TRUE(bash.type("\x15tvx /\t\t", "\n" + Ready + "tvx /"));
  EXPECT_TRUE(hasWord(bash.since(from), "C"));
  // A begun switch in either case, as tvx takes it: completed, and so
  // followed by a blank on the line.
  for (const std::string begun : {"/c", "/C"}) {
    SCOPED_TRACE(begun);
    if (rootHasAFolderBeginningWithC() && begun == "/c") {
      from = bash.mark();
      ASSERT_TRUE(bash.type("\x15tvx games.d64 /c\t\t",
                            "\n" + Ready + "tvx games.d64 /c"));
      EXPECT_TRUE(hasWord(bash.since(from), "c"));
    } else {
      EXPECT_TRUE(
          bash.type("\x15tvx games.d64 " + begun + "\t\n",
                    begun + " \r\n<games.d64><" + begun + ">\r\n" + Ready));
    }
  }
}

TEST_F(Completion, FailglobPrintsNothingAndKeepsTheShellsOptions) {
  touch("games.d64");
  InteractiveBash bash(dir, home);
  ASSERT_TRUE(bash.type("shopt -s failglob\n", Ready));
  std::size_t from = bash.mark();
  ASSERT_TRUE(bash.type("tvx qq\t", "tvx qq"));
  // Up to the last option's line and the prompt after it: whatever the
  // Tab printed came before.
  EXPECT_TRUE(bash.type("\x15"
                        "shopt nocaseglob nullglob\n",
                        "nullglob       \toff\r\n" + Ready));
  std::string after = bash.since(from);
  EXPECT_EQ(after.find("no match"), std::string::npos);
  EXPECT_NE(after.find("nocaseglob     \toff"), std::string::npos) << after;
  EXPECT_NE(after.find("nullglob       \toff"), std::string::npos) << after;
}

} // namespace
} // namespace tvx::test
