// The beep's start-up as the main dialog runs it: the open and the volume at the start, then
// the first hot key's play. What the start waits for is the open and the volume; how soon the
// first beep can sound is the time from the open to the return of a play sent at once (a play
// returns once the mixer has the sound; the device takes it within its next buffer). The first
// benchmark starts audio, so it runs first and once; run the program again for another figure.
// Without an audio device the open fails, however long its probing took: point SDL at one, for
// instance ALSA's null device (an .asoundrc with "pcm.!default { type null }" in HOME), or at
// the disk driver (SDL_AUDIODRIVER=disk with SDL_DISKAUDIOFILE naming its file).
//   ORVO_BEEP_FILE   the sound to open (default res/beep.mp3 from the working directory)
//   ORVO_FIRST_BEEP_AFTER_MS  when the play is sent, in ms after the open (default 0: at once).
//     In the program the first hot key is read only once the start has gone on past the open
//     (the tray icon, the window shown and painted), some tens of ms.
#include "platform/mci_sound.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using platform::MciSendString;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_StartThenFirstBeep(benchmark::State& state) {
  const char* file = std::getenv("ORVO_BEEP_FILE");
  const std::string open = std::string("open \"") + (file != nullptr ? file : "res/beep.mp3") +
                           "\" type mpegvideo alias benchbeep";
  const char* afterText = std::getenv("ORVO_FIRST_BEEP_AFTER_MS");
  const int after = afterText != nullptr ? std::atoi(afterText) : 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const int opened = MciSendString(open);
    const int volume = MciSendString("setaudio benchbeep volume to 1000");
    state.counters["start_ms"] = MsSince(start);
    std::this_thread::sleep_until(start + std::chrono::milliseconds(after));
    const Clock::time_point play = Clock::now();
    const int played = MciSendString("play benchbeep from 0");
    state.counters["play_ms"] = MsSince(play);
    state.counters["first_beep_ms"] = MsSince(start);
    state.SetLabel("open " + std::to_string(opened) + ", setaudio " + std::to_string(volume) +
                   ", play " + std::to_string(played));
  }
}
BENCHMARK(BM_StartThenFirstBeep)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenMissingFile(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        MciSendString("open \"/nonexistent/beep.mp3\" type mpegvideo alias beep"));
  }
}
BENCHMARK(BM_OpenMissingFile)->Unit(benchmark::kMicrosecond);

void BM_PlayUnopenedAlias(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MciSendString("play beep from 0"));
}
BENCHMARK(BM_PlayUnopenedAlias)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
