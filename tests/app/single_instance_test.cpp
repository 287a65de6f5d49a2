// The single-instance check between real processes: of copies started together exactly one runs,
// whatever runtime and temporary folders each was given; a copy that execs through a shell only
// after another has won refuses, and one that has not yet come to its check holds nothing back; a
// killed copy lets the next one run, and so does the copy that ran while a refused one lingers;
// older versions (executables without the lock) and copies in another network namespace count
// by start time; and the release and the debug name make one program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Where a start would keep files of its own: the runtime and the temporary folder it is given.
struct Folders {
  std::string runtime;
  std::string tmp;
};

// How a copy is started: the command (the program, or a program that execs it in the end).
struct Launch {
  std::vector<std::string> command;
  Folders folders;
};

Launch Direct(const std::string& program, const Folders& folders) { return {{program}, folders}; }

// The copy starts as a shell that execs the program only once told to go: its process, and so
// its start time, comes before those of copies started meanwhile.
Launch ThroughShell(const std::string& program, const Folders& folders) {
  return {{"/bin/sh", "-c", "read line; exec \"$0\"", program}, folders};
}

// The environment of the copies: ours, with their folders and the platform library.
std::vector<std::string> CopyEnvironment(const Folders& folders) {
  std::string libraryPath = ORVO_PLATFORM_LIBRARY_DIR;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("LD_LIBRARY_PATH=")) {
      libraryPath += ":" + entry.substr(entry.find('=') + 1);
    } else if (!entry.starts_with("XDG_RUNTIME_DIR=") && !entry.starts_with("TMPDIR=")) {
      env.push_back(entry);
    }
  }
  env.push_back("XDG_RUNTIME_DIR=" + folders.runtime);
  env.push_back("TMPDIR=" + folders.tmp);
  // The copy lies outside the build tree, where its relative RUNPATH finds nothing.
  env.push_back("LD_LIBRARY_PATH=" + libraryPath);
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// One start of the check program, held at its start until Go().
class Start {
 public:
  explicit Start(Launch launch) {
    int in[2], out[2];
    // Close-on-exec, so that no copy holds another one's start pipe open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> env = CopyEnvironment(launch.folders);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned = posix_spawnp(&pid_, launch.command.front().c_str(), &actions, nullptr,
                                     Pointers(launch.command).data(), Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    go_ = in[1];
    answer_ = fdopen(out[0], "r");
    if (spawned != 0) throw std::runtime_error("cannot start " + launch.command.front());
  }
  // Killed before its start pipe closes: one never let go never checks.
  ~Start() {
    Kill();
    if (go_ >= 0) close(go_);
    if (answer_ != nullptr) fclose(answer_);
  }

  void Go() {
    close(go_);
    go_ = -1;
  }
  // "won" or "refused"; empty when the program ended without a word.
  std::string Answer() {
    char line[32] = {};
    if (fgets(line, sizeof line, answer_) == nullptr) return "";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  std::string GoAndAnswer() {
    Go();
    return Answer();
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  FILE* answer_ = nullptr;
};

using Starts = std::vector<std::unique_ptr<Start>>;

// Starts one copy per launch at once and returns their answers in start order.
std::vector<std::string> StartTogether(Starts& starts, const std::vector<Launch>& launches) {
  for (const Launch& launch : launches) starts.push_back(std::make_unique<Start>(launch));
  for (auto& start : starts) start->Go();
  std::vector<std::string> answers;
  for (auto& start : starts) answers.push_back(start->Answer());
  return answers;
}

std::string StartAlone(Starts& starts, const Launch& launch) {
  return StartTogether(starts, {launch}).front();
}

// A case's folder, with its own copy of the check program. The check counts the copies of its
// own name only, once that is not one of the program's names: a name of the case's own (its
// folder's unique name) keeps the copies of cases that run in parallel, of other runs of the
// suite and of the end-to-end tests from seeing each other.
class InstanceCase {
 public:
  InstanceCase() {
    for (const char* sub : {"bin", "old", "run", "run2", "tmp", "tmp2"})
      fs::create_directory(folder_.File(sub));
  }
  // The check program under the case's own name, or under the name given.
  std::string Program(const std::string& name = "") const {
    return Copy(ORVO_INSTANCE_CHECK, "bin/" + (name.empty() ? Name() : name));
  }
  // An older version of the program: another executable under the program's name.
  std::string OlderVersion(const std::string& name = "") const {
    return Copy(ORVO_OLDER_COPY, "old/" + (name.empty() ? Name() : name));
  }
  // name: one of the folders made above, or any other name for a folder that is not there.
  std::string Folder(const std::string& name) const { return folder_.File(name); }
  Folders Usual() const { return {Folder("run"), Folder("tmp")}; }
  std::string Name() const { return folder_.Path().filename().string(); }

 private:
  std::string Copy(const std::string& from, const std::string& to) const {
    const std::string path = folder_.File(to);
    if (!fs::exists(path)) fs::copy_file(from, path);
    return path;
  }

  test_support::TempFolder folder_{"orvo-instance"};
};

// The folders of two starts: the same ones, or ones that differ.
struct FolderCase {
  const char* name;
  Folders first, second;  // folder names in the case's folder; "missing" is not there
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class SingleInstanceTest : public testing::TestWithParam<FolderCase> {
 protected:
  Folders First() const { return In(GetParam().first); }
  Folders Second() const { return In(GetParam().second); }

  InstanceCase case_;
  const std::string program_ = case_.Program();

 private:
  Folders In(const Folders& names) const {
    return {case_.Folder(names.runtime), case_.Folder(names.tmp)};
  }
};

TEST_P(SingleInstanceTest, OfTwoCopiesStartedTogetherExactlyOneRuns) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    Starts starts;
    EXPECT_THAT(StartTogether(starts, {Direct(program_, First()), Direct(program_, Second())}),
                testing::UnorderedElementsAre("won", "refused"));
  }
}

// The refused copy lingers, as one does in its message box, while the first is killed.
TEST_P(SingleInstanceTest, ALaterCopyRefusesUntilTheRunningOneIsKilled) {
  Starts first;
  ASSERT_EQ(StartAlone(first, Direct(program_, First())), "won");
  Starts second;
  EXPECT_EQ(StartAlone(second, Direct(program_, Second())), "refused");
  first.front()->Kill();
  Starts third;
  EXPECT_EQ(StartAlone(third, Direct(program_, Second())), "won");
}

// A copy whose process started first but that comes to its check only after another has won: one
// that execs the program through a shell only then, as a script or the launcher does, or one
// already running the program but slow to reach its check. The first copy to check runs.
TEST_P(SingleInstanceTest, ACopyThatStartedFirstButChecksAfterAnotherWonRefuses) {
  struct Case {
    const char* name;
    Launch launch;
  };
  for (const Case& c : {Case{"execs through a shell", ThroughShell(program_, First())},
                        Case{"runs, not yet at its check", Direct(program_, First())}}) {
    SCOPED_TRACE(c.name);
    Starts starts;
    starts.push_back(std::make_unique<Start>(c.launch));
    starts.push_back(std::make_unique<Start>(Direct(program_, Second())));
    ASSERT_EQ(starts[1]->GoAndAnswer(), "won");
    EXPECT_EQ(starts[0]->GoAndAnswer(), "refused");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SingleInstanceTest,
    testing::Values(FolderCase{"RuntimeFolder", {"run", "tmp"}, {"run", "tmp"}},
                    FolderCase{"MissingRuntimeFolder", {"missing", "tmp"}, {"missing", "tmp"}},
                    FolderCase{"DifferentRuntimeFolders", {"run", "tmp"}, {"run2", "tmp"}},
                    FolderCase{"RuntimeFolderForOneOnly", {"run", "tmp"}, {"missing", "tmp"}},
                    FolderCase{"DifferentTmpFoldersWithoutRuntimeFolder",
                               {"missing", "tmp"},
                               {"missing", "tmp2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An older version refuses only after copies that started before it: a copy that started after
// it refuses, one that started before it runs. A copy refused because of it lets go of the lock,
// so that the next start runs once the older version has ended.
TEST(SingleInstanceOlderVersionTest, OnlyAnOlderVersionThatStartedEarlierMakesTheCheckRefuse) {
  InstanceCase c;
  const std::string program = c.Program();
  {
    Start older(Direct(c.OlderVersion(), c.Usual()));
    Starts refused;
    EXPECT_EQ(StartAlone(refused, Direct(program, c.Usual())), "refused");
    older.Kill();
    Starts won;
    EXPECT_EQ(StartAlone(won, Direct(program, c.Usual())), "won");
  }
  Start held(Direct(program, c.Usual()));
  Start older(Direct(c.OlderVersion(), c.Usual()));
  EXPECT_EQ(held.GoAndAnswer(), "won");
}

std::vector<std::string> InOwnNetworkNamespace(const std::string& program) {
  return {"unshare", "--user", "--map-root-user", "--net", program};
}

// The status of a command run to its end, with its output.
struct Ended {
  int status = -1;
  std::string output;
};
Ended RunToEnd(std::vector<std::string> command, std::vector<std::string> env) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, command.front().c_str(), &actions, nullptr,
                                   Pointers(command).data(), Pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  Ended run;
  if (spawned == 0) {
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, n);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  close(out[0]);
  return run;
}

std::vector<std::string> OurEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

bool NamespacesAllowed(std::vector<std::string> unshare) {
  unshare.push_back("true");
  return RunToEnd(unshare, OurEnvironment()).status == 0;
}

// Abstract socket names belong to a network namespace, so a copy in another one (a sandbox)
// takes a lock of its own; the start order still tells the two apart.
TEST(SingleInstanceNetworkNamespaceTest, ACopyInAnotherNetworkNamespaceCountsByStartTime) {
  InstanceCase c;
  const std::string program = c.Program();
  if (!NamespacesAllowed({"unshare", "--user", "--map-root-user", "--net"}))
    GTEST_SKIP() << "no user and network namespace may be made here";
  struct Case {
    const char* name;
    bool sandboxedFirst;
  };
  for (const Case& order : {Case{"the sandboxed copy first", true}, Case{"it second", false}}) {
    SCOPED_TRACE(order.name);
    const Launch sandboxed{InOwnNetworkNamespace(program), c.Usual()};
    const Launch plain = Direct(program, c.Usual());
    Starts first, second;
    ASSERT_EQ(StartAlone(first, order.sandboxedFirst ? sandboxed : plain), "won");
    EXPECT_EQ(StartAlone(second, order.sandboxedFirst ? plain : sandboxed), "refused");
  }
}

// A name bound by something that is no holder of this user's (abstract names have no owner)
// keeps no copy from running: the check counts copies then.
TEST(SingleInstanceSquattedLockTest, ANameBoundByAStrangerLeavesTheCountToDecide) {
  InstanceCase c;
  const std::string program = c.Program();
  const std::string full = c.Name() + "-" + std::to_string(getuid());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, full.data(), full.size());
  const int squatter = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(bind(squatter, reinterpret_cast<sockaddr*>(&address),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + full.size())),
            0);
  Starts first, second;
  EXPECT_EQ(StartAlone(first, Direct(program, c.Usual())), "won");
  EXPECT_EQ(StartAlone(second, Direct(program, c.Usual())), "refused");
  close(squatter);
}

// ---- Under the program's own names, in namespaces of their own ----

// The variable that tells a test it runs inside its namespaces.
constexpr const char* kInsideVariable = "ORVO_INSTANCE_TEST_INSIDE";

// The namespaces: a user namespace (so that no privilege is needed), a PID namespace with its own
// /proc (so that no copy of the program running on the machine is counted, nor counts ours) and
// a network namespace (so that no such copy's lock is met, nor meets ours).
const std::vector<std::string> kPrivateNamespaces{"unshare", "--user",      "--map-root-user",
                                                  "--pid",   "--fork",      "--kill-child",
                                                  "--net",   "--mount-proc"};

bool InsidePrivateNamespaces() { return std::getenv(kInsideVariable) != nullptr; }

class SingleInstanceStandardNamesTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!InsidePrivateNamespaces() && !NamespacesAllowed(kPrivateNamespaces))
      GTEST_SKIP() << "no user, PID and network namespace may be made here";
  }

  // Outside its namespaces: runs this test again inside them, where it passes or fails, and
  // returns true, for the test to end here. Inside: false, for the test to go on.
  static bool RanInsideItsNamespaces() {
    if (InsidePrivateNamespaces()) return false;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> command = kPrivateNamespaces;
    command.push_back(fs::read_symlink("/proc/self/exe").string());
    command.push_back(std::string("--gtest_filter=") + test->test_suite_name() + "." +
                      test->name());
    std::vector<std::string> env = OurEnvironment();
    env.push_back(std::string(kInsideVariable) + "=1");
    const Ended inside = RunToEnd(command, env);
    EXPECT_EQ(inside.status, 0) << inside.output;
    return true;
  }
};

const std::string kRelease = "orvo-pedals-calibration";
const std::string kDebug = "orvo-pedals-calibrationd";

TEST_F(SingleInstanceStandardNamesTest, TheReleaseAndTheDebugExecutableMakeOneProgram) {
  if (RanInsideItsNamespaces()) return;
  InstanceCase c;
  const Launch release = Direct(c.Program(kRelease), c.Usual());
  const Launch debug = Direct(c.Program(kDebug), c.Usual());
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    Starts starts;
    EXPECT_THAT(StartTogether(starts, {release, debug}),
                testing::UnorderedElementsAre("won", "refused"));
  }
  struct Case {
    const char* name;
    const Launch& first;
    const Launch& second;
  };
  for (const Case& order :
       {Case{"release, then debug", release, debug}, Case{"debug, then release", debug, release},
        Case{"release twice", release, release}}) {
    SCOPED_TRACE(order.name);
    Starts first, second, third;
    ASSERT_EQ(StartAlone(first, order.first), "won");
    EXPECT_EQ(StartAlone(second, order.second), "refused");
    first.front()->Kill();
    EXPECT_EQ(StartAlone(third, order.second), "won");
  }
}

TEST_F(SingleInstanceStandardNamesTest, AnOlderVersionUnderEitherNameIsCounted) {
  if (RanInsideItsNamespaces()) return;
  InstanceCase c;
  for (const std::string& olderName : {kRelease, kDebug}) {
    for (const std::string& name : {kRelease, kDebug}) {
      SCOPED_TRACE("older " + olderName + ", new " + name);
      Start older(Direct(c.OlderVersion(olderName), c.Usual()));
      Starts starts;
      EXPECT_EQ(StartAlone(starts, Direct(c.Program(name), c.Usual())), "refused");
    }
  }
}

}  // namespace
