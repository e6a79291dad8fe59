/*
 * Makes the game's sounds as arrays of samples and mixes them. The constructor fills sounds_, then
 * opens and starts the device; from then on Play adds voices, and Mix reads them on SDL's audio
 * thread and drops those that are done. The device lock guards voices_, while sounds_ stays
 * unchanged once the device runs, so voices can point into it.
 */
#include "runtime/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/Log.h"

namespace runtime {

namespace {
constexpr int RATE = 44100;
constexpr float PI = 3.14159265f;

// A tone with a quick attack and an exponential fall.
void Tone(std::vector<float>& out, float startSeconds, float frequency, float seconds, float gain, float decay) {
  const size_t start = static_cast<size_t>(startSeconds * RATE);
  const size_t n = static_cast<size_t>(seconds * RATE);
  // Grows with silence and is added to below, so tones may overlap: the last note of "win" starts
  // at 0.36 s and lasts 0.5 s, 0.86 s in all.
  if (out.size() < start + n) out.resize(start + n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / RATE;
    // The rise takes 1/400 second, about 110 samples.
    const float envelope = std::min(1.0f, t * 400.0f) * std::exp(-t * decay);
    out[start + i] += gain * envelope * std::sin(2 * PI * frequency * t);
  }
}

// A soft burst of filtered noise: a card sliding on felt.
void Swish(std::vector<float>& out, float seconds, float gain) {
  const size_t n = static_cast<size_t>(seconds * RATE);
  out.resize(std::max(out.size(), n), 0.0f);
  uint32_t state = 0x9e3779b9u;
  float low = 0;
  for (size_t i = 0; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits give a value from -1 to just below 1. The seed is fixed, so the noise is the
    // same each time.
    const float noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    low += 0.18f * (noise - low);
    const float t = static_cast<float>(i) / static_cast<float>(n);
    out[i] += gain * low * std::sin(PI * t) * (1.0f - t);
  }
}
}  // namespace

std::vector<std::string> SdlAudio::SoundNames() { return {"click", "card", "dialog", "win", "lose", "refuse"}; }

std::vector<float> SdlAudio::Synthesize(const std::string& sound) {
  std::vector<float> s;
  if (sound == "click") {
    Tone(s, 0, 1400, 0.05f, 0.35f, 90);
  } else if (sound == "card") {
    Swish(s, 0.12f, 0.9f);
  } else if (sound == "dialog") {
    Tone(s, 0, 660, 0.25f, 0.25f, 12);
    Tone(s, 0.08f, 990, 0.3f, 0.2f, 10);
  } else if (sound == "win") {
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    for (int i = 0; i < 4; ++i) Tone(s, 0.12f * static_cast<float>(i), notes[i], 0.5f, 0.22f, 5);
  } else if (sound == "refuse") {
    // Two short low knocks: "no".
    Tone(s, 0, 220, 0.09f, 0.3f, 40);
    Tone(s, 0.1f, 185, 0.11f, 0.3f, 35);
  } else if (sound == "lose") {
    const float notes[] = {392.0f, 349.23f, 293.66f};
    for (int i = 0; i < 3; ++i) Tone(s, 0.18f * static_cast<float>(i), notes[i], 0.55f, 0.22f, 5);
  }
  for (float& v : s) v = std::clamp(v, -1.0f, 1.0f);
  return s;
}

SdlAudio::SdlAudio() {
  for (const std::string& name : SoundNames()) sounds_[name] = Synthesize(name);
  SDL_AudioSpec want{};
  want.freq = RATE;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudio::Mix;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Allowing no changes makes SDL convert, so Mix can count on mono floats.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::Info(std::string("No sound: ") + SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  // Closing stops the callback before the members it reads are destroyed.
  if (device_) SDL_CloseAudioDevice(device_);
}

void SdlAudio::Play(const std::string& sound, float volume) {
  if (!device_) return;
  auto it = sounds_.find(sound);
  if (it == sounds_.end()) return;
  SDL_LockAudioDevice(device_);
  // With 16 voices playing, a further sound is dropped, not queued.
  if (voices_.size() < 16) voices_.push_back({&it->second, 0, volume});
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Mix(void* self, Uint8* stream, int length) {
  auto* audio = static_cast<SdlAudio*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  // The length is in bytes: 4096 are 1024 samples. SDL leaves clearing the buffer to the callback.
  const size_t count = static_cast<size_t>(length) / sizeof(float);
  std::fill(out, out + count, 0.0f);
  for (Voice& v : audio->voices_) {
    const size_t n = std::min(count, v.samples->size() - v.position);
    for (size_t i = 0; i < n; ++i) out[i] += (*v.samples)[v.position + i] * v.volume;
    v.position += n;
  }
  std::erase_if(audio->voices_, [](const Voice& v) { return v.position >= v.samples->size(); });
  for (size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace runtime
