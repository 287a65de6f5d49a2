// The idle cost of following hot-plug in the real-device libmcHID.so: connects, checks how many
// devices it lists, then does nothing for a while and prints the process's CPU time over that
// spell. bench/hid_hotplug_bench.sh runs it over a made-up sysfs of 30 HID devices, with and
// without udev, and counts its system calls meanwhile.
//   hid_hotplug_idle LIBRARY SECONDS
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "hid/mchid_entry_points.h"
#include "platform/message_window.h"

namespace {

struct Api : orvo::hid::McHidEntryPoints {
  void* module = nullptr;
  explicit Api(const char* path) {
    module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
      std::exit(1);
    }
    Fill([this](const char* entryPoint) { return dlsym(module, entryPoint); });
  }
};

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::intptr_t Procedure(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                        std::intptr_t lParam) {
  return platform::DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hid_hotplug_idle LIBRARY SECONDS\n");
    return 2;
  }
  const double seconds = std::atof(argv[2]);
  Api api(argv[1]);
  platform::RegisterClass("orvoHotplugBench", &Procedure);
  const auto window = platform::CreateWindow("orvoHotplugBench", "orvoHotplugBench");
  if (api.Connect(window) != 1) {
    std::fprintf(stderr, "Connect failed\n");
    return 1;
  }
  std::printf("devices %d\n", api.GetItemCount());
  std::printf("idle %d\n", static_cast<int>(getpid()));
  std::fflush(stdout);
  const double cpuStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  const double wallStart = Seconds(CLOCK_MONOTONIC);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = Seconds(CLOCK_MONOTONIC) - wallStart;
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
  std::printf("cpu %.6f wall %.3f devices %d\n", cpu, wall, api.GetItemCount());
  api.Disconnect();
  platform::DestroyWindow(window);
  return 0;
}
