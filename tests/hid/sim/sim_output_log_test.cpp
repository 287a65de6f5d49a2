// The simulated devices' log: a line per report, except the display unit's repeats, which are
// counted and told in a line of their own.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "hid/sim/sim_devices.h"
#include "tests/support/temp_folder.h"

namespace orvo::hid::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kSeventyFiveA = {0x00, 0x04, 0x6D, 0x07, 0x04};
const Bytes kZeroZeroC = {0x00, 0x04, 0x3F, 0x3F, 0x01};
const Bytes kCurve = {0x00, 0x17, 0xAA};

struct Received {
  bool display;  // the display unit's reports are the ones counted
  Bytes report;
};

struct LogCase {
  const char* name;
  std::vector<Received> reports;
  std::vector<std::string> lines;  // without the time stamp
};

void PrintTo(const LogCase& logCase, std::ostream* out) { *out << logCase.name; }

// The log's lines without their time stamps, after checking that each has one and that they
// never go back.
std::vector<std::string> LinesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  std::string previousTime;
  for (std::string line; std::getline(file, line);) {
    const std::size_t space = line.find(' ');
    const std::string time = line.substr(0, space);
    std::tm parsed{};
    const char* end = strptime(time.c_str(), "%Y-%m-%dT%H:%M:%S", &parsed);
    EXPECT_TRUE(end != nullptr && end[0] == '.' && std::string(end).size() == 4) << line;
    EXPECT_GE(time, previousTime) << "out of time order: " << line;
    previousTime = time;
    lines.push_back(space == std::string::npos ? "" : line.substr(space + 1));
  }
  return lines;
}

class OutputLogTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(OutputLogTest, WritesEachDifferentReportAndCountsTheDisplaysRepeats) {
  const test_support::TempFolder folder("sim-output-log-test");
  const std::string path = folder.File("devices.log");
  {
    OutputLog log(path);
    for (const Received& received : GetParam().reports) {
      if (received.display) {
        log.RecordCountingRepeats("display", received.report.data(), received.report.size(),
                                  "shown", false);
      } else {
        log.Record("controller", received.report.data(), received.report.size(), "applied", false);
      }
    }
  }  // closing writes the count still pending
  EXPECT_EQ(LinesOf(path), GetParam().lines);
}

const Received kA{true, kSeventyFiveA};
const Received kC{true, kZeroZeroC};
const Received kSent{false, kCurve};

INSTANTIATE_TEST_SUITE_P(
    Sequences, OutputLogTest,
    ::testing::Values(LogCase{"OneReportOneLine", {kA}, {"display 00 04 6d 07 04 -> shown"}},
                      LogCase{"EachChangeGetsALine",
                              {kA, kC, kA},
                              {"display 00 04 6d 07 04 -> shown", "display 00 04 3f 3f 01 -> shown",
                               "display 00 04 6d 07 04 -> shown"}},
                      LogCase{"RepeatsCountedUntilTheNextChangeAndTheClose",
                              {kA, kA, kA, kC, kC},
                              {"display 00 04 6d 07 04 -> shown", "display again x2",
                               "display 00 04 3f 3f 01 -> shown", "display again x1"}},
                      // The count comes ahead of a controller line, so the lines stay in time
                      // order; the display's repeats after it are still repeats of its last report.
                      LogCase{"ControllerLineAfterTheCountBeforeIt",
                              {kA, kA, kSent, kA, kA, kA},
                              {"display 00 04 6d 07 04 -> shown", "display again x1",
                               "controller 00 17 aa -> applied", "display again x3"}},
                      LogCase{
                          "ControllerReportsAreNeverCounted",
                          {kSent, kSent},
                          {"controller 00 17 aa -> applied", "controller 00 17 aa -> applied"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::hid::sim
