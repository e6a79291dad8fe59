#pragma once

#include <array>
#include <functional>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "table/CardController2.h"

namespace runtime {
class GameObject;
class TextLabel;
class World;
}  // namespace runtime

namespace tabledesign {
// The table's world: always TABLE_HEIGHT units tall, as wide as the window's shape makes it, so the
// camera shows exactly the window and every part is placed and scaled to the room it has.
constexpr float TABLE_HEIGHT = 16.5f;
constexpr float EDGE_PX = 10;  // cards and names keep off the window's edge
constexpr float GAP_PX = 12;   // between the parts of the table

// Each part of the table is designed once, in units of a card one unit wide, and scaled to fit:
// the box it needs around its own origin, stacks grown and names included.
struct Design {
  float left, right, bottom, top;
  float Width() const { return right - left; }
  float Height() const { return top - bottom; }
  float MidX() const { return (left + right) / 2; }
};

// An opponent: the name and the face-down hand in a row above the stock and help piles.
constexpr float PILE_STEP = 1.2f;
constexpr float OPPONENT_HELP_STEP_Y = -0.16f, OPPONENT_ROW_Y = 1.324f;
constexpr Design OPPONENT{-2.9f, 2.9f, -0.7f + 3 * OPPONENT_HELP_STEP_Y * CARD_HEIGHT, OPPONENT_ROW_Y + 0.45f};
// The player's own seat: one row on a wide window (piles, then the hand, name and score above
// it); upright, the name and score above the piles and the hand below them.
constexpr float HUMAN_HELP_STEP_Y = 0.2f;
constexpr Design HUMAN_WIDE{-6.5f, 6.3f, -0.77f, 1.68f};
constexpr Design HUMAN_TALL{-2.95f, 2.95f, -2.37f, 2.22f};
// The game stock with its count above it (where the discard piles grow), and the four discard piles.
constexpr float DISCARD_STEP_Y = 0.14f;
// A discard pile's width upright: a finger's 48 dp also on a phone as dense as 360 dp across.
constexpr float MIN_DISCARD_DP = 55;
constexpr Design MIDDLE{-3.5f, 2.6f, -0.75f, 0.7f + 3 * DISCARD_STEP_Y * CARD_HEIGHT};

// A window held upright: taller than wide by a margin, so a square one stays landscape.
bool Upright(const runtime::World& w);
}  // namespace tabledesign

// The objects of the player's seat that sit elsewhere on an upright window.
struct HumanSeatParts {
  runtime::GameObject* stock = nullptr;
  std::array<runtime::GameObject*, 4> help{};
  runtime::GameObject* hand = nullptr;
  runtime::GameObject* name = nullptr;
  runtime::GameObject* counter = nullptr;
  runtime::GameObject* plate = nullptr;  // the lit one; the dark one lies just behind it
  runtime::GameObject* darkPlate = nullptr;

  void Arrange(bool upright);
  void Plate(runtime::Vec2 at, runtime::Vec2 size);
};

// The strip the banner keeps free at the top of the window, in pixels.
struct TopStrip {
  float bottom = 0;
  float width = 0;
};

// Places the table's parts for the window: the controls and the banner in a strip at the top, the
// player's seat at the bottom, the opponents above (around the middle on a wide window), the
// middle piles between, and the line of hints just above the player's seat. It follows every
// change of the window and then calls rearranged, so the cards can be laid out again.
class TableArrangement : public runtime::Component {
 public:
  runtime::GameObject* tableArea = nullptr;
  runtime::GameObject* middle = nullptr;
  runtime::TextLabel* hintLine = nullptr;
  std::array<runtime::GameObject*, 4> seats{};
  HumanSeatParts human;
  runtime::GameObject* menu = nullptr;
  runtime::GameObject* undo = nullptr;
  runtime::GameObject* joker = nullptr;
  runtime::GameObject* hint = nullptr;  // the hint button
  int players = 4;
  bool ads = true;  // the banner takes its strip at the top
  // Where the banner lies for a window size and overlay scale.
  std::function<TopStrip(runtime::Vec2 window, float overlayScale)> banner;
  std::function<void()> rearranged;

  void Arrange(int count);

 protected:
  void Start() override;
  void Update() override;

 private:
  struct Inputs {
    runtime::Vec2 window;
    float overlay, root;
    bool ads;
    int players;
    bool operator==(const Inputs&) const = default;
  };
  Inputs Key() const;
  float PlaceControls(const Inputs& in);
  void Apply();
  void PlaceSeats(int n, const std::array<runtime::Vec3, 3>& at, float scale);
  void PlaceMiddle(runtime::Vec3 at, float scale);

  Inputs key_{};
};
