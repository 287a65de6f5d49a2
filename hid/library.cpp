// Device registry, watcher thread and event posting of the HID access library.
#include "hid/library.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/message_window.h"

namespace orvo::hid {

namespace {
constexpr std::uint16_t kOurVendorId = 0x0444;
constexpr std::uint16_t kPedalsProductId = 0x22A5;
constexpr std::uint16_t kDisplayUnitProductId = 0xB1A5;
}  // namespace

bool IsOurDevice(std::uint16_t vendorId, std::uint16_t productId) {
  return vendorId == kOurVendorId &&
         (productId == kPedalsProductId || productId == kDisplayUnitProductId);
}

Library::Library(BackendFactory factory) : factory_(factory) {}

Library::~Library() { Disconnect(); }

bool Library::Connect(McHidWindow window) {
  std::lock_guard lifecycle(lifecycleMutex_);
  if (connected_) return window == window_.load();
  if (window == 0 || !platform::IsWindow(window)) return false;
  try {
    backend_ = factory_();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "libmcHID: cannot start: %s\n", e.what());
    backend_.reset();
  }
  if (!backend_) return false;
  window_ = window;
  {
    std::lock_guard lock(watchMutex_);
    watchStop_ = false;
    pollNow_ = false;
  }
  // A backend that tells of changes is waited on together with this, which wakes the watcher.
  if (backend_->ChangeDescriptor() >= 0) wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Devices attached already are known when Connect returns.
  try {
    Poll();
    watcher_ = std::thread(&Library::WatcherLoop, this);
  } catch (const std::exception&) {
    CloseAll();
    return false;
  }
  connected_ = true;
  return true;
}

void Library::Disconnect() {
  std::lock_guard lifecycle(lifecycleMutex_);
  if (!connected_) return;
  {
    std::lock_guard lock(watchMutex_);
    watchStop_ = true;
  }
  WakeWatcher();
  if (watcher_.joinable()) watcher_.join();

  CloseAll();
  connected_ = false;
}

void Library::CloseAll() {
  std::vector<std::shared_ptr<Device>> devices;
  {
    std::lock_guard lock(registryMutex_);
    devices.swap(attached_);
  }
  // Stop them all first so their waits overlap, then join each.
  for (const auto& device : devices) device->RequestStop();
  for (const auto& device : devices) device->Shutdown();
  Retire(devices);
  backend_.reset();
  if (wakeFd_ >= 0) close(wakeFd_);
  wakeFd_ = -1;
  refused_.clear();
  {
    std::lock_guard lock(registryMutex_);
    accessDenied_.clear();
  }
  window_ = 0;
}

McHidHandle Library::GetItem(int index) const {
  std::lock_guard lock(registryMutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= attached_.size()) return 0;
  return attached_[static_cast<std::size_t>(index)]->Handle();
}

int Library::GetItemCount() const {
  std::lock_guard lock(registryMutex_);
  return static_cast<int>(attached_.size());
}

McHidHandle Library::GetHandle(int vendorId, int productId) const {
  std::lock_guard lock(registryMutex_);
  for (const auto& device : attached_) {
    if (device->Info().vendorId == vendorId && device->Info().productId == productId)
      return device->Handle();
  }
  return 0;
}

bool Library::AccessDenied(int vendorId, int productId) const {
  std::lock_guard lock(registryMutex_);
  return std::any_of(accessDenied_.begin(), accessDenied_.end(), [&](const auto& denied) {
    return denied.second.vendorId == vendorId && denied.second.productId == productId;
  });
}

void Library::SetAccessDenied(const DeviceInfo& device, bool denied) {
  std::lock_guard lock(registryMutex_);
  if (denied) {
    accessDenied_.insert_or_assign(device.path, device);
  } else {
    accessDenied_.erase(device.path);
  }
}

std::shared_ptr<Device> Library::Find(McHidHandle handle) const {
  std::lock_guard lock(registryMutex_);
  auto it = known_.find(handle);
  return it == known_.end() ? nullptr : it->second;
}

std::shared_ptr<Device> Library::FindAttached(McHidHandle handle) const {
  auto device = Find(handle);
  return device && device->Attached() ? device : nullptr;
}

void Library::WatcherLoop() {
  if (wakeFd_ >= 0) {
    WaitForChanges();
    return;
  }
  const auto interval = backend_->PollInterval();
  std::unique_lock lock(watchMutex_);
  for (;;) {
    watchWake_.wait_for(lock, interval, [this] { return watchStop_ || pollNow_; });
    if (watchStop_) return;
    pollNow_ = false;
    lock.unlock();
    SafePoll();
    lock.lock();
  }
}

void Library::WaitForChanges() {
  const int changes = backend_->ChangeDescriptor();
  for (;;) {
    pollfd waits[2] = {{changes, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    // A device of ours that may not be opened gets no notice when its node's mode changes (a
    // chmod, a rule applied late): it is tried again at the poll's pace while it lasts.
    const int timeout = refused_.empty() ? -1 : static_cast<int>(backend_->PollInterval().count());
    const int ready = poll(waits, 2, timeout);
    const bool waitFailed = ready < 0 && errno != EINTR;
    if (waitFailed) {
      // Not expected with two valid descriptors; look at the list as the poll would.
      std::fprintf(stderr, "libmcHID: waiting for devices failed: %s\n", std::strerror(errno));
      std::unique_lock lock(watchMutex_);
      watchWake_.wait_for(lock, backend_->PollInterval(), [this] { return watchStop_; });
    }
    if ((waits[1].revents & POLLIN) != 0) {
      eventfd_t count;
      eventfd_read(wakeFd_, &count);
    }
    bool pollNow = false;
    {
      std::lock_guard lock(watchMutex_);
      if (watchStop_) return;
      pollNow = std::exchange(pollNow_, false);
    }
    if ((waits[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      backend_->TakeChanges();
      pollNow = true;
    }
    if (pollNow || waitFailed || (ready == 0 && !refused_.empty())) SafePoll();
  }
}

void Library::SafePoll() {
  try {
    Poll();
  } catch (const std::exception& e) {
    // Out of memory or threads: try again on the next round rather than end the watcher.
    std::fprintf(stderr, "libmcHID: device scan failed: %s\n", e.what());
  }
}

void Library::Poll() {
  std::vector<DeviceInfo> found = backend_->Enumerate();
  // A device is kept while the same attachment is listed: a node that went, or that another
  // attachment took meanwhile, drops its connection, whether or not a reader watches it.
  const auto isFound = [&found](const DeviceInfo& known) {
    return std::any_of(found.begin(), found.end(),
                       [&](const DeviceInfo& d) { return d.SameAttachment(known); });
  };

  std::vector<std::shared_ptr<Device>> gone;
  std::vector<DeviceInfo> kept;
  {
    std::lock_guard lock(registryMutex_);
    auto firstGone = std::stable_partition(
        attached_.begin(), attached_.end(),
        [&](const auto& device) { return !device->Failed() && isFound(device->Info()); });
    gone.assign(firstGone, attached_.end());
    attached_.erase(firstGone, attached_.end());
    for (const auto& device : attached_) kept.push_back(device->Info());
  }
  // Each device's threads end before its unplug is told, so no report of it follows event 2.
  for (const auto& device : gone) device->RequestStop();
  for (const auto& device : gone) {
    device->Shutdown();
    PostEvent(MCHID_UNPLUGGED, device->Handle(), 1);
  }
  Retire(gone);

  std::erase_if(refused_, [&](const DeviceInfo& refused) { return !isFound(refused); });
  {
    std::lock_guard lock(registryMutex_);
    std::erase_if(accessDenied_, [&](const auto& denied) { return !isFound(denied.second); });
  }
  const auto isKept = [&kept](const DeviceInfo& info) {
    return std::any_of(kept.begin(), kept.end(),
                       [&](const DeviceInfo& d) { return d.SameAttachment(info); });
  };
  const auto isRefused = [this](const DeviceInfo& info) {
    return std::any_of(refused_.begin(), refused_.end(),
                       [&](const DeviceInfo& d) { return d.SameAttachment(info); });
  };
  bool added = false;
  for (DeviceInfo& info : found) {
    if (isKept(info)) continue;
    std::unique_ptr<DeviceConnection> connection;
    if (IsOurDevice(info.vendorId, info.productId)) {
      OpenError error;
      connection = backend_->Open(info, error);
      // A device we may not open counts as absent; the program asks whether that is for lack
      // of access, which the user can mend.
      SetAccessDenied(info, !connection && error.accessDenied);
      if (!connection) {
        // Said once, not on every poll.
        if (!error.reason.empty() && !isRefused(info)) {
          refused_.push_back(info);
          std::fprintf(stderr, "libmcHID: %04x:%04x at %s ignored: %s\n", info.vendorId,
                       info.productId, info.path.c_str(), error.reason.c_str());
        }
        continue;
      }
    } else {
      // Listed, never opened: it has no reports here.
      info.inputReportLength = 0;
      info.outputReportLength = 0;
    }
    std::erase_if(refused_, [&](const DeviceInfo& d) { return d.SameAttachment(info); });
    kept.push_back(info);
    McHidHandle handle;
    {
      std::lock_guard lock(registryMutex_);
      handle = ++lastHandle_;
      auto device = std::make_shared<Device>(handle, std::move(info), std::move(connection),
                                             static_cast<DeviceEvents*>(this));
      attached_.push_back(device);
      known_.emplace(handle, std::move(device));
    }
    PostEvent(MCHID_PLUGGED, handle, 1);
    added = true;
  }
  if (added || !gone.empty()) PostEvent(MCHID_CHANGED, 0, 1);
}

void Library::Retire(const std::vector<std::shared_ptr<Device>>& gone) {
  std::lock_guard lock(registryMutex_);
  for (const auto& device : gone) detached_.push_back(device->Handle());
  while (detached_.size() > kDetachedKept) {
    known_.erase(detached_.front());
    detached_.pop_front();
  }
}

void Library::PostEvent(std::uint32_t event, McHidHandle handle, std::size_t count) {
  const McHidWindow window = window_.load();
  if (window != 0)
    platform::PostMessages(window, MCHID_EVENT_MESSAGE, event, static_cast<std::intptr_t>(handle),
                           count);
}

void Library::DeviceFailed() {
  {
    std::lock_guard lock(watchMutex_);
    pollNow_ = true;
  }
  WakeWatcher();
}

void Library::WakeWatcher() {
  watchWake_.notify_all();
  if (wakeFd_ >= 0) eventfd_write(wakeFd_, 1);
}

}  // namespace orvo::hid
