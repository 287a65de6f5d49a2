// The library's machinery over a scripted backend: devices it may not open, writers that
// stall, devices that fail while being read.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "hid/library.h"
#include "mchid_support.h"

namespace orvo::hid {
namespace {

using std::chrono::milliseconds;
using test::EventWindow;
using test::HidEvent;

constexpr milliseconds kPatience{3000};
// For a number of polls to run, 10 ms apart on an idle machine.
constexpr milliseconds kPollsPatience{30000};

// What the scripted backend shows; tests change it while the library runs.
struct World {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<DeviceInfo> devices;
  std::set<std::string> denied;   // Open fails with "Permission denied"
  std::set<std::string> broken;   // Open fails for another reason
  std::set<std::string> failing;  // Read fails, as when the node goes
  std::set<std::string> opened;   // every path Open was asked for
  bool writesStalled = false;
  // Each write waits this long for the device, as a stalled endpoint makes the kernel wait,
  // and then fails (writeStallFails) or goes through late.
  milliseconds writeStall{0};
  bool writeStallFails = true;
  int writesBegun = 0;  // Write calls entered, stalled or not
  int written = 0;
  int listings = 0;  // Enumerate calls: one at the start of each poll
};

World* world = nullptr;  // the running test's; not owned

class ScriptedConnection final : public DeviceConnection {
 public:
  explicit ScriptedConnection(std::string path) : path_(std::move(path)) {}
  int Read(std::uint8_t* buffer, std::size_t size, milliseconds timeout) override {
    {
      std::lock_guard lock(world->mutex);
      if (world->failing.count(path_) != 0) return -1;
    }
    std::this_thread::sleep_for(std::min(timeout, milliseconds(5)));
    std::fill(buffer, buffer + std::min<std::size_t>(size, 9), 0x11);
    buffer[0] = 0;
    return 9;
  }
  int Write(const std::uint8_t*, std::size_t length) override {
    std::unique_lock lock(world->mutex);
    ++world->writesBegun;
    world->changed.notify_all();
    if (world->writeStall.count() > 0) {
      // The device's own timeout, not a wait of the test's.
      world->changed.wait_for(lock, world->writeStall, [] { return false; });
      if (world->writeStallFails) return -1;
    }
    world->changed.wait(lock, [] { return !world->writesStalled; });
    ++world->written;
    world->changed.notify_all();
    return static_cast<int>(length);
  }

 private:
  const std::string path_;
};

class ScriptedBackend final : public Backend {
 public:
  std::vector<DeviceInfo> Enumerate() override {
    std::lock_guard lock(world->mutex);
    ++world->listings;
    world->changed.notify_all();
    return world->devices;
  }
  std::unique_ptr<DeviceConnection> Open(const DeviceInfo& device, OpenError& error) override {
    std::lock_guard lock(world->mutex);
    world->opened.insert(device.path);
    if (world->denied.count(device.path) != 0) {
      error.reason = "Permission denied";
      error.accessDenied = true;
      return nullptr;
    }
    if (world->broken.count(device.path) != 0) {
      error.reason = "Input/output error";
      return nullptr;
    }
    return std::make_unique<ScriptedConnection>(device.path);
  }
  milliseconds PollInterval() const override { return milliseconds(10); }
};

std::unique_ptr<Backend> MakeScripted() { return std::make_unique<ScriptedBackend>(); }

DeviceInfo Device(const std::string& path, std::uint16_t product) {
  DeviceInfo info;
  info.path = path;
  info.vendorId = 0x0444;
  info.productId = product;
  info.inputReportLength = 9;
  info.outputReportLength = 9;
  return info;
}

class LibraryCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { world = &state; }
  void TearDown() override {
    {
      std::lock_guard lock(state.mutex);
      state.writesStalled = false;
    }
    state.changed.notify_all();
    library.Disconnect();
    world = nullptr;
  }

  // Waits until the library has run count polls to their end since it connected. Polls run one
  // after another, so the start of the next one marks the end of the one before.
  bool PolledAtLeast(int count) {
    std::unique_lock lock(state.mutex);
    return state.changed.wait_for(lock, kPollsPatience, [&] { return state.listings > count; });
  }

  // Waits until a poll that started after this call has run to its end.
  bool PolledAgain() {
    std::unique_lock lock(state.mutex);
    const int now = state.listings;
    return state.changed.wait_for(lock, kPollsPatience, [&] { return state.listings > now + 1; });
  }

  std::vector<std::uintptr_t> DeviceEvents() {
    std::vector<std::uintptr_t> codes;
    for (const HidEvent& e : window.Events()) {
      if (e.event != MCHID_READ) codes.push_back(e.event);
    }
    return codes;
  }

  // The device's class, which the function Device() of the fake devices hides.
  using AttachedDevice = std::shared_ptr<class Device>;

  // Connects to the display unit and queues it a report, which its writer takes and begins to
  // write. Use with ASSERT_NO_FATAL_FAILURE.
  void ConnectAndBeginAWrite(const std::uint8_t* report, AttachedDevice& device) {
    ASSERT_TRUE(library.Connect(window.Handle()));
    device = library.FindAttached(library.GetHandle(0x0444, 0xB1A5));
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->QueueOutput(report));
    std::unique_lock lock(state.mutex);
    ASSERT_TRUE(state.changed.wait_for(lock, kPatience, [&] { return state.writesBegun > 0; }))
        << "the writer never took the first report";
  }

  World state;
  EventWindow window;
  Library library{&MakeScripted};
};

TEST_F(LibraryCoreTest, DeviceWithoutPermissionIsAbsentAndToldOnce) {
  state.devices = {Device("/dev/hidraw3", 0x22A5)};
  state.denied = {"/dev/hidraw3"};
  testing::internal::CaptureStderr();
  ASSERT_TRUE(library.Connect(window.Handle()));
  const bool polled = PolledAtLeast(20);
  const std::string told = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(polled);
  EXPECT_EQ(library.GetItemCount(), 0);
  EXPECT_EQ(library.GetHandle(0x0444, 0x22A5), 0u);
  EXPECT_EQ(window.EventsBeforeMarker(), 0u);
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
  EXPECT_NE(told.find("/dev/hidraw3"), std::string::npos) << told;
  EXPECT_NE(told.find("Permission denied"), std::string::npos) << told;
  // Told apart from a device that is not plugged in, so the program can say how to mend it.
  EXPECT_TRUE(library.AccessDenied(0x0444, 0x22A5));
  EXPECT_FALSE(library.AccessDenied(0x0444, 0xB1A5));

  // Access granted (the udev rule took effect): the device appears.
  {
    std::lock_guard lock(state.mutex);
    state.denied.clear();
  }
  EXPECT_TRUE(window.WaitFor([](const auto& events, const auto&) { return events.size() >= 2; },
                             kPatience));
  EXPECT_EQ(DeviceEvents(), (std::vector<std::uintptr_t>{MCHID_PLUGGED, MCHID_CHANGED}));
  EXPECT_NE(library.GetHandle(0x0444, 0x22A5), 0u);
  EXPECT_FALSE(library.AccessDenied(0x0444, 0x22A5));
}

// Only a refusal for lack of permission is one: not another failure to open, and not a device
// that has gone since.
TEST_F(LibraryCoreTest, AccessRefusalLastsWhileTheRefusedDeviceIsPlugged) {
  state.devices = {Device("/dev/hidraw3", 0x22A5), Device("/dev/hidraw4", 0xB1A5)};
  state.denied = {"/dev/hidraw4"};
  state.broken = {"/dev/hidraw3"};
  testing::internal::CaptureStderr();
  ASSERT_TRUE(library.Connect(window.Handle()));
  EXPECT_FALSE(library.AccessDenied(0x0444, 0x22A5));
  EXPECT_TRUE(library.AccessDenied(0x0444, 0xB1A5));

  {
    std::lock_guard lock(state.mutex);
    state.devices.clear();
  }
  const bool polled = PolledAgain();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(polled);
  EXPECT_FALSE(library.AccessDenied(0x0444, 0xB1A5));
  {
    std::lock_guard lock(state.mutex);
    state.devices = {Device("/dev/hidraw4", 0xB1A5)};
  }
  ASSERT_TRUE(PolledAgain());
  EXPECT_TRUE(library.AccessDenied(0x0444, 0xB1A5));
  library.Disconnect();
  EXPECT_FALSE(library.AccessDenied(0x0444, 0xB1A5)) << "nothing is known once disconnected";
}

// The user may open many HID devices (keyboards, mice, security keys); only ours are opened,
// and the others are listed from their enumeration data, without a word on stderr.
TEST_F(LibraryCoreTest, OnlyOurDevicesAreOpenedOthersAreListedFromEnumeration) {
  DeviceInfo keyboard = Device("/dev/hidraw5", 0xC31C);
  keyboard.vendorId = 0x046D;
  keyboard.vendorName = "Logitech";
  keyboard.productName = "USB Keyboard";
  keyboard.version = 0x6401;
  DeviceInfo securityKey = Device("/dev/hidraw6", 0x0407);
  securityKey.vendorId = 0x1050;
  // A device of our vendor that is not ours counts as another device.
  const DeviceInfo otherOfOurs = Device("/dev/hidraw7", 0x1234);
  state.devices = {Device("/dev/hidraw0", 0x22A5), keyboard, securityKey, otherOfOurs,
                   Device("/dev/hidraw1", 0xB1A5)};
  state.denied = {"/dev/hidraw6", "/dev/hidraw7"};
  testing::internal::CaptureStderr();
  ASSERT_TRUE(library.Connect(window.Handle()));
  // The devices are known when Connect returns; later polls change nothing.
  const bool polled = PolledAtLeast(5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(polled);
  {
    std::lock_guard lock(state.mutex);
    EXPECT_EQ(state.opened, (std::set<std::string>{"/dev/hidraw0", "/dev/hidraw1"}));
  }
  ASSERT_EQ(library.GetItemCount(), 5);
  window.EventsBeforeMarker();  // every event posted so far has arrived
  EXPECT_EQ(DeviceEvents(),
            (std::vector<std::uintptr_t>{MCHID_PLUGGED, MCHID_PLUGGED, MCHID_PLUGGED, MCHID_PLUGGED,
                                         MCHID_PLUGGED, MCHID_CHANGED}));

  const McHidHandle handle = library.GetItem(1);
  ASSERT_EQ(library.GetHandle(0x046D, 0xC31C), handle);
  auto listed = library.FindAttached(handle);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->Info().vendorName, "Logitech");
  EXPECT_EQ(listed->Info().productName, "USB Keyboard");
  EXPECT_EQ(listed->Info().version, 0x6401);
  EXPECT_EQ(listed->Info().inputReportLength, 0);
  EXPECT_EQ(listed->Info().outputReportLength, 0);
  EXPECT_FALSE(listed->StartReading());
  EXPECT_FALSE(listed->SetNotify(true));
  EXPECT_FALSE(listed->NotifyEnabled());
  const std::uint8_t report[MCHID_BUFFER_SIZE] = {};
  EXPECT_FALSE(listed->QueueOutput(report));
  std::uint8_t buffer[MCHID_BUFFER_SIZE] = {0x5A};
  EXPECT_FALSE(listed->TakeReport(buffer));
  EXPECT_EQ(buffer[0], 0x5A);
  // Ours are opened as before.
  auto pedals = library.FindAttached(library.GetHandle(0x0444, 0x22A5));
  ASSERT_NE(pedals, nullptr);
  EXPECT_TRUE(pedals->StartReading());
  EXPECT_TRUE(pedals->QueueOutput(report));

  // Unplugged, a listed device goes as any other does.
  {
    std::lock_guard lock(state.mutex);
    std::erase_if(state.devices, [](const DeviceInfo& d) { return d.path == "/dev/hidraw5"; });
  }
  ASSERT_TRUE(window.WaitFor([&](const auto&, const auto&) { return library.GetItemCount() == 4; },
                             kPatience));
  EXPECT_EQ(library.FindAttached(handle), nullptr);
  EXPECT_EQ(library.Find(handle)->Info().productId, 0xC31C);
}

TEST_F(LibraryCoreTest, WriteNeverWaitsForAStalledDeviceAndFailsWhenTheQueueIsFull) {
  state.devices = {Device("/dev/hidraw1", 0xB1A5)};
  state.writesStalled = true;
  const std::uint8_t report[MCHID_BUFFER_SIZE] = {0x00, 0x04};
  // The writer takes the first report and stalls inside its write, so from then on the queue
  // alone holds what is written.
  AttachedDevice device;
  ASSERT_NO_FATAL_FAILURE(ConnectAndBeginAWrite(report, device));
  {
    std::lock_guard lock(state.mutex);
    ASSERT_EQ(state.writesBegun, 1);
  }
  // The device stays stalled until the writes are done: a write that waited for it would never
  // return. They run on a thread of their own so that the test can say so instead of hanging.
  auto queuing = std::async(std::launch::async, [&] {
    int count = 0;
    for (int i = 0; i < 100; ++i) count += device->QueueOutput(report) ? 1 : 0;
    return count;
  });
  if (queuing.wait_for(kPatience) != std::future_status::ready) {
    {
      std::lock_guard lock(state.mutex);
      state.writesStalled = false;
    }
    state.changed.notify_all();
    FAIL() << "a write waited for the stalled device";
  }
  const int queued = queuing.get() + 1;
  EXPECT_EQ(queued, static_cast<int>(Device::kOutputQueueSize) + 1)
      << "one in the stalled write, the queue full behind it";

  {
    std::lock_guard lock(state.mutex);
    state.writesStalled = false;
  }
  state.changed.notify_all();
  std::unique_lock lock(state.mutex);
  EXPECT_TRUE(state.changed.wait_for(lock, kPatience, [&] { return state.written == queued; }))
      << "queued reports lost: " << state.written << " of " << queued;
  lock.unlock();
  EXPECT_TRUE(device->QueueOutput(report)) << "room again once the device took them";
}

// A display unit whose endpoint stalls: the kernel fails each write after its timeout. The
// first failure ends the device; the reports queued behind it are not tried one timeout each.
TEST_F(LibraryCoreTest, FailedWriteDropsTheQueueAndTheDeviceWhichIsFoundAgain) {
  state.devices = {Device("/dev/hidraw1", 0xB1A5)};
  state.writeStall = milliseconds(200);
  ASSERT_TRUE(library.Connect(window.Handle()));
  const McHidHandle first = library.GetHandle(0x0444, 0xB1A5);
  auto device = library.FindAttached(first);
  ASSERT_NE(device, nullptr);
  const std::uint8_t report[MCHID_BUFFER_SIZE] = {0x00, 0x04};
  for (std::size_t i = 0; i <= Device::kOutputQueueSize; ++i) device->QueueOutput(report);

  ASSERT_TRUE(window.WaitFor(
      [&](const auto& events, const auto&) {
        return std::any_of(events.begin(), events.end(), [&](const HidEvent& e) {
          return e.event == MCHID_UNPLUGGED && e.handle == first;
        });
      },
      kPatience))
      << "a failed write left the device attached";
  EXPECT_TRUE(device->Failed());
  EXPECT_FALSE(device->QueueOutput(report)) << "a failed device takes no more reports";
  // Still listed, so it comes back as a new attachment that takes reports again.
  ASSERT_TRUE(window.WaitFor(
      [&](const auto&, const auto&) {
        const McHidHandle again = library.GetHandle(0x0444, 0xB1A5);
        return again != 0 && again != first;
      },
      kPatience));
  std::lock_guard lock(state.mutex);
  EXPECT_EQ(state.writesBegun, 1) << "reports behind the failed write were still tried";
}

// The program disconnects on its way out: a stalled or slow device may hold that for the write
// under way, not for one device timeout per queued report.
TEST_F(LibraryCoreTest, DisconnectWaitsForAboutOneWriteOfAStalledDevice) {
  constexpr milliseconds kStall{1000};
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "writes time out" : "writes go through late");
    {
      std::lock_guard lock(state.mutex);
      state.devices = {Device("/dev/hidraw1", 0xB1A5)};
      state.writeStall = kStall;
      state.writeStallFails = fails;
      state.writesBegun = 0;
    }
    const std::uint8_t report[MCHID_BUFFER_SIZE] = {0x00, 0x04};
    AttachedDevice device;
    ASSERT_NO_FATAL_FAILURE(ConnectAndBeginAWrite(report, device));
    int queued = 0;
    while (device->QueueOutput(report)) ++queued;
    ASSERT_EQ(queued, static_cast<int>(Device::kOutputQueueSize));

    const auto start = std::chrono::steady_clock::now();
    library.Disconnect();
    const auto took = std::chrono::steady_clock::now() - start;
    // Sending them all would take 17 stalls.
    EXPECT_LT(took, 4 * kStall);
    std::lock_guard lock(state.mutex);
    EXPECT_LE(state.writesBegun, 2);
  }
}

TEST_F(LibraryCoreTest, DeviceThatFailsIsDroppedAndFoundAgain) {
  state.devices = {Device("/dev/hidraw2", 0x22A5)};
  ASSERT_TRUE(library.Connect(window.Handle()));
  const McHidHandle first = library.GetHandle(0x0444, 0x22A5);
  ASSERT_NE(library.FindAttached(first), nullptr);
  ASSERT_TRUE(library.FindAttached(first)->StartReading());
  {
    std::lock_guard lock(state.mutex);
    state.failing.insert("/dev/hidraw2");
  }
  ASSERT_TRUE(window.WaitFor([](const auto& events, const auto&) { return events.size() >= 4; },
                             kPatience));
  {
    std::lock_guard lock(state.mutex);
    state.failing.clear();
  }
  // Still listed, so it comes back as a new attachment with a new handle.
  ASSERT_TRUE(window.WaitFor(
      [&](const auto&, const auto&) { return library.GetHandle(0x0444, 0x22A5) != 0; }, kPatience));
  EXPECT_NE(library.GetHandle(0x0444, 0x22A5), first);
  const auto events = window.Events();
  EXPECT_EQ(events[2].event, MCHID_UNPLUGGED);
  EXPECT_EQ(events[2].handle, first);
  EXPECT_EQ(library.Find(first)->Info().productId, 0x22A5) << "ids kept after it went";
}

}  // namespace
}  // namespace orvo::hid
