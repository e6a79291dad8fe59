#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/Component.h"

namespace runtime {

// Sound playback by name, with a delay and one volume for everything. The window's backend plays
// the sounds; without one, plays are only counted (tests read them).
class Audio {
 public:
  void Play(const std::string& sound, float delaySeconds = 0);
  void SetVolume(float volume);
  float Volume() const { return volume_; }

  // Called by the frame loop with the real time; starts the sounds that are due.
  void Update(double realTime);
  std::function<void(const std::string&, float volume)> output;
  const std::vector<std::string>& Played() const { return played_; }

 private:
  struct Pending {
    std::string sound;
    double at;
  };
  std::vector<Pending> pending_;
  std::vector<std::string> played_;
  double now_ = 0;
  float volume_ = 1;
};

// A sound on an object, as dialogs and buttons have them.
class SoundSource : public Component {
 public:
  std::string sound;
  void Play();
  void PlayDelayed(float seconds);
};

}  // namespace runtime
