// The three MCI sound commands over SDL2_mixer. An open starts the audio device and decodes the
// file on a thread of its own, so that neither the start nor the first paint waits for them; a
// play that comes before that has finished waits for it. Failures stay silent.
#include "platform/mci_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/sdl_subsystems.h"

namespace platform {

std::mutex& SdlSubsystemMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

namespace {

constexpr int kMixerChannelsOut = 2;
constexpr int kMixerChunkFrames = 1024;  // ~23 ms at 44.1 kHz: a short beep starts promptly

struct OpenSound {
  std::string alias;  // lower case: aliases are compared without case
  Mix_Chunk* chunk = nullptr;
  bool loading = true;     // the audio start and the decoding still run
  int pendingVolume = -1;  // a mixer volume set while loading
  int channel = -1;        // where it last played, so that a new play cuts the old one
};

enum class AudioState { kNotTried, kReady, kUnavailable };

struct SoundState {
  std::mutex mutex;  // the sounds; never held while audio starts or a file decodes
  std::condition_variable loaded;
  std::vector<OpenSound> sounds;
  std::vector<std::thread> loaders;
  std::mutex audioMutex;  // the audio start, tried once per process
  std::atomic<AudioState> audio = AudioState::kNotTried;
};

// Never destroyed: tearing the mixer down at exit could race whoever shuts SDL down.
SoundState& TheState() {
  static SoundState* state = new SoundState;
  return *state;
}

// A loader still running at exit is waited for, so that it never runs on into the process's
// own teardown.
void JoinLoaders() {
  SoundState& state = TheState();
  std::vector<std::thread> loaders;
  {
    std::lock_guard lock(state.mutex);
    loaders.swap(state.loaders);
  }
  for (std::thread& loader : loaders) loader.join();
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool Is(const std::string& token, std::string_view keyword) { return Lower(token) == keyword; }

// Splits on blanks; a token in double quotes may hold blanks. nullopt for an unclosed quote.
std::optional<std::vector<std::string>> Tokenize(const std::string& command) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < command.size()) {
    if (std::isspace(static_cast<unsigned char>(command[i]))) {
      ++i;
    } else if (command[i] == '"') {
      const std::size_t close = command.find('"', i + 1);
      if (close == std::string::npos) return std::nullopt;
      tokens.push_back(command.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      std::size_t end = i;
      while (end < command.size() && !std::isspace(static_cast<unsigned char>(command[end]))) ++end;
      tokens.push_back(command.substr(i, end - i));
      i = end;
    }
  }
  return tokens;
}

std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

OpenSound* Find(SoundState& state, const std::string& alias) {
  const std::string key = Lower(alias);
  auto it = std::find_if(state.sounds.begin(), state.sounds.end(),
                         [&](const OpenSound& s) { return s.alias == key; });
  return it == state.sounds.end() ? nullptr : &*it;
}

// alsa-lib writes every error to stderr by default, and without a sound card SDL's probing
// makes several ("Unknown PCM default"). A missing device is no fault of the user's: it is
// reported by the open's result, as anything else here is, and stays off stderr.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Whether SDL may use the driver it picked. The dummy driver plays nothing; the disk driver
// writes the sound to a file, taken only when SDL_DISKAUDIOFILE names that file (without it, SDL
// would write sdlaudio.raw into the working directory, the settings folder).
bool IsUsableDriver(const std::string& name) {
  if (name.empty() || name == "dummy") return false;
  if (name == "disk") {
    const char* file = std::getenv("SDL_DISKAUDIOFILE");
    return file != nullptr && *file != '\0';
  }
  return true;
}

// Tried once per process: without a device every later open fails at once instead of
// probing the drivers again.
bool EnsureAudio(SoundState& state) {
  std::lock_guard lock(state.audioMutex);
  if (state.audio != AudioState::kNotTried) return state.audio == AudioState::kReady;
  state.audio = AudioState::kUnavailable;
  snd_lib_error_set_handler(IgnoreAlsaError);
  std::unique_lock subsystems(SdlSubsystemMutex());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!IsUsableDriver(driver != nullptr ? Lower(driver) : "")) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  subsystems.unlock();
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, kMixerChannelsOut,
                    kMixerChunkFrames) != 0) {
    // The subsystem stays up: shutting it down joins ALSA's device-watch thread, which can
    // take 100 ms.
    return false;
  }
  state.audio = AudioState::kReady;
  return true;
}

// On the loader's thread: the audio start and the decoding, then the sound is ready to play,
// or gone as though its open had failed.
void Load(SoundState& state, const std::string& path, const std::string& alias) {
  Mix_Chunk* chunk = EnsureAudio(state) ? Mix_LoadWAV(path.c_str()) : nullptr;
  std::lock_guard lock(state.mutex);
  const auto it = std::find_if(state.sounds.begin(), state.sounds.end(),
                               [&](const OpenSound& s) { return s.alias == alias; });
  if (it == state.sounds.end()) {
    if (chunk != nullptr) Mix_FreeChunk(chunk);
  } else if (chunk == nullptr) {
    state.sounds.erase(it);
  } else {
    it->chunk = chunk;
    it->loading = false;
    if (it->pendingVolume >= 0) Mix_VolumeChunk(chunk, it->pendingVolume);
  }
  state.loaded.notify_all();
}

// open "<file>" type mpegvideo alias <alias>
int Open(SoundState& state, const std::vector<std::string>& t) {
  if (t.size() != 6 || !Is(t[2], "type") || !Is(t[4], "alias") || t[1].empty())
    return kMciBadSyntax;
  if (!Is(t[3], "mpegvideo")) return kMciUnsupportedType;
  if (Find(state, t[5]) != nullptr) return kMciAliasInUse;
  // Checked before the audio start so that a missing file costs no driver probing.
  if (!std::ifstream(t[1], std::ios::binary)) return kMciFileNotFound;
  if (state.audio == AudioState::kUnavailable) return kMciNoAudioDevice;
  static std::once_flag joinAtExit;
  std::call_once(joinAtExit, [] { std::atexit(JoinLoaders); });
  const std::string alias = Lower(t[5]);
  state.sounds.push_back(OpenSound{alias});
  state.loaders.emplace_back([&state, path = t[1], alias] { Load(state, path, alias); });
  return kMciOk;
}

// setaudio <alias> volume to <0..1000>
int SetAudio(SoundState& state, const std::vector<std::string>& t) {
  if (t.size() != 5 || !Is(t[2], "volume") || !Is(t[3], "to")) return kMciBadSyntax;
  const auto volume = ParseInt(t[4]);
  if (!volume) return kMciBadSyntax;
  OpenSound* sound = Find(state, t[1]);
  if (sound == nullptr) return kMciUnknownAlias;
  if (*volume < 0 || *volume > kMciMaxVolume) return kMciOutOfRange;
  if (sound->loading) {
    sound->pendingVolume = MciVolumeToMixer(*volume);
  } else {
    Mix_VolumeChunk(sound->chunk, MciVolumeToMixer(*volume));
  }
  return kMciOk;
}

// play <alias> from 0
int Play(SoundState& state, std::unique_lock<std::mutex>& lock, const std::vector<std::string>& t) {
  if (t.size() != 4 || !Is(t[2], "from")) return kMciBadSyntax;
  const auto from = ParseInt(t[3]);
  if (!from) return kMciBadSyntax;
  if (Find(state, t[1]) == nullptr) return kMciUnknownAlias;
  if (*from != 0) return kMciOutOfRange;
  // A play before the sound is ready plays as soon as it is: no later than it would have,
  // had the open waited for it.
  state.loaded.wait(lock, [&] {
    const OpenSound* sound = Find(state, t[1]);
    return sound == nullptr || !sound->loading;
  });
  OpenSound* sound = Find(state, t[1]);
  if (sound == nullptr) return kMciUnknownAlias;
  // Playing again from the start restarts the sound rather than layering a second copy.
  const bool stillOurs = sound->channel >= 0 && Mix_Playing(sound->channel) != 0 &&
                         Mix_GetChunk(sound->channel) == sound->chunk;
  const int channel = Mix_PlayChannel(stillOurs ? sound->channel : -1, sound->chunk, 0);
  if (channel < 0) return kMciCannotPlay;
  sound->channel = channel;
  return kMciOk;
}

}  // namespace

int MciVolumeToMixer(int mciVolume) {
  const int clamped = std::clamp(mciVolume, 0, kMciMaxVolume);
  return (clamped * MIX_MAX_VOLUME + kMciMaxVolume / 2) / kMciMaxVolume;
}

int MciSendString(const std::string& command) {
  const auto tokens = Tokenize(command);
  if (!tokens) return kMciBadSyntax;
  if (tokens->empty()) return kMciUnknownCommand;
  SoundState& state = TheState();
  std::unique_lock lock(state.mutex);
  const std::string& verb = tokens->front();
  if (Is(verb, "open")) return Open(state, *tokens);
  if (Is(verb, "setaudio")) return SetAudio(state, *tokens);
  if (Is(verb, "play")) return Play(state, lock, *tokens);
  return kMciUnknownCommand;
}

}  // namespace platform
