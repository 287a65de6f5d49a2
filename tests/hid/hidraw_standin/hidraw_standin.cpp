// The hidraw stand-in's model and the C library, hidapi and libudev calls it takes over. Calls on
// anything that is not a hidraw node, its sysfs files or the fake monitor go to the real
// function. Each open file of a node is a real pipe: the caller holds its read end, which is
// kept readable while the file's ring holds a report, and whose write end is closed when the
// device goes, so the real poll gives POLLIN and POLLHUP as the kernel's would, and a signal
// interrupts it as it would the kernel's.
#include "hidraw_standin.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>
#include <utility>

namespace orvo::hid::standin {
namespace {

// The kernel's ring has 64 slots and keeps one free.
constexpr std::size_t kRingSlots = 64;
constexpr std::size_t kHidMaxBufferSize = 16384;
constexpr unsigned kHidrawMajor = 241;
constexpr int kMaxFd = 65536;

// Looks up the next definition of `name` after this library in the search order, which is the C
// library's or libudev's own. The result is null when no later library defines it.
template <typename F>
F RealFunction(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
// Each use declares a function-local static, so the lookup runs once per enclosing function and
// later calls reuse the pointer.
#define ORVO_REAL(name) static const auto real = RealFunction<decltype(&::name)>(#name)

// The model's own pipes and memory files go through these wrappers, so its reads, writes and
// closes never re-enter the overrides at the end of the document.
int RealClose(int fd) {
  ORVO_REAL(close);
  return real(fd);
}
ssize_t RealRead(int fd, void* buffer, std::size_t count) {
  ORVO_REAL(read);
  return real(fd, buffer, count);
}
ssize_t RealWrite(int fd, const void* buffer, std::size_t count) {
  ORVO_REAL(write);
  return real(fd, buffer, count);
}
int RealPoll(pollfd* fds, nfds_t count, int timeout) {
  ORVO_REAL(poll);
  return real(fds, count, timeout);
}

// One plugging-in of a device at a minor. It outlives its unplugging while files hold it open, and
// while `lastAt` still points at it.
struct Attachment {
  int minor = 0;
  std::string hidName;
  DeviceSpec spec;
  // Cleared by Unplug and never set again, so a later Plug at the same minor always makes a new
  // Attachment.
  bool exist = true;
  int openFiles = 0;
  // While this is above zero, NodeWrite blocks for up to this long and then fails with ETIMEDOUT.
  std::chrono::milliseconds stall{0};
  bool udevDone = true;         // udev has applied its rules and written its database entry
  std::size_t udevLookups = 0;  // looks at that entry
  // Each accepted write, with a leading zero report id already stripped.
  std::vector<Bytes> written;
  // Counts writes that ended on a stall timeout, or on an unplug during a stall.
  std::size_t failedWrites = 0;
  std::size_t interruptedPolls = 0;
  // A multiset, because one thread polling two fds of the same attachment is inserted once per fd
  // and erased once per fd.
  std::multiset<pthread_t> pollers;
};

// The model's side of one open of a node, keyed in `files` by the pipe's read end, which is the fd
// handed to the caller.
struct OpenFile {
  std::shared_ptr<Attachment> attachment;
  int writeEnd = -1;  // -1 once the device went
  bool nonblocking = false;
  bool readable = false;  // a byte waits in the pipe
  std::deque<Bytes> ring;
};

// The pipe holds one byte exactly while `events` is non-empty, so a poll on `readFd` sees POLLIN
// only when an event is queued.
struct FakeMonitor {
  int readFd = -1;
  int writeFd = -1;
  bool receiving = false;
  std::string subsystem;                           // filter; empty for all
  std::deque<std::pair<std::string, int>> events;  // action, minor
};

struct FakeUdevDevice {
  std::string action;
  std::string devnode;
  std::string sysname;
  std::string syspath;
};

// The mutex is recursive because Reset calls Unplug, and AtOnce runs caller steps such as Plug,
// while already holding it.
struct Model {
  std::recursive_mutex mutex;
  std::condition_variable_any changed;
  // A minor stays here after Unplug while any file is still open on it. Plug therefore skips it,
  // and a replug gets a different node.
  std::map<int, std::shared_ptr<Attachment>> numbers;  // minors taken, alive or held open
  // Entries are never removed by Unplug, so Written, FailedWrites and the waits below still answer
  // after the device has gone. Reset clears them.
  std::map<int, std::shared_ptr<Attachment>> lastAt;   // the latest attachment at each minor
  std::map<int, OpenFile> files;                       // by the caller's fd
  std::set<FakeMonitor*> monitors;
  std::set<FakeUdevDevice*> udevDevices;
  unsigned nextHidId = 1;
  bool udevRunning = true;
  std::size_t enumerations = 0;
};

Model& TheModel() {
  static auto* model = new Model;  // never destroyed: calls may come during exit
  return *model;
}

// Lock-free flags let close, read, write, ioctl and poll decide whether an fd is a node's without
// taking the model's mutex.
std::atomic<bool> nodeFd[kMaxFd];

bool IsNodeFd(int fd) { return fd >= 0 && fd < kMaxFd && nodeFd[fd].load(); }

// The number of "<prefix><digits><rest>", or -1.
int NumberAfter(const char* path, std::string_view prefix, std::string_view rest) {
  // For example, prefix "/dev/hidraw" with rest "" gives 17 for "/dev/hidraw17". It gives -1 for
  // "/dev/hidraw1a" (the rest is "a") and for "/dev/hidraw" (no digits).
  if (path == nullptr) return -1;
  std::string_view text = path;
  if (!text.starts_with(prefix)) return -1;
  text.remove_prefix(prefix.size());
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Capping at 6 digits keeps the value within the range of stoi, so it cannot throw.
  if (digits == 0 || digits > 6 || text.substr(digits) != rest) return -1;
  return std::stoi(std::string(text.substr(0, digits)));
}

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }
bool IsUdevControl(const char* path) {
  return path != nullptr && std::strcmp(path, "/run/udev/control") == 0;
}

int NodeMinor(const char* path) { return NumberAfter(path, "/dev/hidraw", ""); }

std::string NodePath(int minor) { return "/dev/hidraw" + std::to_string(minor); }

// The control functions take the node path that Plug returned; any other string aborts the process
// instead of acting on a guessed minor.
int MinorOf(const std::string& node) {
  const int minor = NodeMinor(node.c_str());
  if (minor < 0) {
    std::fprintf(stderr, "hidraw stand-in: %s is not a node\n", node.c_str());
    std::abort();
  }
  return minor;
}

// Returns null both for a released minor and for one still held open after its unplugging.
std::shared_ptr<Attachment> Alive(Model& model, int minor) {
  auto it = model.numbers.find(minor);
  return it != model.numbers.end() && it->second->exist ? it->second : nullptr;
}

// Keeps the pipe's byte in step with the ring. Called with the model locked.
void SyncReadable(int fd, OpenFile& file) {
  // The pipe ends are non-blocking (see OpenPath), so neither call can hang. After Unplug the
  // write end is gone, and the read end already reports POLLHUP without a byte.
  const bool want = !file.ring.empty();
  if (want && !file.readable && file.writeEnd >= 0) {
    const std::uint8_t byte = 1;
    if (RealWrite(file.writeEnd, &byte, 1) == 1) file.readable = true;
  } else if (!want && file.readable) {
    std::uint8_t byte;
    if (RealRead(fd, &byte, 1) == 1) file.readable = false;
  }
}

// Monitors that are not yet receiving, or that filter for another subsystem, miss the event
// entirely; nothing is queued for later.
void MonitorEvent(Model& model, const char* action, int minor) {
  for (FakeMonitor* monitor : model.monitors) {
    if (!monitor->receiving) continue;
    if (!monitor->subsystem.empty() && monitor->subsystem != "hidraw") continue;
    monitor->events.emplace_back(action, minor);
    // Only the first queued event writes the wake-up byte; udev_monitor_receive_device reads it
    // back when the queue empties.
    if (monitor->events.size() == 1) {
      const std::uint8_t byte = 1;
      RealWrite(monitor->writeFd, &byte, 1);
    }
  }
}

void ReleaseNumberIfFree(Model& model, const std::shared_ptr<Attachment>& attachment) {
  // Erases only if the map still points at this very attachment, so a stale one cannot drop a
  // newer owner of the minor.
  if (attachment->exist || attachment->openFiles > 0) return;
  auto it = model.numbers.find(attachment->minor);
  if (it != model.numbers.end() && it->second == attachment) model.numbers.erase(it);
}

std::string HidId(const DeviceSpec& spec) {
  char text[64];
  // For example, bus 3, vendor 0x0444 and product 0x22A5 give "0003:00000444:000022A5".
  std::snprintf(text, sizeof text, "%04X:%08X:%08X", spec.bus, spec.vendorId, spec.productId);
  return text;
}

// Widens byte by byte. The copy comes from wcsdup, so hidapi's enumeration cleanup can free it
// with free().
wchar_t* WideCopy(const std::string& text) {
  std::wstring wide(text.begin(), text.end());  // the stand-in's strings are ASCII
  return wcsdup(wide.c_str());
}

// A call that fails as the kernel's do: -1, with the error in errno.
int Failed(int error) {
  errno = error;
  return -1;
}

// A file with these contents, as sysfs gives it.
int MemoryFile(const std::string& name, const void* data, std::size_t size) {
  // MFD_CLOEXEC keeps the file from leaking into children started by the test process.
  const int fd = memfd_create(name.c_str(), MFD_CLOEXEC);
  if (fd < 0) return -1;
  // Rewinds after writing, so the caller's first read starts at offset 0, as a freshly opened
  // sysfs file would.
  if (RealWrite(fd, data, size) != static_cast<ssize_t>(size) || lseek(fd, 0, SEEK_SET) != 0) {
    RealClose(fd);
    return Failed(EIO);
  }
  return fd;
}

// open() of a path the stand-in answers; -2 when it is not one.
int OpenPath(const char* path, int flags) {
  // Three path shapes are answered: the node itself, and its report_descriptor and uevent files
  // under /sys/class/hidraw. Anything else yields -2, so the caller falls through to the real
  // open.
  const int nodeMinor = NodeMinor(path);
  const int descriptorMinor =
      NumberAfter(path, "/sys/class/hidraw/hidraw", "/device/report_descriptor");
  const int ueventMinor = NumberAfter(path, "/sys/class/hidraw/hidraw", "/device/uevent");
  if (nodeMinor < 0 && descriptorMinor < 0 && ueventMinor < 0) return -2;

  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  if (descriptorMinor >= 0 || ueventMinor >= 0) {
    // At most one of the two sysfs minors is non-negative here, so max picks that one. A device
    // that is only held open reads as gone.
    const auto attachment = Alive(model, std::max(descriptorMinor, ueventMinor));
    if (!attachment) return Failed(ENOENT);
    if (descriptorMinor >= 0)
      return MemoryFile("report_descriptor", attachment->spec.descriptor.data(),
                        attachment->spec.descriptor.size());
    const DeviceSpec& spec = attachment->spec;
    // For the bus 3 example in HidId, this yields "HID_ID=0003:00000444:000022A5". HID_NAME joins
    // manufacturer and product with a space.
    const std::string uevent = "DRIVER=hid-generic\nHID_ID=" + HidId(spec) +
                               "\nHID_NAME=" + spec.manufacturer + " " + spec.product +
                               "\nHID_UNIQ=" + spec.serial + "\nMODALIAS=hid:placeholder\n";
    return MemoryFile("uevent", uevent.data(), uevent.size());
  }

  // Unlike the sysfs files, a minor that is held open after unplugging is found here. It fails
  // below with EACCES or ENODEV, not ENOENT.
  auto it = model.numbers.find(nodeMinor);
  if (it == model.numbers.end()) return Failed(ENOENT);
  const std::shared_ptr<Attachment> attachment = it->second;
  // The VFS checks the node's mode before the driver sees the open.
  if (!attachment->spec.accessible) return Failed(EACCES);
  if (!attachment->exist) return Failed(ENODEV);
  int ends[2];
  // Both ends are always non-blocking so SyncReadable never blocks. The caller's O_NONBLOCK is
  // honoured by NodeRead through `nonblocking` instead.
  if (pipe2(ends, O_NONBLOCK | ((flags & O_CLOEXEC) != 0 ? O_CLOEXEC : 0)) != 0) return -1;
  // nodeFd has only kMaxFd entries, so a read end beyond it could not be marked as a node's and is
  // refused.
  if (ends[0] >= kMaxFd) {
    RealClose(ends[0]);
    RealClose(ends[1]);
    return Failed(EMFILE);
  }
  OpenFile& file = model.files[ends[0]];
  // Resets any leftover entry for a reused fd number before filling it.
  file = OpenFile{};
  file.attachment = attachment;
  file.writeEnd = ends[1];
  file.nonblocking = (flags & O_NONBLOCK) != 0;
  ++attachment->openFiles;
  nodeFd[ends[0]] = true;
  // Wakes WaitForOpenFiles.
  model.changed.notify_all();
  return ends[0];
}

int OpenWithMode(const char* path, int flags, va_list args) {
  mode_t mode = 0;
  // open(2) passes a mode argument only with O_CREAT or O_TMPFILE; reading it otherwise would take
  // an absent vararg.
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) mode = va_arg(args, mode_t);
  const int result = OpenPath(path, flags);
  if (result != -2) return result;
  ORVO_REAL(open);
  return real(path, flags, mode);
}

ssize_t NodeRead(int fd, void* buffer, std::size_t count) {
  Model& model = TheModel();
  std::unique_lock lock(model.mutex);
  // Loops because a wake from the real poll may come from a report, from a hang-up, or from a file
  // closed in between; each pass re-checks under the lock.
  for (;;) {
    auto it = model.files.find(fd);
    if (it == model.files.end()) return Failed(EBADF);
    OpenFile& file = it->second;
    if (!file.ring.empty()) {
      const Bytes report = std::move(file.ring.front());
      file.ring.pop_front();
      SyncReadable(fd, file);
      // A report longer than `count` is cut short and its remainder dropped; the return value is
      // the number of bytes copied.
      const std::size_t length = std::min(count, report.size());
      std::memcpy(buffer, report.data(), length);
      return static_cast<ssize_t>(length);
    }
    // Reports queued before an unplug are still delivered first; only once the ring is empty does
    // a gone device give EIO.
    if (!file.attachment->exist) return Failed(EIO);
    if (file.nonblocking) return Failed(EAGAIN);
    // The lock is dropped while blocking, so Input and Unplug can make the pipe readable or hang
    // it up.
    lock.unlock();
    pollfd wait{fd, POLLIN, 0};
    // An interrupting signal ends the read with -1 and errno EINTR. Other poll results simply loop
    // and re-check.
    if (RealPoll(&wait, 1, -1) < 0 && errno == EINTR) return -1;
    lock.lock();
  }
}

ssize_t NodeWrite(int fd, const void* buffer, std::size_t count) {
  Model& model = TheModel();
  std::unique_lock lock(model.mutex);
  auto it = model.files.find(fd);
  if (it == model.files.end()) return Failed(EBADF);
  const std::shared_ptr<Attachment> attachment = it->second.attachment;
  if (!attachment->exist) return Failed(ENODEV);
  // For example, a 1-byte write fails with EINVAL, a 2-byte write passes, and anything over 16384
  // bytes fails.
  if (count > kHidMaxBufferSize || count < 2) return Failed(EINVAL);
  if (attachment->stall.count() > 0) {
    // usbhid waits for the endpoint without heeding signals, up to its timeout.
    const auto until = std::chrono::steady_clock::now() + attachment->stall;
    // The condition variable ignores signals, unlike the poll in NodeRead. It wakes when SetStall
    // clears the stall or Unplug removes the device.
    model.changed.wait_until(lock, until,
                             [&] { return !attachment->exist || attachment->stall.count() == 0; });
    if (attachment->exist && attachment->stall.count() > 0) {
      ++attachment->failedWrites;
      model.changed.notify_all();
      return Failed(ETIMEDOUT);
    }
    if (!attachment->exist) {
      ++attachment->failedWrites;
      return Failed(ENODEV);
    }
  }
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  // Report id 0 means an unnumbered report, sent without it.
  const std::size_t skip = bytes[0] == 0 ? 1 : 0;
  attachment->written.emplace_back(bytes + skip, bytes + count);
  model.changed.notify_all();
  return static_cast<ssize_t>(count);
}

// Copies the text and its terminating NUL, cut to `size`, and returns the bytes copied. "Orvo
// Pedals" into a 256-byte buffer gives 12.
int CopyString(const std::string& text, void* argument, unsigned size) {
  const std::size_t length = std::min<std::size_t>(text.size() + 1, size);
  std::memcpy(argument, text.c_str(), length);
  return static_cast<int>(length);
}

int NodeIoctl(int fd, unsigned long request, void* argument) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  auto it = model.files.find(fd);
  if (it == model.files.end()) return Failed(EBADF);
  const Attachment& attachment = *it->second.attachment;
  if (!attachment.exist) return Failed(ENODEV);
  const DeviceSpec& spec = attachment.spec;
  // The string ioctls encode the caller's buffer length in the request's size bits; it becomes the
  // copy limit below.
  const unsigned size = _IOC_SIZE(request);
  switch (request) {
    case HIDIOCGRDESCSIZE:
      *static_cast<int*>(argument) = static_cast<int>(spec.descriptor.size());
      return 0;
    case HIDIOCGRDESC: {
      auto* descriptor = static_cast<hidraw_report_descriptor*>(argument);
      // Requests larger than the kernel's descriptor limit are refused. A smaller size than the
      // descriptor copies only that many bytes.
      if (descriptor->size > HID_MAX_DESCRIPTOR_SIZE - 1) return Failed(EINVAL);
      std::memcpy(descriptor->value, spec.descriptor.data(),
                  std::min<std::size_t>(descriptor->size, spec.descriptor.size()));
      return 0;
    }
    case HIDIOCGRAWINFO: {
      auto* info = static_cast<hidraw_devinfo*>(argument);
      info->bustype = spec.bus;
      // The hidraw_devinfo fields are signed 16-bit, so IDs of 0x8000 and above are stored as
      // their two's-complement bit pattern.
      info->vendor = static_cast<__s16>(spec.vendorId);
      info->product = static_cast<__s16>(spec.productId);
      return 0;
    }
    default: break;
  }
  // Masks out the size bits, so HIDIOCGRAWNAME, HIDIOCGRAWPHYS and HIDIOCGRAWUNIQ match at any
  // buffer length.
  const unsigned base = request & ~(_IOC_SIZEMASK << _IOC_SIZESHIFT);
  if (base == (HIDIOCGRAWNAME(0) & ~(_IOC_SIZEMASK << _IOC_SIZESHIFT)))
    return CopyString(spec.manufacturer + " " + spec.product, argument, size);
  if (base == (HIDIOCGRAWPHYS(0) & ~(_IOC_SIZEMASK << _IOC_SIZESHIFT)))
    return CopyString("usb-0000:00:14.0-" + std::to_string(attachment.minor + 1) + "/input0",
                      argument, size);
  if (base == (HIDIOCGRAWUNIQ(0) & ~(_IOC_SIZEMASK << _IOC_SIZESHIFT)))
    return CopyString(spec.serial, argument, size);
  // Feature and input reports: these devices have none, and answer with a stall.
  if (_IOC_TYPE(request) == 'H') return Failed(EPIPE);
  return Failed(ENOTTY);
}

int NodeClose(int fd) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  auto it = model.files.find(fd);
  if (it == model.files.end()) return Failed(EBADF);
  const std::shared_ptr<Attachment> attachment = it->second.attachment;
  // The write end is already -1 when Unplug has closed it; closing it again here would hit an
  // unrelated fd.
  if (it->second.writeEnd >= 0) RealClose(it->second.writeEnd);
  model.files.erase(it);
  // The flag is cleared before the real close, so a concurrent open that is given this fd number
  // is never mistaken for a node's.
  nodeFd[fd] = false;
  RealClose(fd);
  --attachment->openFiles;
  // Closing the last file of an unplugged device frees its minor for Plug; lastAt still keeps the
  // attachment.
  ReleaseNumberIfFree(model, attachment);
  model.changed.notify_all();
  return 0;
}

void FillNodeStat(const Attachment& attachment, struct stat* status) {
  std::memset(status, 0, sizeof *status);
  // The mode bits mirror `accessible`, matching the EACCES that OpenPath and access give when it
  // is false.
  status->st_mode = S_IFCHR | (attachment.spec.accessible ? 0660 : 0600);
  status->st_rdev = makedev(kHidrawMajor, static_cast<unsigned>(attachment.minor));
  status->st_nlink = 1;
}

void IgnoreSignal(int) {}

// Installed once, on first use. Without a handler a real-time signal would terminate the process;
// the empty handler turns delivery into an EINTR return from poll.
int InterruptSignal() {
  static const int number = [] {
    const int chosen = SIGRTMIN + 5;
    struct sigaction action {};
    action.sa_handler = IgnoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: poll is never restarted anyway
    sigaction(chosen, &action, nullptr);
    return chosen;
  }();
  return number;
}

}  // namespace

// ---- control -----------------------------------------------------------------------------

namespace {

// Builds a one-collection descriptor with an optional input part and an optional output part, each
// omitted when its byte count is zero. The counts are stored as a single byte, so they must be 255
// or less.
Bytes VendorDescriptor(std::uint8_t usage, int inputBytes, int outputBytes, bool numbered) {
  // The usage argument lands at index 4, where hid_enumerate reads the usage.
  Bytes d = {0x06, 0x00, 0xFF, 0x09, usage, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08};
  if (inputBytes > 0) {
    if (numbered) d.insert(d.end(), {0x85, 0x01});
    d.insert(d.end(), {0x95, static_cast<std::uint8_t>(inputBytes), 0x09, 0x01, 0x81, 0x02});
  }
  if (outputBytes > 0) {
    if (numbered) d.insert(d.end(), {0x85, 0x02});
    d.insert(d.end(), {0x95, static_cast<std::uint8_t>(outputBytes), 0x09, 0x01, 0x91, 0x02});
  }
  d.push_back(0xC0);
  return d;
}

DeviceSpec OrvoDevice(std::uint16_t productId, const std::string& product,
                      const std::string& serial, Bytes descriptor) {
  DeviceSpec spec;
  spec.vendorId = 0x0444;
  spec.productId = productId;
  spec.manufacturer = "Orvo";
  spec.product = product;
  spec.serial = serial;
  spec.descriptor = std::move(descriptor);
  return spec;
}

}  // namespace

DeviceSpec PedalController() {
  // 64 bytes each way, without report ids.
  return OrvoDevice(0x22A5, "Pedals", "P-0001", VendorDescriptor(0x01, 64, 64, false));
}

DeviceSpec DisplayUnit() {
  // An output-only device: no input part, 8 bytes out.
  return OrvoDevice(0xB1A5, "Display", "D-0001", VendorDescriptor(0x02, 0, 8, false));
}

// Same identity as PedalController, but with report ids, 64 bytes in and 8 out.
DeviceSpec NumberedController() {
  DeviceSpec spec = PedalController();
  spec.descriptor = VendorDescriptor(0x01, 64, 8, true);
  return spec;
}

DeviceSpec Keyboard() {
  DeviceSpec spec;
  spec.vendorId = 0x046D;
  spec.productId = 0xC31C;
  spec.manufacturer = "Logi";
  spec.product = "Keyboard";
  // A boot keyboard: 8 bytes in, 1 byte of lamps out.
  spec.descriptor = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15,
                     0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08,
                     0x81, 0x01, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19,
                     0x00, 0x29, 0x65, 0x81, 0x00, 0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01,
                     0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0xC0};
  return spec;
}

std::string Plug(const DeviceSpec& device) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  int minor = 0;
  while (model.numbers.count(minor) != 0) ++minor;
  auto attachment = std::make_shared<Attachment>();
  attachment->minor = minor;
  attachment->spec = device;
  char name[64];
  std::snprintf(name, sizeof name, "%04X:%04X:%04X.%04X", device.bus, device.vendorId,
                device.productId, model.nextHidId++);
  attachment->hidName = name;
  model.numbers[minor] = attachment;
  model.lastAt[minor] = attachment;
  // The "add" goes out even when udevDone is later set false for this device; SetUdevDone sends a
  // second "add" on completion.
  MonitorEvent(model, "add", minor);
  model.changed.notify_all();
  return NodePath(minor);
}

void Unplug(const std::string& node) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  const auto attachment = Alive(model, MinorOf(node));
  if (!attachment) return;
  attachment->exist = false;
  // Open files remain in `files` with their queued reports. Only their write ends close, so
  // readers drain the ring and then get EIO.
  for (auto& [fd, file] : model.files) {
    if (file.attachment != attachment || file.writeEnd < 0) continue;
    RealClose(file.writeEnd);  // the reader's poll now gives POLLHUP
    file.writeEnd = -1;
  }
  ReleaseNumberIfFree(model, attachment);
  MonitorEvent(model, "remove", attachment->minor);
  model.changed.notify_all();
}

// Runs the steps under the model's lock, so readers and pollers see their combined effect as one
// change. Steps may call the control functions because the mutex is recursive.
void AtOnce(const std::function<void()>& steps) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  steps();
}

void Reset() {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  std::vector<int> minors;
  // Minors are copied first because Unplug may erase entries from `numbers` during the loop.
  for (const auto& [minor, attachment] : model.numbers) minors.push_back(minor);
  // Attachments already unplugged but still held open are skipped by Unplug and keep their minors
  // until closed.
  for (int minor : minors) Unplug(NodePath(minor));
  model.lastAt.clear();
  model.udevRunning = true;
  model.enumerations = 0;
}

void SetAccessible(const std::string& node, bool accessible) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  if (auto attachment = Alive(model, MinorOf(node))) attachment->spec.accessible = accessible;
}

void SetUdevDone(const std::string& node, bool done) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  const auto attachment = Alive(model, MinorOf(node));
  if (!attachment) return;
  // udev tells its listeners of a device once it has finished with it.
  if (done && !attachment->udevDone) MonitorEvent(model, "add", attachment->minor);
  attachment->udevDone = done;
  model.changed.notify_all();
}

void SetStall(const std::string& node, std::chrono::milliseconds stall) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  if (auto attachment = Alive(model, MinorOf(node))) attachment->stall = stall;
  // Wakes writers blocked in NodeWrite, so clearing the stall lets them finish at once.
  model.changed.notify_all();
}

// Each open file of the device gets its own copy.
void Input(const std::string& node, const Bytes& report) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  const auto attachment = Alive(model, MinorOf(node));
  if (!attachment) return;
  for (auto& [fd, file] : model.files) {
    // With 64 slots and one kept free, a file holds at most 63 reports; further ones are dropped
    // for that file alone.
    if (file.attachment != attachment || file.ring.size() >= kRingSlots - 1) continue;
    file.ring.push_back(report);
    SyncReadable(fd, file);
  }
}

namespace {
std::shared_ptr<Attachment> Last(Model& model, const std::string& node) {
  auto it = model.lastAt.find(MinorOf(node));
  return it == model.lastAt.end() ? nullptr : it->second;
}

// What `field` reads of the last attachment at the node, or `otherwise` if none was there.
template <typename Field>
auto ReadLast(const std::string& node, Field field,
              std::invoke_result_t<Field, const Attachment&> otherwise) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  const auto attachment = Last(model, node);
  return attachment ? field(*attachment) : otherwise;
}

// Waits until the last attachment at the node is there and `reached` holds of it.
template <typename Reached>
bool WaitForLast(const std::string& node, std::chrono::milliseconds timeout, Reached reached) {
  Model& model = TheModel();
  std::unique_lock lock(model.mutex);
  return model.changed.wait_for(lock, timeout, [&] {
    const auto attachment = Last(model, node);
    return attachment && reached(*attachment);
  });
}
}  // namespace

std::vector<Bytes> Written(const std::string& node) {
  // Reads through lastAt, so the writes of a device that has gone remain visible until another
  // Plug takes the same minor or Reset runs.
  return ReadLast(node, [](const Attachment& a) { return a.written; }, {});
}

bool WaitForWritten(const std::string& node, std::size_t count, std::chrono::milliseconds timeout) {
  return WaitForLast(node, timeout, [&](const Attachment& a) { return a.written.size() >= count; });
}

std::size_t FailedWrites(const std::string& node) {
  return ReadLast(
      node, [](const Attachment& a) { return a.failedWrites; }, 0);
}

// Unlike the readers above, this answers "" as soon as the device is unplugged.
std::string HidName(const std::string& node) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  const auto attachment = Alive(model, MinorOf(node));
  return attachment ? attachment->hidName : "";
}

int OpenFiles(const std::string& node) {
  return ReadLast(
      node, [](const Attachment& a) { return a.openFiles; }, 0);
}

bool WaitForUdevLookups(const std::string& node, std::size_t count,
                        std::chrono::milliseconds timeout) {
  return WaitForLast(node, timeout, [&](const Attachment& a) { return a.udevLookups >= count; });
}

bool WaitForOpenFiles(const std::string& node, int count, std::chrono::milliseconds timeout) {
  // Exact equality, so this can also wait for the count to fall, for example to 0 after the last
  // close.
  return WaitForLast(node, timeout, [&](const Attachment& a) { return a.openFiles == count; });
}

void SetUdevRunning(bool running) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  model.udevRunning = running;
}

std::size_t Enumerations() {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  return model.enumerations;
}

bool WaitForEnumerations(std::size_t count, std::chrono::milliseconds timeout) {
  Model& model = TheModel();
  std::unique_lock lock(model.mutex);
  return model.changed.wait_for(lock, timeout, [&] { return model.enumerations >= count; });
}

// Signals one thread blocked in poll on the node and reports whether a poll ended with EINTR
// before the deadline. It returns false if no device was ever at the node.
bool InterruptPoll(const std::string& node, std::chrono::milliseconds timeout) {
  const int signal = InterruptSignal();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Model& model = TheModel();
  std::unique_lock lock(model.mutex);
  const auto attachment = Last(model, node);
  if (!attachment) return false;
  const std::size_t before = attachment->interruptedPolls;
  // Waits for a poller to register; poll() inserts its thread before the real poll and notifies.
  while (model.changed.wait_until(lock, deadline, [&] { return !attachment->pollers.empty(); })) {
    const pthread_t poller = *attachment->pollers.begin();
    pthread_kill(poller, signal);
    // The wait may have ended on its own just before the signal came; then try the next one.
    model.changed.wait_until(lock, deadline, [&] {
      return attachment->interruptedPolls > before || attachment->pollers.count(poller) == 0;
    });
    // Success needs a counted EINTR. If the poller left without one, the loop picks the next
    // registered poller until the deadline.
    if (attachment->interruptedPolls > before) return true;
  }
  return false;
}

}  // namespace orvo::hid::standin

// ---- the calls taken over ------------------------------------------------------------------

using namespace orvo::hid::standin;  // NOLINT: the C entry points below are global

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  // Routing is done in OpenWithMode, which reads the optional mode argument.
  const int result = OpenWithMode(path, flags, args);
  va_end(args);
  return result;
}

// The 64-bit names are the same calls on this system.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

// The fortified entry point is used only without O_CREAT, so there is no mode to forward and 0 is
// passed.
int __open_2(const char* path, int flags) {
  const int result = OpenPath(path, flags);
  if (result != -2) return result;
  ORVO_REAL(open);
  return real(path, flags, 0);
}

int __open64_2(const char* path, int flags) { return __open_2(path, flags); }

int openat(int directory, const char* path, int flags, ...) {
  mode_t mode = 0;
  va_list args;
  va_start(args, flags);
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) mode = va_arg(args, mode_t);
  va_end(args);
  // A relative path resolved against another directory cannot be a node or its sysfs files here,
  // so it goes straight to the real call.
  if (IsAbsolute(path) || directory == AT_FDCWD) {
    const int result = OpenPath(path, flags);
    if (result != -2) return result;
  }
  ORVO_REAL(openat);
  return real(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) __attribute__((alias("openat")));

int close(int fd) {
  if (IsNodeFd(fd)) return NodeClose(fd);
  return RealClose(fd);
}

ssize_t read(int fd, void* buffer, size_t count) {
  if (IsNodeFd(fd)) return NodeRead(fd, buffer, count);
  return RealRead(fd, buffer, count);
}

// The buffer-length argument of the fortified call is not checked.
ssize_t __read_chk(int fd, void* buffer, size_t count, size_t) { return read(fd, buffer, count); }

ssize_t write(int fd, const void* buffer, size_t count) {
  if (IsNodeFd(fd)) return NodeWrite(fd, buffer, count);
  return RealWrite(fd, buffer, count);
}

// The third argument is read as a pointer for every request, node or not, and passed through
// unchanged.
int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (IsNodeFd(fd)) return NodeIoctl(fd, request, argument);
  ORVO_REAL(ioctl);
  return real(fd, request, argument);
}

int poll(pollfd* fds, nfds_t count, int timeout) {
  // Poll registration happens before the real poll, so InterruptPoll can find this thread and
  // NodeRead's blocking wait needs no registration of its own.
  std::vector<std::shared_ptr<Attachment>> watched;
  Model& model = TheModel();
  const pthread_t self = pthread_self();
  for (nfds_t i = 0; i < count; ++i) {
    if (!IsNodeFd(fds[i].fd)) continue;
    std::lock_guard lock(model.mutex);
    auto it = model.files.find(fds[i].fd);
    if (it == model.files.end()) continue;
    it->second.attachment->pollers.insert(self);
    watched.push_back(it->second.attachment);
    model.changed.notify_all();
  }
  // Called without the lock held, so Input, Unplug and the other threads keep running while this
  // blocks.
  const int result = RealPoll(fds, count, timeout);
  if (watched.empty()) return result;
  // Saved because the locking and bookkeeping below may change errno before the result is
  // returned.
  const int error = errno;
  {
    std::lock_guard lock(model.mutex);
    for (const auto& attachment : watched) {
      // Erases one entry per watched fd, matching the insertions above.
      attachment->pollers.erase(attachment->pollers.find(self));
      if (result < 0 && error == EINTR) ++attachment->interruptedPolls;
    }
    // A node that went reports an error along with the hang-up.
    for (nfds_t i = 0; result > 0 && i < count; ++i) {
      // Non-node fds with POLLHUP, such as other pipes, are left alone.
      if ((fds[i].revents & POLLHUP) != 0 && IsNodeFd(fds[i].fd)) fds[i].revents |= POLLERR;
    }
    model.changed.notify_all();
  }
  errno = error;
  return result;
}

int access(const char* path, int mode) {
  // udev's database entry of a node, there once udev has finished with it.
  static const std::string kUdevEntry = "/run/udev/data/c" + std::to_string(kHidrawMajor) + ":";
  if (const int entryMinor = NumberAfter(path, kUdevEntry, ""); entryMinor >= 0) {
    Model& model = TheModel();
    std::lock_guard lock(model.mutex);
    const auto attachment = Alive(model, entryMinor);
    if (attachment) {
      // Only a device that is still plugged in counts as looked up.
      ++attachment->udevLookups;
      model.changed.notify_all();
    }
    // The entry exists only while udev runs and has finished with a plugged device; every other
    // case reads as missing.
    if (model.udevRunning && attachment && attachment->udevDone) return 0;
    return Failed(ENOENT);
  }
  const int minor = NodeMinor(path);
  // "/run/udev/control" exists exactly while SetUdevRunning says udev runs.
  if (minor >= 0 || IsUdevControl(path)) {
    Model& model = TheModel();
    std::lock_guard lock(model.mutex);
    if (minor < 0) {
      if (model.udevRunning) return 0;
      return Failed(ENOENT);
    }
    auto it = model.numbers.find(minor);
    if (it == model.numbers.end()) return Failed(ENOENT);
    // An existence check with F_OK succeeds even on an inaccessible node, just as it does for a
    // device that is only held open.
    if (mode != F_OK && !it->second->spec.accessible) return Failed(EACCES);
    return 0;
  }
  ORVO_REAL(access);
  return real(path, mode);
}

// fds that are no longer in `files` fall through to the real fstat.
int fstat(int fd, struct stat* status) {
  if (IsNodeFd(fd)) {
    Model& model = TheModel();
    std::lock_guard lock(model.mutex);
    auto it = model.files.find(fd);
    if (it != model.files.end()) {
      FillNodeStat(*it->second.attachment, status);
      return 0;
    }
  }
  ORVO_REAL(fstat);
  return real(fd, status);
}

int fstat64(int fd, struct stat64* status) {
  // This cast relies on the same layout noted above for the 64-bit names.
  return fstat(fd, reinterpret_cast<struct stat*>(status));
}

int stat(const char* path, struct stat* status) {
  const int minor = NodeMinor(path);
  if (minor >= 0) {
    Model& model = TheModel();
    std::lock_guard lock(model.mutex);
    auto it = model.numbers.find(minor);
    // A device that is only held open still stats as present, as its node does until the last
    // close.
    if (it == model.numbers.end()) return Failed(ENOENT);
    FillNodeStat(*it->second, status);
    return 0;
  }
  ORVO_REAL(stat);
  return real(path, status);
}

int stat64(const char* path, struct stat64* status) {
  return stat(path, reinterpret_cast<struct stat*>(status));
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
  const int minor = NumberAfter(path, "/sys/class/hidraw/hidraw", "/device");
  if (minor >= 0) {
    Model& model = TheModel();
    std::lock_guard lock(model.mutex);
    const auto attachment = Alive(model, minor);
    if (!attachment) return Failed(ENOENT);
    // The hid device is three levels up from the class link, as in sysfs.
    const std::string target = "../../../" + attachment->hidName;
    // Like readlink(2), this adds no NUL and truncates silently to `size`.
    const std::size_t length = std::min(size, target.size());
    std::memcpy(buffer, target.data(), length);
    return static_cast<ssize_t>(length);
  }
  ORVO_REAL(readlink);
  return real(path, buffer, size);
}

ssize_t __readlink_chk(const char* path, char* buffer, size_t size, size_t) {
  return readlink(path, buffer, size);
}

// hidapi's listing, as its hidraw backend builds it from udev for each node.
hid_device_info* hid_enumerate(unsigned short vendorId, unsigned short productId) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  ++model.enumerations;
  // Wakes WaitForEnumerations.
  model.changed.notify_all();
  hid_device_info* first = nullptr;
  hid_device_info** next = &first;
  for (const auto& [minor, attachment] : model.numbers) {
    const DeviceSpec& spec = attachment->spec;
    if (!attachment->exist) continue;
    if ((vendorId != 0 && vendorId != spec.vendorId) ||
        (productId != 0 && productId != spec.productId))
      continue;
    // calloc leaves every field not set below, and the final `next`, zero or null.
    auto* info = static_cast<hid_device_info*>(calloc(1, sizeof(hid_device_info)));
    info->path = strdup(NodePath(minor).c_str());
    info->vendor_id = spec.vendorId;
    info->product_id = spec.productId;
    info->serial_number = WideCopy(spec.serial);
    info->release_number = spec.version;
    info->manufacturer_string = WideCopy(spec.manufacturer);
    info->product_string = WideCopy(spec.product);
    // Reads bytes 1 and 2 as a little-endian usage page and byte 4 as the usage. That is where
    // VendorDescriptor puts them; other descriptors give whatever sits there.
    info->usage_page =
        spec.descriptor.size() > 2 ? spec.descriptor[1] | spec.descriptor[2] << 8 : 0;
    info->usage = spec.descriptor.size() > 4 ? spec.descriptor[4] : 0;
    info->interface_number = 0;
    info->bus_type = HID_API_BUS_USB;
    *next = info;
    next = &info->next;
  }
  return first;
}

// libudev's monitor: a fake one while udev runs, whose descriptor turns readable when a node
// comes or goes. Other libudev objects are the real library's.
udev_monitor* udev_monitor_new_from_netlink(udev*, const char*) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  // With udev off, callers get no monitor and must fall back to other ways of noticing devices.
  if (!model.udevRunning) {
    errno = ENOENT;
    return nullptr;
  }
  auto* monitor = new FakeMonitor;
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
    delete monitor;
    return nullptr;
  }
  monitor->readFd = ends[0];
  monitor->writeFd = ends[1];
  model.monitors.insert(monitor);
  // The handle is really a FakeMonitor. Every function below checks it against `monitors` before
  // using it.
  return reinterpret_cast<udev_monitor*>(monitor);
}

namespace {
// Only compares the pointer value, so a freed or foreign handle is rejected without being read.
FakeMonitor* LiveMonitor(Model& model, udev_monitor* handle) {
  auto* monitor = reinterpret_cast<FakeMonitor*>(handle);
  return model.monitors.count(monitor) != 0 ? monitor : nullptr;
}
}  // namespace

int udev_monitor_filter_add_match_subsystem_devtype(udev_monitor* handle, const char* subsystem,
                                                    const char*) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  FakeMonitor* monitor = LiveMonitor(model, handle);
  if (monitor == nullptr) return -EINVAL;
  // A null subsystem clears the filter, so every event passes.
  monitor->subsystem = subsystem != nullptr ? subsystem : "";
  return 0;
}

int udev_monitor_enable_receiving(udev_monitor* handle) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  FakeMonitor* monitor = LiveMonitor(model, handle);
  if (monitor == nullptr) return -EINVAL;
  monitor->receiving = true;
  return 0;
}

int udev_monitor_get_fd(udev_monitor* handle) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  const FakeMonitor* monitor = LiveMonitor(model, handle);
  // Errors come back as a negative errno, in libudev's style, rather than as -1.
  return monitor != nullptr ? monitor->readFd : -EINVAL;
}

// Returns null with EAGAIN when nothing is queued, like a non-blocking monitor.
udev_device* udev_monitor_receive_device(udev_monitor* handle) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  FakeMonitor* monitor = LiveMonitor(model, handle);
  if (monitor == nullptr || monitor->events.empty()) {
    errno = EAGAIN;
    return nullptr;
  }
  const auto [action, minor] = monitor->events.front();
  monitor->events.pop_front();
  // Draining the wake-up byte only when the queue empties keeps the fd readable while any event is
  // left.
  if (monitor->events.empty()) {
    std::uint8_t byte;
    RealRead(monitor->readFd, &byte, 1);
  }
  // Tracked in udevDevices, so the getters and udev_device_unref can tell this handle from the
  // real library's.
  auto* device = new FakeUdevDevice;
  device->action = action;
  device->devnode = NodePath(minor);
  device->sysname = "hidraw" + std::to_string(minor);
  device->syspath = "/sys/class/hidraw/" + device->sysname;
  model.udevDevices.insert(device);
  return reinterpret_cast<udev_device*>(device);
}

udev_monitor* udev_monitor_unref(udev_monitor* handle) {
  if (handle == nullptr) return nullptr;
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  auto* monitor = reinterpret_cast<FakeMonitor*>(handle);
  // Only monitors made here are freed; any other handle is ignored. The call always returns null.
  if (model.monitors.erase(monitor) != 0) {
    RealClose(monitor->readFd);
    RealClose(monitor->writeFd);
    delete monitor;
  }
  return nullptr;
}

namespace {
FakeUdevDevice* FakeDevice(udev_device* handle) {
  Model& model = TheModel();
  std::lock_guard lock(model.mutex);
  auto* device = reinterpret_cast<FakeUdevDevice*>(handle);
  return model.udevDevices.count(device) != 0 ? device : nullptr;
}
}  // namespace

// Defines a getter that answers from a FakeUdevDevice and passes any other handle to the real
// libudev function, or returns null when that symbol cannot be found.
#define ORVO_UDEV_DEVICE_TEXT(function, field)                                     \
  const char* function(udev_device* handle) {                                      \
    if (FakeUdevDevice* device = FakeDevice(handle)) return device->field.c_str(); \
    static const auto real = RealFunction<decltype(&::function)>(#function);       \
    return real != nullptr ? real(handle) : nullptr;                               \
  }

// The returned strings live in the device and stay valid until its udev_device_unref.
ORVO_UDEV_DEVICE_TEXT(udev_device_get_action, action)
ORVO_UDEV_DEVICE_TEXT(udev_device_get_devnode, devnode)
ORVO_UDEV_DEVICE_TEXT(udev_device_get_sysname, sysname)
ORVO_UDEV_DEVICE_TEXT(udev_device_get_syspath, syspath)

const char* udev_device_get_subsystem(udev_device* handle) {
  // Every device made here is a hidraw one, whatever its action.
  if (FakeDevice(handle) != nullptr) return "hidraw";
  static const auto real =
      RealFunction<decltype(&::udev_device_get_subsystem)>("udev_device_get_subsystem");
  return real != nullptr ? real(handle) : nullptr;
}

udev_device* udev_device_unref(udev_device* handle) {
  // Frees devices made by udev_monitor_receive_device; all others go to the real library's unref.
  if (FakeUdevDevice* device = FakeDevice(handle)) {
    Model& model = TheModel();
    std::lock_guard lock(model.mutex);
    model.udevDevices.erase(device);
    delete device;
    return nullptr;
  }
  static const auto real = RealFunction<decltype(&::udev_device_unref)>("udev_device_unref");
  return real != nullptr ? real(handle) : nullptr;
}

}  // extern "C"
