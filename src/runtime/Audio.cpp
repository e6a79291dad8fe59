/*
 * Queues sounds by name with the real time they fall due, and starts them from Update. Times count
 * from the last Update, so even an undelayed sound waits for the next one.
 */
#include "runtime/Audio.h"

#include <algorithm>

#include "runtime/World.h"

namespace runtime {

void Audio::Play(const std::string& sound, float delaySeconds) {
  pending_.push_back({sound, now_ + std::max(delaySeconds, 0.0f)});
}

void Audio::SetVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

void Audio::Update(double realTime) {
  now_ = realTime;
  if (pending_.empty()) return;
  std::vector<Pending> due;
  // Stable, so sounds due together start in the order asked for. They leave pending_ before output
  // runs, so output may itself call Play.
  auto split = std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.at > now_; });
  due.assign(split, pending_.end());
  pending_.erase(split, pending_.end());
  for (const Pending& p : due) {
    played_.push_back(p.sound);
    if (output && volume_ > 0) output(p.sound, volume_);
  }
}

void SoundSource::Play() { GetWorld().GetAudio().Play(sound); }

void SoundSource::PlayDelayed(float seconds) { GetWorld().GetAudio().Play(sound, seconds); }

}  // namespace runtime
