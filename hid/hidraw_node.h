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
