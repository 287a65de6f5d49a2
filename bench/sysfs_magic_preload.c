/* For hid_hotplug_bench.sh: makes the made-up sysfs mounted over /sys pass libudev's check that
 * /sys is a sysfs, by giving its file system type as sysfs's. Nothing else changes. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <linux/magic.h>
#include <stdio.h>
#include <string.h>
#include <sys/statfs.h>
#include <unistd.h>

static int UnderSys(int fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length < 0) return 0;
  path[length] = '\0';
  return strcmp(path, "/sys") == 0 || strncmp(path, "/sys/", 5) == 0;
}

int fstatfs64(int fd, struct statfs64* status) {
  static int (*real)(int, struct statfs64*);
  if (real == NULL) real = (int (*)(int, struct statfs64*))dlsym(RTLD_NEXT, "fstatfs64");
  const int result = real(fd, status);
  if (result == 0 && UnderSys(fd)) status->f_type = SYSFS_MAGIC;
  return result;
}

int statfs64(const char* path, struct statfs64* status) {
  static int (*real)(const char*, struct statfs64*);
  if (real == NULL) real = (int (*)(const char*, struct statfs64*))dlsym(RTLD_NEXT, "statfs64");
  const int result = real(path, status);
  if (result == 0 && (strcmp(path, "/sys") == 0 || strncmp(path, "/sys/", 5) == 0))
    status->f_type = SYSFS_MAGIC;
  return result;
}
