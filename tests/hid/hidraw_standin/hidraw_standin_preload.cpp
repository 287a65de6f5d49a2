// The hidraw stand-in as a preloaded library: LD_PRELOAD=libhidraw_standin_preload.so with
// ORVO_HIDRAW_STANDIN=<folder> runs a whole program over it. The test makes the FIFO
// <folder>/commands and writes one command a line to it; each command's answer is appended as
// one line to <folder>/answers, so the test waits for the line count. Commands:
//   plug controller|display|numbered|keyboard [denied]  ->  ok <node> <hid device name>
// A plugged controller sends an input report every 10 ms, as the pedals do, until it goes.
//   unplug <node> | allow <node> | deny <node> | stall <node> <milliseconds>
//   udev-pending <node> | udev-done <node>
//   input <node> <hex bytes>  |  udev on|off            ->  ok
//   written <node>                                      ->  ok <count> [<hex of each>...]
//   files <node>                                        ->  ok <files open>
//   failed <node>                                       ->  ok <writes that failed>
//   atonce <command>; <command>; ...  (within one poll) ->  <each answer> | ...
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "hidraw_standin.h"

namespace orvo::hid::standin {
namespace {

std::string Hex(const Bytes& bytes) {
  std::string text;
  char pair[3];
  for (std::uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text.empty() ? "-" : text;
}

Bytes FromHex(const std::string& text) {
  Bytes bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string Run(const std::string& line);

// The pedals' own stream of input reports: pedals at rest, and a configuration of zeros.
void Feed(std::string node, std::string attachment, bool numbered) {
  Bytes report(numbered ? 65 : 64, 0);
  if (numbered) report[0] = 0x01;
  while (HidName(node) == attachment) {
    Input(node, report);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string RunAtOnce(const std::string& commands) {
  std::string answers;
  AtOnce([&] {
    std::size_t start = 0;
    while (start < commands.size()) {
      std::size_t end = commands.find(';', start);
      if (end == std::string::npos) end = commands.size();
      if (!answers.empty()) answers += " | ";
      answers += Run(commands.substr(start, end - start));
      start = end + 1;
    }
  });
  return answers;
}

std::string Run(const std::string& line) {
  if (line.rfind("atonce ", 0) == 0) return RunAtOnce(line.substr(7));
  std::istringstream words(line);
  std::string command, node;
  words >> command;
  if (command == "plug") {
    std::string kind, access;
    words >> kind >> access;
    DeviceSpec spec = kind == "controller" ? PedalController()
                      : kind == "display"  ? DisplayUnit()
                      : kind == "numbered" ? NumberedController()
                                           : Keyboard();
    spec.accessible = access != "denied";
    const std::string plugged = Plug(spec);
    const std::string attachment = HidName(plugged);
    if (kind == "controller" || kind == "numbered")
      std::thread(Feed, plugged, attachment, kind == "numbered").detach();
    return "ok " + plugged + " " + attachment;
  }
  if (command == "udev") {
    std::string state;
    words >> state;
    SetUdevRunning(state == "on");
    return "ok";
  }
  words >> node;
  if (node.rfind("/dev/hidraw", 0) != 0) return "error " + line;
  if (command == "unplug") {
    Unplug(node);
  } else if (command == "allow" || command == "deny") {
    SetAccessible(node, command == "allow");
  } else if (command == "udev-pending" || command == "udev-done") {
    SetUdevDone(node, command == "udev-done");
  } else if (command == "stall") {
    long milliseconds = 0;
    words >> milliseconds;
    SetStall(node, std::chrono::milliseconds(milliseconds));
  } else if (command == "input") {
    std::string hex;
    words >> hex;
    Input(node, FromHex(hex));
  } else if (command == "written") {
    const auto written = Written(node);
    std::string answer = "ok " + std::to_string(written.size());
    for (const Bytes& report : written) answer += " " + Hex(report);
    return answer;
  } else if (command == "files") {
    return "ok " + std::to_string(OpenFiles(node));
  } else if (command == "failed") {
    return "ok " + std::to_string(FailedWrites(node));
  } else {
    return "error " + line;
  }
  return "ok";
}

void Serve(std::string folder) {
  // Read and write: the FIFO then never reaches its end when a writer closes it.
  const int commands = ::open((folder + "/commands").c_str(), O_RDWR | O_CLOEXEC);
  if (commands < 0) {
    std::perror("hidraw stand-in: commands");
    return;
  }
  const std::string answersPath = folder + "/answers";
  std::string pending;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(commands, chunk, sizeof chunk);
    if (got <= 0) return;
    pending.append(chunk, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      const std::string answer = Run(line) + "\n";
      const int answers =
          ::open(answersPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
      if (answers >= 0) {
        (void)!::write(answers, answer.data(), answer.size());
        ::close(answers);
      }
    }
  }
}

__attribute__((constructor)) void Start() {
  const char* folder = std::getenv("ORVO_HIDRAW_STANDIN");
  if (folder == nullptr || *folder == '\0') return;
  std::thread(Serve, std::string(folder)).detach();
}

}  // namespace
}  // namespace orvo::hid::standin
