#pragma once

#include <functional>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace runtime {

class GameObject;
class SpriteRenderer;

// Hue, saturation and value, each 0 to 1 (hue 1 is the same red as hue 0).
struct Hsv {
  float h = 0, s = 0, v = 0;
  bool operator==(const Hsv&) const = default;
};

// Red, green and blue are clamped to 0..1; alpha is passed through.
Color HsvToRgb(Hsv hsv, float alpha = 1);
// What a colour does not settle (the hue of a grey, hue and saturation of black) comes from keep,
// so that a player dragging to grey or black does not lose the hue picked before.
Hsv RgbToHsv(Color rgb, Hsv keep = {});

// A colour picker on its object's rectangle: a saturation (across) by value (up) area for the
// current hue, a hue strip below it, a swatch of the colour beside them, and a marker on the area
// and on the strip, as child objects it makes. Touching or dragging on the area or the strip
// changes red, green and blue; alpha stays as SetColor left it.
class ColorPicker : public Component {
 public:
  // Gradients are drawn as grids of plain cells: opaque boxes are cheap on a software renderer.
  static constexpr int AREA_COLUMNS = 16;
  static constexpr int AREA_ROWS = 12;
  static constexpr int HUE_CELLS = 36;

  // The hue strip's share of the height; a screen for fingers gives it more.
  float hueShare = 0.14f;

  // Reported for changes made by touch or by keys, not for SetColor.
  std::vector<std::function<void(Color)>> onColorChanged;

  Color GetColor() const { return color_; }
  void SetColor(Color color);
  Hsv GetHsv() const { return hsv_; }

  // The parts a keyboard focus stops at (none before the picker has woken): the saturation by
  // value area and the hue strip.
  GameObject* AreaPart() const { return areaObject_; }
  GameObject* HuePart() const { return hueObject_; }
  // Keys on a focused part, one cell of the drawn grid a step: the hue goes round the strip; the
  // area's saturation (across) and value (up) stop at its edges.
  void StepHue(int steps);
  void StepArea(int across, int up);

  bool HandlesTouches() const override { return true; }
  void OnTouchDown(const Touch& touch) override;
  void OnTouchMove(const Touch& touch) override { Track(touch); }
  void OnTouchUp(const Touch&) override { grabbed_ = Part::None; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  enum class Part { None, Area, Hue };
  struct Marker {
    GameObject* object = nullptr;
    GameObject* ring = nullptr;
    SpriteRenderer* fill = nullptr;  // the middle of the ring, in the colour it marks
  };

  Marker MakeMarker(const char* name);
  void Layout();
  void Track(const Touch& touch);
  // Applies a colour picked by touch and reports it when red, green or blue changed.
  void Pick(Hsv hsv);
  void ShowColor();
  void PaintArea();
  void PlaceMarkers();
  void Paint(SpriteRenderer& sprite, Color color);

  Color color_{1, 1, 1, 1};
  Hsv hsv_{0, 0, 1};
  Part grabbed_ = Part::None;
  bool built_ = false;
  float paintedHue_ = -1;  // the hue the area's cells show
  // The parts' rectangles in the picker's local units, lower left corner and size.
  Rect area_, hue_, swatch_;
  float gap_ = 0;
  float laidOutWidth_ = -1, laidOutHeight_ = -1;
  Vec2 laidOutPivot_;
  GameObject* areaObject_ = nullptr;
  GameObject* hueObject_ = nullptr;
  SpriteRenderer* swatchSprite_ = nullptr;
  std::vector<SpriteRenderer*> areaCells_;  // row by row from the bottom
  std::vector<SpriteRenderer*> hueCells_;
  Marker areaMarker_, hueMarker_;
};

}  // namespace runtime
