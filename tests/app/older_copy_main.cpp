// Stands in for an older version of the program, which takes no lock and carries no mark in its
// executable: the tests copy it under the program's name, and it runs until it is killed.
#include <unistd.h>

int main() {
  pause();
  return 0;
}
