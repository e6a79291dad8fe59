// The gallery: every widget of the interface, a dialog, a rich text and animated sprites, so that
// the drawing layer can be looked at in every language.
#include <string>
#include <vector>

#include "app/OverlayAnchor.h"
#include "app/ScreenSetups.h"
#include "app/Ui.h"
#include "i18n/TextTable.h"
#include "util/AnimatedScaler.h"
#include "play/OkDialogControlller.h"
#include "runtime/Audio.h"
#include "runtime/Camera.h"
#include "runtime/ui/Theme.h"

using namespace runtime;

namespace {
// Picked by card value, three values in a row to a colour.
constexpr Color CARD_COLORS[] = {{0.85f, 0.22f, 0.25f, 1}, {0.20f, 0.52f, 0.86f, 1}, {0.24f, 0.66f, 0.36f, 1},
                                 {0.95f, 0.63f, 0.12f, 1}};

// A card that bobs and turns without end, to show tweens and routines on screen.
class Bobbing : public Component {
 public:
  // Seconds to wait before the first bob; different values make a row of cards move as a wave.
  float phase = 0;

  // Starts or stops the animation; the gallery opens still, so that it can be measured at rest.
  void Toggle() {
    // The handle tells which way to switch. A new start runs Bob from the top, so the phase delay
    // applies again.
    if (running_.IsRunning()) {
      running_.Stop();
    } else {
      running_ = StartRoutine("bob", Bob());
    }
  }

 private:
  RoutineHandle running_;

  Routine Bob() {
    co_await WaitSeconds(phase);
    // Read once, outside the loop, so each round comes back to the same spot instead of climbing
    // by another 0.35.
    const Vec3 home = Object().LocalPosition();
    while (true) {
      // One round lasts 1.2 seconds. Both inserts start at 0, so the card rises and grows together
      // for 0.6 seconds; the appended move brings it down, and the joined scale shrinks it
      // alongside.
      SequencePtr up = NewSequence(GetWorld());
      up->Insert(0, MoveLocalTo(Object(), {home.x, home.y + 0.35f, home.z}, 0.6f));
      up->Insert(0, ScaleTo(Object(), {1.12f, 1.12f, 1}, 0.6f));
      up->Append(MoveLocalTo(Object(), home, 0.6f));
      up->Join(ScaleTo(Object(), {1, 1, 1}, 0.6f));
      // Waiting for the sequence keeps rounds from overlapping, and without it the endless loop
      // would never give control back.
      co_await WaitFor(up);
    }
  }
};

// Stacks three objects: a pale card, a coloured face and the value. The face is 0.14 smaller both
// ways, which leaves a border of 0.07 all round.
GameObject& Card(World& w, int value, Vec3 at) {
  GameObject& card = w.CreateObject("card" + std::to_string(value));
  card.SetLocalPosition(at);
  card.SetRect(1.1f, 1.6f);
  auto& face = card.AddComponent<SpriteRenderer>();
  face.color = {0.98f, 0.97f, 0.94f, 1};
  face.cornerRadius = 0.12f;
  GameObject& inner = w.CreateObject("card" + std::to_string(value) + "_face", &card);
  // Smaller z is nearer to the camera at -10, so the face lies over the card and the text, at
  // -0.02, over both.
  inner.SetLocalPosition({0, 0, -0.01f});
  inner.SetRect(0.96f, 1.46f);
  auto& colour = inner.AddComponent<SpriteRenderer>();
  // Integer division groups the values: 1 gives 0, 4 gives 1, 7 gives 2, and 10 and 12 both give
  // 3. For 0, -1 / 3 rounds toward zero, so the joker gets the first colour and the index stays in
  // range.
  colour.color = CARD_COLORS[(value - 1) / 3 % 4];
  colour.cornerRadius = 0.08f;
  GameObject& text = w.CreateObject("card" + std::to_string(value) + "_value", &card);
  text.SetLocalPosition({0, 0, -0.02f});
  text.SetRect(1.0f, 1.0f);
  auto& label = text.AddComponent<TextLabel>();
  label.SetText(value == 0 ? "J" : std::to_string(value));
  label.fontSize = 0.62f;
  label.bold = true;
  return card;
}
}  // namespace

// Puts the cards into the world in front of a camera and the widgets onto an overlay root. No game
// controller is involved except the one for the dialog.
void SetUpGallery(World& w, const Services& services) {
  GameObject& camera = w.CreateObject("mainCamera");
  camera.SetLocalPosition({0, 0, -10});
  camera.AddComponent<Camera>().orthographicSize = 5;

  ui::TableBackground(w, services.preferences);

  // Covers all four colours, one- and two-digit numbers and the joker, which is 0.
  const int values[] = {1, 4, 7, 10, 12, 0};
  std::vector<Bobbing*> cards;
  for (int i = 0; i < 6; ++i) {
    // A step of 1.3 leaves 0.2 between cards 1.1 wide. Even at the top of a bob a card is only
    // 1.12 x 1.1 = 1.232 wide, so neighbours don't touch.
    GameObject& card = Card(w, values[i], {-5.0f + 1.3f * static_cast<float>(i), -3.5f, 0});
    Bobbing& bob = card.AddComponent<Bobbing>();
    bob.phase = 0.15f * static_cast<float>(i);
    cards.push_back(&bob);
  }

  GameObject& root = ui::OverlayRoot(w, "galleryUi");
  root.AddComponent<OverlayAnchor>();
  ui::Label(w, "title", &root, {0, 318, 0}, 1200, 60, "<size=40>" + I18n::GetI18nString("new_game") + "</size>  ·  Gallery",
            28).bold = true;

  GameObject& widgets = ui::Panel(w, "widgetsPanel", &root, {-330, 60, 0}, 560, 420, theme::PANEL);
  // These buttons are given no action; they are here to be looked at, the third one in its
  // disabled state.
  ui::Button(w, "playButton", &widgets, {-130, 150, -1}, 240, 64, I18n::GetI18nString("play"), nullptr);
  ui::Button(w, "menuButton", &widgets, {130, 150, -1}, 240, 64, I18n::GetI18nString("menu"), nullptr);
  ui::Button(w, "disabledButton", &widgets, {-130, 70, -1}, 240, 64, I18n::GetI18nString("cancel"), nullptr)
      .interactable = false;
  auto& players = ui::Label(w, "playersLabel", &widgets, {0, -10, -1}, 500, 40,
                            I18n::GetI18nString("number_of_players") + "4", 24);
  auto& slider = ui::Slider(w, "playersSlider", &widgets, {0, -55, -1}, 420, 2, 4, 4, true);
  // The label belongs to the world, not to this function, so the reference still holds when the
  // slider moves later.
  slider.onValueChanged.push_back([&players](float v) {
    players.SetText(I18n::GetI18nString("number_of_players") + std::to_string(static_cast<int>(v)));
  });
  ui::Label(w, "nameLabel", &widgets, {0, -105, -1}, 500, 36, I18n::GetI18nString("player_name"), 22);
  ui::TextField(w, "nameField", &widgets, {0, -155, -1}, 420, 52, "Player");

  GameObject& rules = ui::Panel(w, "rulesPanel", &root, {300, 60, 0}, 620, 420, theme::PANEL);
  auto& text = ui::Label(w, "rulesText", &rules, {0, 0, -1}, 580, 390, I18n::GetI18nString("help_text"), 13);
  // Left and top alignment with clipping shows the start of the rules and cuts off what doesn't
  // fit the label's 390 units.
  text.align = HAlign::Left;
  text.verticalAlign = VAlign::Top;
  text.clip = true;

  // A dialog that is always there and shown by scaling.
  GameObject& dialog = ui::Panel(w, "okDialog", &root, {0, 40, -50}, 520, 260, {0.16f, 0.13f, 0.10f, 1}, 24);
  // Scale zero hides the dialog at the start while the object itself stays in place for Show to
  // bring up.
  dialog.SetLocalScale({0, 0, 0});
  auto& dialogText = ui::Label(w, "dialogText", &dialog, {0, 40, -1}, 470, 140, I18n::GetI18nString("rewarded_video"), 24);
  dialog.AddComponent<AnimatedScaler>();
  dialog.AddComponent<SoundSource>().sound = "dialog";
  auto& ok = dialog.AddComponent<OkDialogControlller>();
  ok.textField = &dialogText;
  OkDialogControlller* okPtr = &ok;
  ui::Button(w, "dialogOk", &dialog, {0, -80, -1}, 200, 60, I18n::GetI18nString("ok"), [okPtr] { okPtr->Hide(); });
  ui::Button(w, "showDialog", &root, {400, -215, 0}, 300, 64, I18n::GetI18nString("get_joker"), [okPtr] { okPtr->Show(); });
  // The handler takes its own copy of the list, as the local one is gone by the time of a click.
  // Each click toggles every card.
  ui::Button(w, "animateCards", &root, {400, -295, 0}, 300, 64, I18n::GetI18nString("play"), [cards] {
    for (Bobbing* b : cards) b->Toggle();
  });
}
