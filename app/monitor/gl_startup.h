// The monitor's GL start-up: GLFW, a hidden 1 x 1 window with an OpenGL context made current,
// then GLEW. Nothing ever draws with the context, so the start-up runs in a short-lived helper
// program beside this one (orvo-pedals-gl-check, app/gl_check/): the GL driver it loads, Mesa
// and its LLVM, never enters this program, and the start does not wait for it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

class wxEventLoopSource;

namespace app {

inline constexpr const char* kGlfwInitFailedMessage = "Failed to initialize GLFW";
inline constexpr const char* kGlWindowFailedMessage = "Failed to start opengl";
inline constexpr const char* kGlewInitFailedMessage = "Failed to initialize GLEW";
inline constexpr const char* kGlWindowTitle = "Orvo Pedals Monitor";
// The helper's file name, in the folder of the running program.
inline constexpr const char* kGlCheckProgramName = "orvo-pedals-gl-check";

class GlStartup {
 public:
  enum class Status { kRunning, kReady, kGlfwFailed, kWindowFailed, kGlewFailed };
  // Receives the one message of the first step that fails.
  using Report = std::function<void(const std::string& message)>;

  // Starts the helper and returns at once; the outcome arrives through the event loop, and a
  // failure calls report with its message once. A helper that cannot be started or that ends
  // by a signal counts as GLFW failing to start. The caller carries on without GL either way.
  explicit GlStartup(Report report);
  // Ends a helper still running, without a report.
  ~GlStartup();

  GlStartup(const GlStartup&) = delete;
  GlStartup& operator=(const GlStartup&) = delete;

  Status GetStatus() const { return status_; }

 private:
  class Watch;
  void Finish(Status status);

  Report report_;
  Status status_ = Status::kRunning;
  pid_t helper_ = -1;
  int pipe_ = -1;  // the helper's stdout: end of file once it has ended
  wxEventLoopSource* source_ = nullptr;
  std::unique_ptr<Watch> watch_;
};

// The helper's exit status for each outcome (shared with the helper, which links nothing else
// of the program's), and back: any other status, a loader's 127 among them, is GLFW failing.
inline int GlStartupExitCode(GlStartup::Status status) {
  switch (status) {
    case GlStartup::Status::kReady: return 0;
    case GlStartup::Status::kWindowFailed: return 4;
    case GlStartup::Status::kGlewFailed: return 5;
    case GlStartup::Status::kGlfwFailed:
    case GlStartup::Status::kRunning: break;
  }
  return 3;
}

inline GlStartup::Status GlStartupStatusFromExit(int exitCode) {
  for (const GlStartup::Status status :
       {GlStartup::Status::kReady, GlStartup::Status::kWindowFailed,
        GlStartup::Status::kGlewFailed}) {
    if (GlStartupExitCode(status) == exitCode) return status;
  }
  return GlStartup::Status::kGlfwFailed;
}

// The message of a failed outcome; null for kReady and kRunning.
inline const char* GlStartupMessage(GlStartup::Status status) {
  switch (status) {
    case GlStartup::Status::kGlfwFailed: return kGlfwInitFailedMessage;
    case GlStartup::Status::kWindowFailed: return kGlWindowFailedMessage;
    case GlStartup::Status::kGlewFailed: return kGlewInitFailedMessage;
    case GlStartup::Status::kReady:
    case GlStartup::Status::kRunning: break;
  }
  return nullptr;
}

}  // namespace app
