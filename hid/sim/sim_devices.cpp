// Device-side behaviour of the simulated controller and display unit, and the output log.
#include "hid/sim/sim_devices.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvo::hid::sim {
namespace {

// Positions in ControllerConfig (input report byte minus 13).
constexpr std::size_t kDeadZones = 0;      // six bytes, percent
constexpr std::size_t kThrottleCurve = 6;  // twenty points, half percent
// Points 6 to 25; brake starts at 27, so index 26 is written neither by FactoryConfig nor by
// either output report, and keeps the value it was loaded with or 0.
constexpr std::size_t kBrakeCurve = 27;    // eleven points, half percent
constexpr std::size_t kClutchCurve = 38;   // eleven points, half percent
constexpr std::size_t kFlags = 49;
constexpr std::size_t kConfigOffset = 13;  // in the input report

constexpr std::size_t kDeadZoneCount = 6;
constexpr std::size_t kThrottlePoints = 20;
constexpr std::size_t kLowThrottlePoints = 10;  // points 0-9 travel in the settings report
constexpr std::size_t kPedalPoints = 11;

// Throttle curve report: command, twenty points, check byte over the points.
constexpr std::size_t kCurveCheck = 22;
// Pedal settings report: command, dead zones, throttle points 0-9 and 19, brake, clutch, flags,
// store flag, check byte over bytes 2 to 42.
constexpr std::size_t kSettingsDeadZones = 2;
constexpr std::size_t kSettingsThrottle = 8;
constexpr std::size_t kSettingsThrottleTop = 18;
constexpr std::size_t kSettingsBrake = 19;
constexpr std::size_t kSettingsClutch = 30;
constexpr std::size_t kSettingsFlags = 41;
constexpr std::size_t kSettingsStore = 42;
constexpr std::size_t kSettingsCheck = 43;
// Byte 0 is the report id and byte 1 the command, so each check byte is the XOR of bytes 2 up to
// its own position: 2 to 21 for the curve report, 2 to 42 for the settings report.
constexpr std::size_t kPayload = 2;  // the check bytes cover from here

constexpr const char* kStateKey = "config=";

// XOR of each byte in [begin, end), 0 for an empty range; e.g. 0x0F and 0x3C give 0x33.
std::uint8_t Xor(const std::uint8_t* begin, const std::uint8_t* end) {
  std::uint8_t check = 0;
  for (const std::uint8_t* p = begin; p != end; ++p) check ^= *p;
  return check;
}

// Lowercase two-digit bytes separated by spaces: {0x01, 0xAB} gives "01 ab"; digits holds the
// space, two digits and the NUL.
std::string Hex(const std::uint8_t* bytes, std::size_t length) {
  std::string text;
  text.reserve(length * 3);
  char digits[4];
  for (std::size_t i = 0; i < length; ++i) {
    std::snprintf(digits, sizeof digits, i == 0 ? "%02x" : " %02x", bytes[i]);
    text += digits;
  }
  return text;
}

// Local time to the second, then the milliseconds appended where strftime's text ended; e.g. 2 ms
// past the second ends in ".002".
std::string Timestamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  std::snprintf(text + length, sizeof text - length, ".%03lld", static_cast<long long>(millis));
  return text;
}

// The low 16 bits of a monotonic microsecond count, so it wraps every 65,536 µs (about 65.5 ms);
// e.g. 1,000,000 µs gives 0x4240.
std::uint16_t CreationStamp() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long micros = static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  return static_cast<std::uint16_t>(micros & 0xFFFF);
}

}  // namespace

ControllerConfig FactoryConfig() {
  // Value-initialised, so every byte not set below is 0, the first byte of each dead-zone pair and
  // index 26 among them.
  ControllerConfig config{};
  // Sets bytes 1, 3 and 5 to 100, the second byte of each pedal's pair.
  for (std::size_t pedal = 0; pedal < 3; ++pedal) config[kDeadZones + pedal * 2 + 1] = 100;
  // Inputs 0, 10, ..., 90, then 91, ..., 100 percent; outputs equal, in half percent.
  for (std::size_t i = 0; i < kThrottlePoints; ++i) {
    // Point 9 is 90 and point 10 is 91, so i = 19 gives input 100 and output 200.
    const std::size_t input = i < kLowThrottlePoints ? i * 10 : 90 + (i - kLowThrottlePoints + 1);
    config[kThrottleCurve + i] = static_cast<std::uint8_t>(input * 2);
  }
  for (std::size_t i = 0; i < kPedalPoints; ++i) {
    // 0, 20, ..., 200 half percent: a straight line from 0 to 100 percent.
    config[kBrakeCurve + i] = static_cast<std::uint8_t>(i * 20);
    config[kClutchCurve + i] = static_cast<std::uint8_t>(i * 20);
  }
  config[kFlags] = 0x01;
  return config;
}

OutputLog::OutputLog(const std::string& path) {
  // With file_ left null, Log writes only refused reports, and those to stderr; a failed fopen
  // ends the same way after its message.
  if (path.empty()) return;
  file_ = std::fopen(path.c_str(), "a");
  if (file_ == nullptr)
    std::fprintf(stderr, "libmcHID (sim): cannot write log %s: %s\n", path.c_str(),
                 std::strerror(errno));
}

OutputLog::~OutputLog() {
  // A repeat count still pending is written before closing, or the repeats after the last full
  // line would be lost.
  if (file_ == nullptr) return;
  std::lock_guard lock(mutex_);
  WritePendingCount();
  std::fclose(file_);
}

// With countRepeats, identical reports from one device in a row give one line and a later "again
// xN" line rather than a line each.
void OutputLog::Log(std::string_view device, const std::uint8_t* report, std::size_t length,
                    std::string_view outcome, bool refused, bool countRepeats) {
  std::lock_guard lock(mutex_);
  if (file_ == nullptr) {
    if (refused) WriteLine(stderr, device, report, length, outcome);
    return;
  }
  // A counted report is compared only with the last counted one; an uncounted line in between
  // writes the pending count but leaves that report remembered, so counting can start again after
  // it.
  if (countRepeats && device == repeatedDevice_ &&
      std::equal(report, report + length, repeatedReport_.begin(), repeatedReport_.end())) {
    ++repeats_;
    lastRepeat_ = std::chrono::system_clock::now();
    return;
  }
  // The pending count goes out before this line, so the file stays in time order.
  WritePendingCount();
  WriteLine(file_, device, report, length, outcome);
  if (countRepeats) {
    repeatedDevice_ = device;
    repeatedReport_.assign(report, report + length);
  }
}

void OutputLog::WriteLine(std::FILE* target, std::string_view device, const std::uint8_t* report,
                          std::size_t length, std::string_view outcome) {
  std::fprintf(target, "%s %.*s %s -> %.*s\n", Timestamp(std::chrono::system_clock::now()).c_str(),
               static_cast<int>(device.size()), device.data(), Hex(report, length).c_str(),
               static_cast<int>(outcome.size()), outcome.data());
  // Flushed per line, so the log can be followed while the simulation runs.
  std::fflush(target);
}

// Callers hold mutex_. E.g. after three more identical display reports this prints "<time> display
// again x3".
void OutputLog::WritePendingCount() {
  if (repeats_ == 0) return;
  // Dated by the last repeat, so that the run of them reads from its report's line to here.
  std::fprintf(file_, "%s %s again x%llu\n", Timestamp(lastRepeat_).c_str(),
               repeatedDevice_.c_str(), repeats_);
  std::fflush(file_);
  repeats_ = 0;
}

SimController::SimController(const SimSettings& settings, OutputLog& log)
    : settings_(settings), log_(log) {
  // Factory values first, so an empty statePath, a missing file or one without a complete line
  // leaves the factory configuration stored and active.
  stored_ = FactoryConfig();
  LoadStored();
  active_ = stored_;
}

// The backend's Open calls this for each controller attachment, so active settings that were never
// stored are dropped on every plug.
void SimController::PowerOn() {
  std::lock_guard lock(mutex_);
  active_ = stored_;
}

void SimController::BuildInputReport(double secondsSincePlug, std::uint8_t* report) const {
  // Every byte not written below stays 0.
  std::memset(report, 0, kControllerInputLength);
  // Values 0 to 2 stay 0; 3, 4 and 5 are throttle, brake and clutch, low byte first.
  const PedalValues values = ValuesAt(settings_, secondsSincePlug);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Low byte first: 0x1234 as the first value puts 0x34 at byte 7 and 0x12 at byte 8.
    report[7 + i * 2] = static_cast<std::uint8_t>(values[i] & 0xFF);
    report[8 + i * 2] = static_cast<std::uint8_t>(values[i] >> 8);
  }
  {
    // Under mutex_ because ReceiveOutputReport and PowerOn change active_ through other calls.
    std::lock_guard lock(mutex_);
    std::memcpy(report + kConfigOffset, active_.data(), active_.size());
  }
  const std::uint16_t stamp = CreationStamp();
  report[kCreationStampOffset] = static_cast<std::uint8_t>(stamp & 0xFF);
  report[kCreationStampOffset + 1] = static_cast<std::uint8_t>(stamp >> 8);
}

void SimController::ReceiveOutputReport(const std::uint8_t* report, std::size_t length) {
  const auto record = [&](std::string_view outcome, bool refused = false) {
    log_.Record("controller", report, length, outcome, refused);
  };
  // Both commands need at least 44 bytes with report id 0, the throttle curve report too, although
  // its check byte sits at 22.
  if (length <= kSettingsCheck || report[0] != 0) {
    record("ignored: not a controller report", true);
    return;
  }
  const std::uint8_t command = report[1];
  if (command == kThrottleCurveCommand) {
    if (Xor(report + kPayload, report + kCurveCheck) != report[kCurveCheck]) {
      record("ignored: wrong check byte", true);
      return;
    }
    {
      // The twenty points replace the active throttle curve only; nothing is stored.
      std::lock_guard lock(mutex_);
      std::memcpy(active_.data() + kThrottleCurve, report + kPayload, kThrottlePoints);
    }
    record("applied throttle curve");
    return;
  }
  if (command == kPedalSettingsCommand) {
    if (Xor(report + kPayload, report + kSettingsCheck) != report[kSettingsCheck]) {
      record("ignored: wrong check byte", true);
      return;
    }
    // Only the value 1 stores; any other applies the settings until the next PowerOn.
    const bool store = report[kSettingsStore] == 1;
    {
      std::lock_guard lock(mutex_);
      std::memcpy(active_.data() + kDeadZones, report + kSettingsDeadZones, kDeadZoneCount);
      // Points 0 to 9 and point 19 come from the report; points 10 to 18 keep their values.
      std::memcpy(active_.data() + kThrottleCurve, report + kSettingsThrottle, kLowThrottlePoints);
      active_[kThrottleCurve + kThrottlePoints - 1] = report[kSettingsThrottleTop];
      std::memcpy(active_.data() + kBrakeCurve, report + kSettingsBrake, kPedalPoints);
      std::memcpy(active_.data() + kClutchCurve, report + kSettingsClutch, kPedalPoints);
      active_[kFlags] = report[kSettingsFlags];
      if (store) stored_ = active_;
    }
    // SaveStored takes mutex_ itself, so it must run after the lock above is released.
    if (store) SaveStored();
    record(store ? "applied pedal settings, stored" : "applied pedal settings");
    return;
  }
  record("ignored: unknown command", true);
}

void SimController::LoadStored() {
  if (settings_.statePath.empty()) return;
  std::ifstream file(settings_.statePath);
  if (!file) return;  // nothing stored yet
  std::string line;
  while (std::getline(file, line)) {
    // Only lines starting with "config=" are read; the comment line and others are skipped.
    if (line.rfind(kStateKey, 0) != 0) continue;
    std::istringstream hex(line.substr(std::strlen(kStateKey)));
    ControllerConfig config{};
    std::size_t count = 0;
    unsigned value = 0;
    // Reads hex tokens until the configuration is full, a token is not hex, or a value exceeds
    // 0xFF; tokens beyond a full set are ignored.
    while (count < config.size() && hex >> std::hex >> value && value <= 0xFF)
      config[count++] = static_cast<std::uint8_t>(value);
    // The first line with a full set wins; a short line is skipped and the next one tried.
    if (count == config.size()) {
      stored_ = config;
      return;
    }
  }
  // Reached only when the file opened but held no complete line.
  std::fprintf(stderr, "libmcHID (sim): %s holds no configuration; starting from the factory one\n",
               settings_.statePath.c_str());
}

void SimController::SaveStored() {
  if (settings_.statePath.empty()) return;
  ControllerConfig config;
  {
    // Copied under the lock, then written without it, so the file work does not hold up other
    // calls on mutex_.
    std::lock_guard lock(mutex_);
    config = stored_;
  }
  // Written beside and renamed over, so a crash never leaves half a file.
  namespace fs = std::filesystem;
  const fs::path target(settings_.statePath);
  std::error_code error;
  // A failure here is not told by itself: opening the temporary file then fails, and the flush
  // check below reports it.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
  const fs::path temporary = target.string() + ".tmp";
  {
    std::ofstream file(temporary, std::ios::trunc);
    file << "# Configuration stored by the simulated pedal controller (input report bytes 13-62)\n"
         << kStateKey << Hex(config.data(), config.size()) << '\n';
    if (!file.flush()) {
      std::fprintf(stderr, "libmcHID (sim): cannot write %s\n", temporary.c_str());
      return;
    }
  }
  fs::rename(temporary, target, error);
  if (error)
    std::fprintf(stderr, "libmcHID (sim): cannot replace %s: %s\n", target.c_str(),
                 error.message().c_str());
}

void SimDisplay::ReceiveOutputReport(const std::uint8_t* report, std::size_t length) {
  // Needs bytes 0 to 4: report id 0, the command, then the right, left and lamp bytes.
  if (length >= 5 && report[0] == 0 && report[1] == kSegmentDisplayCommand) {
    char outcome[64];
    std::snprintf(outcome, sizeof outcome, "shown: right 0x%02x, left 0x%02x, lamps 0x%02x",
                  report[2], report[3], report[4]);
    // Counted, so a display sent the same bytes again and again gives one line and a repeat count.
    log_.RecordCountingRepeats("display", report, length, outcome, false);
    return;
  }
  // Marked refused, so with no log file it still reaches stderr.
  log_.RecordCountingRepeats("display", report, length, "ignored: unknown command", true);
}

}  // namespace orvo::hid::sim
