// The twenty C entry points of libmcHID.so over the library state; the backend is whichever
// one the library was linked with.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "hid/library.h"
#include "hid/mchid.h"

namespace orvo::hid {
namespace {

// One library state per loaded module, built on first use. Every entry point reaches it through
// here, so the first call from any thread constructs it.
Library& TheLibrary() {
  // Destroyed when the library is unloaded; that disconnects a caller who forgot to.
  static Library library(&CreateBackend);
  return library;
}

// No exception may cross the C boundary: any failure inside gives the failure value.
template <typename Result, typename Body>
Result Guarded(Result failure, Body body) noexcept {
  // The catch takes any thrown type, not only std::exception, so the C caller always gets a plain
  // value.
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

// Copies UTF-8 text cut to fit size bytes with its NUL, never splitting a character.
int CopyText(const std::string& source, char* text, int size) {
  // Returns the number of bytes copied, without the NUL. A null or zero-sized buffer gets 0 and
  // stays untouched.
  if (text == nullptr || size <= 0) return 0;
  std::size_t length = std::min(source.size(), static_cast<std::size_t>(size - 1));
  // When the text is cut, step back over UTF-8 continuation bytes (10xxxxxx). For example, "aé" is
  // 61 C3 A9 and size is 3: length starts at 2, source[2]=A9 is a continuation byte, so length
  // becomes 1 and only "a" is copied.
  if (length < source.size()) {
    while (length > 0 && (static_cast<unsigned char>(source[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(text, source.data(), length);
  text[length] = '\0';
  return static_cast<int>(length);
}

// Answers from a device's record, attached or recently gone; failure for an unknown handle.
template <typename Result, typename Field>
Result FromInfo(McHidHandle handle, Result failure, Field field) noexcept {
  // Uses Find rather than FindAttached, so the ids and strings of a device that went still answer
  // while the library keeps its record.
  return Guarded(failure, [&]() -> Result {
    auto device = TheLibrary().Find(handle);
    return device ? field(device->Info()) : failure;
  });
}

// Finds the device even after it went. StartReading's false is ignored, so a gone device can still
// hand over the reports queued before it went.
int ReadReport(McHidHandle handle, uint8_t* buffer) {
  if (buffer == nullptr) return 0;
  auto device = TheLibrary().Find(handle);
  if (!device) return 0;
  // A caller that reads without notification gets the reports from its first call on.
  device->StartReading();
  // Returns 1 with one report copied, or 0 when none waits; it does not block.
  return device->TakeReport(buffer) ? 1 : 0;
}

int WriteReport(McHidHandle handle, const uint8_t* buffer) {
  if (buffer == nullptr) return 0;
  // Only attached devices take output. A return of 1 means the report was queued for the writer,
  // not that it was sent.
  auto device = TheLibrary().FindAttached(handle);
  return device && device->QueueOutput(buffer) ? 1 : 0;
}

}  // namespace
}  // namespace orvo::hid

using orvo::hid::DeviceInfo;
using orvo::hid::FromInfo;
using orvo::hid::Guarded;
using orvo::hid::TheLibrary;

extern "C" {

int Connect(McHidWindow window) {
  return Guarded(0, [&] { return TheLibrary().Connect(window) ? 1 : 0; });
}

// Returns 1 whether or not anything was connected, and even if the teardown threw.
int Disconnect(void) {
  return Guarded(1, [] {
    TheLibrary().Disconnect();
    return 1;
  });
}

McHidHandle GetItem(int index) {
  return Guarded<McHidHandle>(0, [&] { return TheLibrary().GetItem(index); });
}

int GetItemCount(void) {
  return Guarded(0, [] { return TheLibrary().GetItemCount(); });
}

int Read(McHidHandle handle, uint8_t* buffer) {
  return Guarded(0, [&] { return orvo::hid::ReadReport(handle, buffer); });
}

int Write(McHidHandle handle, const uint8_t* buffer) {
  return Guarded(0, [&] { return orvo::hid::WriteReport(handle, buffer); });
}

// GetHandle gives 0 when no attached device matches, so this reads through the same path as Read
// with that handle.
int ReadEx(int vendorId, int productId, uint8_t* buffer) {
  return Guarded(0, [&] {
    return orvo::hid::ReadReport(TheLibrary().GetHandle(vendorId, productId), buffer);
  });
}

int WriteEx(int vendorId, int productId, const uint8_t* buffer) {
  return Guarded(0, [&] {
    return orvo::hid::WriteReport(TheLibrary().GetHandle(vendorId, productId), buffer);
  });
}

McHidHandle GetHandle(int vendorId, int productId) {
  return Guarded<McHidHandle>(0, [&] { return TheLibrary().GetHandle(vendorId, productId); });
}

int GetVendorID(McHidHandle handle) {
  return FromInfo(handle, 0, [](const DeviceInfo& info) { return int{info.vendorId}; });
}

int GetProductID(McHidHandle handle) {
  return FromInfo(handle, 0, [](const DeviceInfo& info) { return int{info.productId}; });
}

int GetVersion(McHidHandle handle) {
  return FromInfo(handle, 0, [](const DeviceInfo& info) { return int{info.version}; });
}

int GetVendorName(McHidHandle handle, char* text, int size) {
  return FromInfo(handle, 0, [&](const DeviceInfo& info) {
    return orvo::hid::CopyText(info.vendorName, text, size);
  });
}

int GetProductName(McHidHandle handle, char* text, int size) {
  return FromInfo(handle, 0, [&](const DeviceInfo& info) {
    return orvo::hid::CopyText(info.productName, text, size);
  });
}

int GetSerialNumber(McHidHandle handle, char* text, int size) {
  return FromInfo(handle, 0, [&](const DeviceInfo& info) {
    return orvo::hid::CopyText(info.serialNumber, text, size);
  });
}

int GetInputReportLength(McHidHandle handle) {
  return FromInfo(handle, 0, [](const DeviceInfo& info) { return info.inputReportLength; });
}

int GetOutputReportLength(McHidHandle handle) {
  return FromInfo(handle, 0, [](const DeviceInfo& info) { return info.outputReportLength; });
}

// Turning notification on starts the reader first; turning it off leaves the reader running and
// only silences the announcements.
int SetReadNotify(McHidHandle handle, int enabled) {
  return Guarded(0, [&] {
    auto device = TheLibrary().FindAttached(handle);
    if (!device) return 0;
    if (enabled != 0 && !device->StartReading()) return 0;
    return device->SetNotify(enabled != 0) ? 1 : 0;
  });
}

int IsReadNotifyEnabled(McHidHandle handle) {
  return Guarded(0, [&] {
    auto device = TheLibrary().FindAttached(handle);
    return device && device->NotifyEnabled() ? 1 : 0;
  });
}

// Only attached devices count. A device refused for lack of access is absent here, and
// IsAccessDenied tells why.
int IsAvailable(int vendorId, int productId) {
  return Guarded(0, [&] { return TheLibrary().GetHandle(vendorId, productId) != 0 ? 1 : 0; });
}

int IsAccessDenied(int vendorId, int productId) {
  return Guarded(0, [&] { return TheLibrary().AccessDenied(vendorId, productId) ? 1 : 0; });
}

}  // extern "C"
