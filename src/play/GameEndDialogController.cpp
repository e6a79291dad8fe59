#include "play/GameEndDialogController.h"

#include <algorithm>
#include <cmath>

#include "runtime/GameObject.h"
#include "runtime/Tween.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "util/DialogPanel.h"

using namespace runtime;

namespace {
// The four card colours of the table and the gold of the points.
constexpr Color PIECE_COLOURS[] = {{0.80f, 0.33f, 0.12f, 1}, {0.12f, 0.40f, 0.62f, 1}, {0.10f, 0.50f, 0.40f, 1},
                                   {0.95f, 0.72f, 0.20f, 1}};
constexpr float FLIGHT_SECONDS = 1.1f, FADE_SECONDS = 0.45f;
constexpr float PIECE_WIDTH = 30, PIECE_HEIGHT = 42;
}  // namespace

void GameEndDialogController::Show(const std::string& winner, int32_t localPlayerPoints) {
  if (winnerName) winnerName->SetText(winner);
  points_ = localPlayerPoints;
  counting_.Stop();
  if (playerPoints) {
    playerPoints->SetText(countSeconds > 0 && points_ > 0 ? "0" : std::to_string(points_));
    if (countSeconds > 0 && points_ > 0) counting_ = StartRoutine("CountUp", CountUp());
  }
  ShowPanel(Object());
  if (celebrate) Celebrate();
}

Routine GameEndDialogController::CountUp() {
  co_await WaitSeconds(OPEN_SECONDS);
  const double start = GetWorld().Time().time;
  while (true) {
    const float f = std::clamp(static_cast<float>(GetWorld().Time().time - start) / countSeconds, 0.0f, 1.0f);
    // Fast at first, slowing down onto the total.
    const float eased = 1 - (1 - f) * (1 - f);
    playerPoints->SetText(std::to_string(static_cast<int32_t>(std::lround(eased * static_cast<float>(points_)))));
    if (f >= 1) break;
    co_await NextFrame();
  }
  playerPoints->SetText(std::to_string(points_));
}

void GameEndDialogController::Celebrate() {
  // Cards burst out from behind the panel and fade: a few plain rectangles, cheap to draw.
  GameObject& panel = Object();
  World& w = GetWorld();
  const Vec3 centre = panel.Position();
  const float grow = panel.Parent() ? std::max(panel.Parent()->LossyScale().x, 0.1f) : 1.0f;
  const int n = std::max(0, celebrationCards);
  for (int i = 0; i < n; ++i) {
    GameObject& piece = w.CreateObject(panel.Name() + "_piece" + std::to_string(i), panel.Parent());
    piece.SetLayer(panel.GetLayer());
    piece.SetPosition({centre.x, centre.y, centre.z + 0.25f});
    piece.SetRect(PIECE_WIDTH, PIECE_HEIGHT);
    // A little card: a light edge round a coloured face.
    auto& edge = piece.AddComponent<SpriteRenderer>();
    edge.color = {0.98f, 0.96f, 0.88f, 1};
    edge.cornerRadius = 5;
    GameObject& face = w.CreateObject(piece.Name() + "_face", &piece);
    face.SetLayer(panel.GetLayer());
    face.SetLocalPosition({0, 0, -0.01f});
    face.SetRect(PIECE_WIDTH - 6, PIECE_HEIGHT - 6);
    auto& sprite = face.AddComponent<SpriteRenderer>();
    sprite.color = PIECE_COLOURS[static_cast<size_t>(i) % std::size(PIECE_COLOURS)];
    sprite.cornerRadius = 3;
    // Evenly round the panel, every other one further out, a little upward on the whole.
    const float angle = 6.2831853f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    // Far enough to clear the panel however large the dialog is drawn.
    const float reach = (i % 2 == 0 ? 400.0f : 300.0f) * grow;
    const Vec3 to{centre.x + std::cos(angle) * reach * 1.2f, centre.y + std::sin(angle) * reach * 0.8f + 60 * grow, centre.z + 0.25f};
    SequencePtr flight = NewSequence(GetWorld());
    flight->SetLink(piece);
    flight->Insert(0, MoveTo(piece, to, FLIGHT_SECONDS));
    flight->Insert(FLIGHT_SECONDS - FADE_SECONDS, FadeTo(piece, 0, FADE_SECONDS));
    GameObject* self = &piece;
    flight->AppendCallback([self] { self->GetWorld().Destroy(*self); });
  }
}
