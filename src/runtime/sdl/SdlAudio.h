#pragma once

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

namespace runtime {

// The game's short sounds, made here rather than shipped, mixed on SDL's audio thread.
class SdlAudio {
 public:
  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool Open() const { return device_ != 0; }
  void Play(const std::string& sound, float volume);
  static std::vector<std::string> SoundNames();
  // The samples of a made sound (mono, 44.1 kHz), for tests and tools.
  static std::vector<float> Synthesize(const std::string& sound);

 private:
  static void Mix(void* self, Uint8* stream, int length);
  struct Voice {
    const std::vector<float>* samples;
    size_t position;
    float volume;
  };
  SDL_AudioDeviceID device_ = 0;
  std::map<std::string, std::vector<float>> sounds_;
  std::vector<Voice> voices_;
};

}  // namespace runtime
