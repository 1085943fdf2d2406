// The sound operations of TEngine: each forwards to the sound manager.
#include "engine/engine.h"

namespace kalio {

// Returns the sound manager's result as it is. PlayMusic and PlaySound answer a uint32_t, the type
// IsSoundPlaying takes.
uint32_t TEngine::PlayMusic(IMusic* music) { return sound_->PlayMusic(music); }

void TEngine::StopMusic(IMusic* music) { sound_->StopMusic(music); }

void TEngine::PauseCurrentMusic(int fadeMs) { sound_->PauseCurrentMusic(fadeMs); }

void TEngine::UnPauseCurrentMusic(int fadeMs) { sound_->UnPauseCurrentMusic(fadeMs); }

uint32_t TEngine::PlaySound(ISound* sound) { return sound_->PlaySound(sound); }

void TEngine::StopSound(ISound* sound) { sound_->StopSound(sound); }

// The flag chooses between the manager's pause and resume calls for the sounds under screenName;
// false resumes them.
void TEngine::SetScreenSoundsPaused(const std::string& screenName, bool paused) {
  if (paused)
    sound_->PauseScreenSounds(screenName);
  else
    sound_->ResumeScreenSounds(screenName);
}

void TEngine::StopAllSounds() { sound_->StopAllSounds(); }

void TEngine::StopScreenSounds(const std::string& screenName) { sound_->StopScreenSounds(screenName); }

bool TEngine::IsSoundPlaying(uint32_t channel) { return sound_->IsSoundPlaying(channel); }

}  // namespace kalio
