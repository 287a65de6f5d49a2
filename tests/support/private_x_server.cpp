/*
 * Starts Xvfb with -displayfd set to a pipe's write end, reads the display number the server
 * writes there, and stops the server with SIGTERM and waits for it when the object goes.
 */
#include "tests/support/private_x_server.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test_support {

PrivateXServer::PrivateXServer(const std::vector<std::string>& arguments) {
  int ready[2];
  if (pipe(ready) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, ready[0]);
  const std::string fd = std::to_string(ready[1]);
  std::vector<const char*> argv = {"Xvfb", "-displayfd", fd.c_str(),  "-screen",
                                   "0",    "320x240x24", "-nolisten", "tcp"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr,
                                   const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets the read below see end of file if the server exits without
  // writing.
  close(ready[1]);
  if (spawned != 0) pid_ = -1;
  // The server writes its display number once it takes connections.
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  char c = 0;
  // Each byte waits at most 20 seconds; a failed spawn skips reading, so Name() stays empty.
  while (pid_ > 0 && poll(&wait, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(ready[0]);
  if (!number.empty()) name_ = ":" + number;
}

PrivateXServer::~PrivateXServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

}  // namespace test_support
