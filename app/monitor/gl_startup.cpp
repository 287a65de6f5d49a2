// The monitor's GL start-up, run by the helper program beside this one.
#include "app/monitor/gl_startup.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

extern char** environ;

namespace app {

namespace {

// orvo-pedals-gl-check in the folder of the running program, as its libraries are found.
std::string HelperPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path() : self.parent_path() / kGlCheckProgramName).string();
}

// The exit status of a helper that has closed its end of the pipe, so has ended or is ending.
GlStartup::Status Reap(pid_t helper) {
  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = waitpid(helper, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped != helper) return GlStartup::Status::kGlfwFailed;
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "orvo: %s ended by signal %d; the monitor runs without GL\n",
                 kGlCheckProgramName, WTERMSIG(status));
    return GlStartup::Status::kGlfwFailed;
  }
  return GlStartupStatusFromExit(WEXITSTATUS(status));
}

}  // namespace

// Hears the helper's pipe from the event loop. It outlives the source that calls it, because
// wx may call it twice for one wake-up (end of file and error together).
class GlStartup::Watch : public wxEventLoopSourceHandler {
 public:
  explicit Watch(GlStartup& owner) : owner_(owner) {}
  void OnReadWaiting() override { Drain(); }
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override { Drain(); }

 private:
  void Drain() {
    if (owner_.status_ != Status::kRunning) return;
    char buffer[64];
    ssize_t got = 0;
    do {
      got = read(owner_.pipe_, buffer, sizeof buffer);
    } while (got > 0 || (got < 0 && errno == EINTR));
    if (got < 0 && errno == EAGAIN) return;  // still running
    owner_.Finish(Reap(owner_.helper_));
  }

  GlStartup& owner_;
};

GlStartup::GlStartup(Report report) : report_(std::move(report)) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    Finish(Status::kGlfwFailed);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The helper says nothing on stdout: the pipe tells only when it has ended.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  const std::string path = HelperPath();
  char* const argv[] = {const_cast<char*>(kGlCheckProgramName), nullptr};
  const int spawned =
      path.empty() ? ENOENT : posix_spawn(&helper_, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  pipe_ = ends[0];
  if (spawned != 0) {
    helper_ = -1;
    std::fprintf(stderr, "orvo: %s could not be started (%s); the monitor runs without GL\n",
                 path.c_str(), std::strerror(spawned));
    Finish(Status::kGlfwFailed);
    return;
  }
  watch_ = std::make_unique<Watch>(*this);
  fcntl(pipe_, F_SETFL, fcntl(pipe_, F_GETFL) | O_NONBLOCK);
  source_ = wxEventLoopBase::AddSourceForFD(pipe_, watch_.get(),
                                            wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION);
  // Without an event loop to hear it, the start-up is waited for here.
  if (source_ == nullptr) {
    fcntl(pipe_, F_SETFL, fcntl(pipe_, F_GETFL) & ~O_NONBLOCK);
    char byte = 0;
    ssize_t got = 0;
    do {
      got = read(pipe_, &byte, 1);
    } while (got > 0 || (got < 0 && errno == EINTR));
    Finish(Reap(helper_));
  }
}

GlStartup::~GlStartup() {
  delete std::exchange(source_, nullptr);
  if (status_ == Status::kRunning && helper_ > 0) {
    kill(helper_, SIGKILL);
    while (waitpid(helper_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (pipe_ >= 0) close(pipe_);
}

void GlStartup::Finish(Status status) {
  status_ = status;
  helper_ = -1;
  // The source goes before the report, whose message box runs a loop of its own.
  delete std::exchange(source_, nullptr);
  if (pipe_ >= 0) close(std::exchange(pipe_, -1));
  if (const char* message = GlStartupMessage(status); message != nullptr && report_) {
    report_(message);
  }
}

}  // namespace app
