// What the hidapi backend learns about a hidraw node without opening it, and the text
// conversion of hidapi's strings.
#pragma once

#include <string>

#include "hid/report_descriptor.h"

namespace orvo::hid {

// True for "/dev/hidraw<number>" only: hidapi misbehaves on any other path.
bool IsHidrawPath(const char* path);

// hidapi's wide strings (UTF-32 on Linux) as UTF-8; code points that are not characters
// become U+FFFD. A null text gives "".
std::string WideToUtf8(const wchar_t* text);

// False while udev is still setting the node up: the kernel makes the node, and hidapi lists
// it, before udev has applied the rules (the permissions that a rule gives among them). Until
// then the node may refuse a user whom it lets in a moment later. udev marks a device it has
// finished with by its database entry udevRoot/data/c<major>:<minor> (what libudev's
// udev_device_get_is_initialized reads). True where no udev runs (no udevRoot/control):
// nothing will change the node then. True too for a path that is no device node (it went):
// opening it then tells what is the matter.
bool UdevDoneWithNode(const std::string& devicePath, const std::string& udevRoot = "/run/udev");

// The name of the hid device behind a node, such as 0003:0444:22A5.000A: the kernel gives each
// attachment a new number, so it tells a device plugged again from the one before it at the
// same node. It is the last part of the link sysfsRoot/<node>/device; "" when unreadable.
std::string ReadNodeAttachment(const std::string& devicePath,
                               const std::string& sysfsRoot = "/sys/class/hidraw");

// The report layout from the node's report descriptor, which the kernel publishes under
// sysfsRoot/<node>/device/report_descriptor. Lengths are capped at MCHID_BUFFER_SIZE; an
// unreadable descriptor gives no reports.
ReportLayout ReadNodeLayout(const std::string& devicePath,
                            const std::string& sysfsRoot = "/sys/class/hidraw");

}  // namespace orvo::hid
