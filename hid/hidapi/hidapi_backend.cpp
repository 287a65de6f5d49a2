// The backend for real devices: hidapi over the kernel's hidraw nodes.
#include <hidapi/hidapi.h>
#include <libudev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

#include "hid/backend.h"
#include "hid/hidraw_node.h"
#include "hid/mchid.h"

namespace orvo::hid {
namespace {

// hidapi 0.13 has no hot-plug notice. udev's monitor tells when a hidraw node comes or goes;
// where no udev runs (a container), the device list is compared this often instead, and
// plugging and unplugging are seen within it.
constexpr std::chrono::milliseconds kPollInterval{200};

// udev's notices of hidraw nodes that come and go, after udev has handled them.
class HidrawMonitor {
 public:
  HidrawMonitor() {
    // Without udev, libudev makes a monitor that never hears anything.
    if (access("/run/udev/control", F_OK) != 0) return;
    udev_ = udev_new();
    if (udev_ == nullptr) return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
      Close();
      return;
    }
    fd_ = udev_monitor_get_fd(monitor_);
    if (fd_ < 0) Close();
  }
  ~HidrawMonitor() { Close(); }
  HidrawMonitor(const HidrawMonitor&) = delete;
  HidrawMonitor& operator=(const HidrawMonitor&) = delete;

  int Descriptor() const { return fd_; }

  // Empties the queue of notices; its descriptor does not block.
  void Drain() {
    if (monitor_ == nullptr) return;
    for (int taken = 0; taken < 1024; ++taken) {
      udev_device* device = udev_monitor_receive_device(monitor_);
      if (device == nullptr) return;
      udev_device_unref(device);
    }
  }

 private:
  void Close() {
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    if (udev_ != nullptr) udev_unref(udev_);
    monitor_ = nullptr;
    udev_ = nullptr;
    fd_ = -1;
  }

  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  int fd_ = -1;
};

std::string LastError(hid_device* device) {
  const std::string text = WideToUtf8(hid_error(device));
  return text.empty() ? std::strerror(errno) : text;
}

// Two handles on the node, one per direction: hidapi keeps one error string per handle and
// is not safe when a read and a write on the same handle fail at once.
class HidapiConnection final : public DeviceConnection {
 public:
  HidapiConnection(hid_device* reader, hid_device* writer, bool numbered)
      : reader_(reader), writer_(writer), numbered_(numbered) {}
  ~HidapiConnection() override {
    hid_close(reader_);
    hid_close(writer_);
  }
  HidapiConnection(const HidapiConnection&) = delete;
  HidapiConnection& operator=(const HidapiConnection&) = delete;

  int Read(std::uint8_t* buffer, std::size_t size, std::chrono::milliseconds timeout) override {
    if (buffer == nullptr || size < 2) return -1;
    const int milliseconds = static_cast<int>(timeout.count());
    // hidraw leaves out the id byte of unnumbered reports; the callers expect it, as 0.
    std::uint8_t* target = numbered_ ? buffer : buffer + 1;
    // hidapi answers -1 both for a device that went and for a wait that a signal cut short (its
    // poll's EINTR). Only the second sets errno to EINTR; it is a wait with nothing read.
    errno = 0;
    const int length = hid_read_timeout(reader_, target, numbered_ ? size : size - 1, milliseconds);
    if (length < 0 && errno == EINTR) return 0;
    if (length <= 0) return length < 0 ? -1 : 0;
    if (numbered_) return length;
    buffer[0] = 0;
    return length + 1;
  }

  int Write(const std::uint8_t* report, std::size_t length) override {
    // hid_write dereferences whatever it is given.
    if (report == nullptr || length == 0) return -1;
    return hid_write(writer_, report, length) < 0 ? -1 : static_cast<int>(length);
  }

 private:
  hid_device* const reader_;  // owned
  hid_device* const writer_;  // owned
  const bool numbered_;
};

class HidapiBackend final : public Backend {
 public:
  HidapiBackend() {
    if (hid_init() != 0) throw std::runtime_error("hidapi failed to start: " + LastError(nullptr));
  }
  ~HidapiBackend() override { hid_exit(); }
  HidapiBackend(const HidapiBackend&) = delete;
  HidapiBackend& operator=(const HidapiBackend&) = delete;

  std::vector<DeviceInfo> Enumerate() override {
    std::vector<DeviceInfo> devices;
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* entry = list; entry != nullptr; entry = entry->next) {
      if (!IsHidrawPath(entry->path)) continue;
      // One entry per top-level collection: the node is one device.
      const std::string path = entry->path;
      if (std::any_of(devices.begin(), devices.end(),
                      [&](const DeviceInfo& d) { return d.path == path; }))
        continue;
      DeviceInfo& info = devices.emplace_back();
      info.path = path;
      info.attachment = ReadNodeAttachment(path);
      info.vendorId = entry->vendor_id;
      info.productId = entry->product_id;
      info.version = entry->release_number;
      info.vendorName = WideToUtf8(entry->manufacturer_string);
      info.productName = WideToUtf8(entry->product_string);
      info.serialNumber = WideToUtf8(entry->serial_number);
      // Reading the descriptor opens the node; another device's lengths stay unknown.
      if (!IsOurDevice(info.vendorId, info.productId)) continue;
      const ReportLayout& layout = Layout(info);
      info.inputReportLength = layout.inputLength;
      info.outputReportLength = layout.outputLength;
    }
    hid_free_enumeration(list);
    std::erase_if(layouts_, [&](const auto& cached) {
      return std::none_of(devices.begin(), devices.end(), [&](const DeviceInfo& d) {
        return d.path == cached.first.path && d.attachment == cached.first.attachment;
      });
    });
    return devices;
  }

  std::unique_ptr<DeviceConnection> Open(const DeviceInfo& device, OpenError& error) override {
    if (!IsHidrawPath(device.path.c_str())) {
      error.reason = "not a hidraw node";
      return nullptr;
    }
    // A node udev has not finished with is not there yet: its permissions may be about to
    // change. The next poll looks again.
    if (!UdevDoneWithNode(device.path)) return nullptr;
    // Without the udev rule the node is root's; the device then counts as absent.
    if (access(device.path.c_str(), R_OK | W_OK) != 0) {
      const int code = errno;
      // A node that is gone was unplugged between the listing and now.
      if (code == ENOENT) return nullptr;
      error.reason = std::strerror(code);
      error.accessDenied = code == EACCES || code == EPERM;
      return nullptr;
    }
    hid_device* reader = hid_open_path(device.path.c_str());
    hid_device* writer = reader != nullptr ? hid_open_path(device.path.c_str()) : nullptr;
    if (writer == nullptr) {
      error.reason = LastError(nullptr);
      if (reader != nullptr) hid_close(reader);
      return nullptr;
    }
    auto layout = layouts_.find(Key(device));
    return std::make_unique<HidapiConnection>(reader, writer,
                                              layout != layouts_.end() && layout->second.numbered);
  }

  std::chrono::milliseconds PollInterval() const override { return kPollInterval; }
  int ChangeDescriptor() const override { return monitor_.Descriptor(); }
  void TakeChanges() override { monitor_.Drain(); }

 private:
  struct LayoutKey {
    std::string path;
    std::string attachment;
    std::uint16_t vendorId;
    std::uint16_t productId;
    bool operator<(const LayoutKey& other) const {
      return std::tie(path, attachment, vendorId, productId) <
             std::tie(other.path, other.attachment, other.vendorId, other.productId);
    }
  };

  static LayoutKey Key(const DeviceInfo& device) {
    return {device.path, device.attachment, device.vendorId, device.productId};
  }

  // The descriptor is read once per attachment, not on every poll.
  const ReportLayout& Layout(const DeviceInfo& device) {
    auto [it, inserted] = layouts_.try_emplace(Key(device));
    if (inserted) it->second = ReadNodeLayout(device.path);
    return it->second;
  }

  std::map<LayoutKey, ReportLayout> layouts_;
  // Made before the first listing, so no change after it goes unheard.
  HidrawMonitor monitor_;
};

}  // namespace

std::unique_ptr<Backend> CreateBackend() { return std::make_unique<HidapiBackend>(); }

}  // namespace orvo::hid
