// A copy of the program's start as far as the single-instance check: waits until its standard
// input closes, checks, prints "won" or "refused", and then runs on until it is killed, as the
// program does: a winner with its window, a refused copy with its message box. Built under the
// debug program's name; the tests run copies of it under names of their own.
#include <unistd.h>

#include <cstdio>

#include "app/single_instance.h"

using namespace app;

int main() {
  char byte;
  while (read(STDIN_FILENO, &byte, 1) > 0) {
  }
  std::printf("%s\n", AnotherCopyRunning() ? "refused" : "won");
  std::fflush(stdout);
  pause();
  return 0;
}
