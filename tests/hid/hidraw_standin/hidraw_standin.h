// A stand-in for the kernel's hidraw nodes, so that the real libmcHID.so and the real hidapi run
// without USB. It takes over the C library calls that hidapi and the library make on
// /dev/hidraw* (open, close, read, write, ioctl, poll, access, fstat, stat), the sysfs files
// they read, hid_enumerate, and libudev's monitor. What it models, after Linux 6.1's hidraw and
// usbhid:
// - each open file has its own ring of 64 slots, so 63 unread reports; a report arriving at a
//   full ring is dropped for that file (the kernel keeps the old ones, not the new one);
// - reports arrive as the device sends them: unnumbered ones without an id byte;
// - a device that goes: poll gives POLLHUP, read gives the reports still waiting and then EIO,
//   write ENODEV, open ENODEV while some file still holds it and ENOENT once the node is gone;
//   its number stays taken until its last file is closed;
// - a stalled endpoint blocks each write for the stall time, then fails with ETIMEDOUT;
// - a new attachment takes the lowest free number and a hid device name such as
//   0003:0444:22A5.000A, whose number grows with each attachment;
// - a node without permission (root's, mode 0600) gives EACCES on open and access.
//
// Two forms: linked into a test binary that exports its symbols, driven through the functions
// below; or preloaded (LD_PRELOAD) into a whole program, driven through the command file that
// hidraw_standin_preload.cpp reads.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvo::hid::standin {

using Bytes = std::vector<std::uint8_t>;

struct DeviceSpec {
  std::uint16_t bus = 0x0003;  // USB
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t version = 0x0100;
  std::string manufacturer;
  std::string product;
  std::string serial;
  Bytes descriptor;
  bool accessible = true;  // false: the node is root's with mode 0600, as without the udev rule
};

// The two devices the program drives, and a device that is not ours.
DeviceSpec PedalController();     // unnumbered, 64 bytes in and out
DeviceSpec DisplayUnit();         // unnumbered, 8 bytes out
DeviceSpec NumberedController();  // input report 1 (64 bytes), output report 2 (8 bytes)
DeviceSpec Keyboard();

// Attaches a device. @returns its node, "/dev/hidrawN".
std::string Plug(const DeviceSpec& device);
// Detaches the device at node.
void Unplug(const std::string& node);
// Runs steps with no enumeration in between: they happen within one poll.
void AtOnce(const std::function<void()>& steps);
// Detaches everything, forgets all history and lets udev run; numbers and names go on growing.
void Reset();

void SetAccessible(const std::string& node, bool accessible);
// Whether udev has finished with the node: applied its rules and written its database entry
// /run/udev/data/c<major>:<minor> (true from the plug on unless set otherwise). Finishing
// tells udev's monitors, as udev does.
void SetUdevDone(const std::string& node, bool done);
// Waits until udev's database entry of the node has been looked for count times in all.
bool WaitForUdevLookups(const std::string& node, std::size_t count,
                        std::chrono::milliseconds timeout);
// Each write then blocks this long and fails with ETIMEDOUT; 0 ends the stall.
void SetStall(const std::string& node, std::chrono::milliseconds stall);
// The device sends report (the id byte first when the device numbers its reports).
void Input(const std::string& node, const Bytes& report);

// The reports the device received, as it received them (usbhid leaves out an id byte of 0).
std::vector<Bytes> Written(const std::string& node);
// Waits until the device at node received count reports. @returns whether it did.
bool WaitForWritten(const std::string& node, std::size_t count, std::chrono::milliseconds timeout);
// Writes that failed on the device at node (stall, gone).
std::size_t FailedWrites(const std::string& node);

// The hid device name behind node, "" when none is attached there.
std::string HidName(const std::string& node);
// Files open on the attachment at node (also after it went, until they are closed).
int OpenFiles(const std::string& node);
// Waits until files open on the attachment now at node (or last there) reaches count.
bool WaitForOpenFiles(const std::string& node, int count, std::chrono::milliseconds timeout);

// Whether udev runs: /run/udev/control exists and libudev's monitor can be made.
void SetUdevRunning(bool running);
// Calls of hid_enumerate so far.
std::size_t Enumerations();
// Waits until hid_enumerate has been called count times in all.
bool WaitForEnumerations(std::size_t count, std::chrono::milliseconds timeout);

// Sends a signal (with a handler that does nothing, as a toolkit's would) to a thread waiting in
// poll on node, until one such wait has ended with EINTR. @returns whether one did in time.
bool InterruptPoll(const std::string& node, std::chrono::milliseconds timeout);

}  // namespace orvo::hid::standin
