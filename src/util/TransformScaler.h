#pragma once

#include <optional>

#include "util/BooleanStateMachine.h"
#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Routine.h"

// Opens and closes its panel by scaling it linearly, following the maximize flag or direct calls.
class TransformScaler : public runtime::Component {
 public:
  float maximizeDuation = 0.33f;
  float minimizeDuation = 0.33f;
  // Watched every frame: a change opens or closes the panel.
  bool maximize = false;

  void Maximize();
  void Minimize();
  // Stops the scaling under way and scales from the current scale to this one.
  void ScaleTo(runtime::Vec3 scale, float duration);

 protected:
  void Update() override;

 private:
  runtime::Routine Scaling(runtime::Vec3 scale, float duration);

  // Made on the first frame, so the panel keeps the scale it was made with until the flag changes.
  std::optional<BooleanStateMachine> _state;
  runtime::RoutineHandle scaling_;
};
