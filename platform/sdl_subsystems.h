// SDL keeps its subsystems' use counts without a lock of its own; the sound starts audio on a
// thread of its own while the joysticks may start theirs on the UI thread.
#pragma once

#include <mutex>

namespace platform {

// Held around every SDL_InitSubSystem and SDL_QuitSubSystem.
std::mutex& SdlSubsystemMutex();

}  // namespace platform
