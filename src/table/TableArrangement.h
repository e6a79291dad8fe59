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

// An opponent in a row: the name and the face-down hand on a plate above the stock and help piles.
constexpr float PILE_STEP = 1.2f;
constexpr float OPPONENT_HELP_STEP_Y = -0.16f, OPPONENT_ROW_Y = 1.324f;
constexpr Design OPPONENT{-2.9f, 2.9f, -0.7f + 3 * OPPONENT_HELP_STEP_Y * CARD_HEIGHT, OPPONENT_ROW_Y + 0.45f};
// An opponent in a block, where seats side by side in rows would leave the cards small: three
// columns of two, the stock pile at the top left, the help piles in the other four places, each
// showing its top card and a sliver of the ones below, and under the stock pile the plate with the
// count of stock cards, the name and the hand as a small fan of backs. Only the cards an opponent
// can play are large.
constexpr float COMPACT_HELP_STEP_Y = -0.04f;
constexpr float COMPACT_STEP = 1.1f;     // between the columns
constexpr float COMPACT_ROW_Y = 0.855f;  // the rows at plus and minus this
constexpr float COMPACT_PLATE_TOP = -0.1f, COMPACT_PLATE_BOTTOM = -1.74f;
constexpr Design OPPONENT_COMPACT{-1.62f, 1.62f, -COMPACT_ROW_Y - 0.7f + 3 * COMPACT_HELP_STEP_Y * CARD_HEIGHT - 0.03f,
                                  COMPACT_ROW_Y + 0.7f + 0.1f};
// The player's own seat: one row on a wide window (piles, then the hand, name and score above
// it); upright, the name and score above the piles and the hand below them.
// Upright the help piles step less, so the plate sits lower and the opponents have the room.
constexpr float HUMAN_HELP_STEP_Y = 0.2f, HUMAN_TALL_HELP_STEP_Y = 0.13f;
constexpr float HUMAN_TALL_PLATE_Y = 1.62f;
constexpr float HUMAN_WIDE_APART = 0.8f;  // the felt between the help piles and the hand, wide
constexpr Design HUMAN_WIDE{-6.5f - HUMAN_WIDE_APART, 6.3f, -0.77f, 1.68f};
constexpr Design HUMAN_TALL{-2.95f, 2.95f, -2.37f, HUMAN_TALL_PLATE_Y + 0.3f};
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

// The objects of an opponent's seat, placed in a row or in a block.
struct OpponentSeatParts {
  runtime::GameObject* stock = nullptr;
  std::array<runtime::GameObject*, 4> help{};
  runtime::GameObject* hand = nullptr;
  runtime::GameObject* name = nullptr;
  runtime::GameObject* plate = nullptr;  // the lit one; the dark one lies just behind it
  runtime::GameObject* darkPlate = nullptr;
  runtime::GameObject* countBadge = nullptr;  // the stock pile's count

  void Arrange(bool compact);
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
  std::array<OpponentSeatParts, 3> opponents{};
  // Whether the opponents sit as blocks, as the last arrangement chose.
  bool compactOpponents = false;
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
