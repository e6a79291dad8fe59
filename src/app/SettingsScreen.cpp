// The settings screen: the table picture (one button per picture) and its tint (a colour
// picker), beside the sound (volume, effects on or off) and the animation speed. Side by side on a
// wide window, one above the other on an upright one. The screen's own background follows the
// choice as it is made.
#include <functional>
#include <string>
#include <vector>

#include "app/OverlayAnchor.h"
#include "app/ScreenSetups.h"
#include "i18n/TextTable.h"
#include "app/Ui.h"
#include "play/MainMenuController.h"
#include "runtime/ui/ColorPicker.h"
#include "runtime/ui/Theme.h"
#include "settings/GameSettingsController.h"
#include "util/GlobalKeyInputHandler.h"

using namespace runtime;

namespace {
constexpr float COLUMN_WIDTH = 540, BUTTON_HEIGHT = 76;
constexpr float THUMB_WIDTH = 100, THUMB_HEIGHT = BUTTON_HEIGHT, THUMB_GAP = 10;
constexpr Vec2 WIDE_PANEL{1180, 600}, UPRIGHT_PANEL{600, 1060};
// The wide panel fills an 800 x 600 window at two thirds of its reference size: captions this
// large still read there at the body text's size.
constexpr float CAPTION_SIZE = 32;

// Keeps a frame around the button of the chosen entry; hidden when the choice is none of them.
class ChosenFrame : public Component {
 public:
  std::vector<GameObject*> buttons;
  std::function<int()> chosen;

 protected:
  void Update() override {
    const int index = chosen ? chosen() : -1;
    const bool shown = index >= 0 && static_cast<size_t>(index) < buttons.size();
    // Kept active and made clear instead, so it keeps watching the choice.
    if (auto* sprite = Object().GetComponent<SpriteRenderer>()) sprite->color.a = shown ? 1.0f : 0.0f;
    if (!shown) return;
    const Vec3 at = buttons[static_cast<size_t>(index)]->LocalPosition();
    Object().SetLocalPosition({at.x, at.y, at.z + 0.5f});
  }
};

// The two columns side by side on a wide window, one above the other on an upright one.
class SettingsColumns : public Component {
 public:
  GameObject* panel = nullptr;
  GameObject* title = nullptr;
  GameObject* look = nullptr;
  GameObject* sound = nullptr;
  GameObject* menu = nullptr;

 protected:
  void Awake() override { Arrange(); }
  void Update() override { Arrange(); }

 private:
  void Arrange() {
    const bool upright = theme::IsUpright(GetWorld().WindowSize());
    if (arranged_ && upright == upright_) return;
    arranged_ = true;
    upright_ = upright;
    const Vec2 size = upright ? UPRIGHT_PANEL : WIDE_PANEL;
    panel->SetRect(size.x, size.y);
    const float top = size.y / 2;
    title->SetLocalPosition({0, top - 45, -1});
    if (upright) {
      look->SetLocalPosition({0, top - 310, 0});
      sound->SetLocalPosition({0, top - 740, 0});
    } else {
      look->SetLocalPosition({-COLUMN_WIDTH / 2 - 25, top - 290, 0});
      sound->SetLocalPosition({COLUMN_WIDTH / 2 + 25, top - 290, 0});
    }
    menu->SetLocalPosition({0, -top + 25 + BUTTON_HEIGHT / 2, -1});
  }
  bool arranged_ = false;
  bool upright_ = false;
};

// Shows whether sound effects are on, on the button that switches them.
class EffectsCaption : public Component {
 public:
  explicit EffectsCaption(runtime::PreferenceStore& preferences) : _preferences(preferences) {}

  TextLabel* label = nullptr;
  std::string on, off;

 protected:
  void Update() override {
    const std::string& text = GameSettingsController::SoundEffectsOn(_preferences) ? on : off;
    if (label && label->Text() != text) label->SetText(text);
  }

 private:
  runtime::PreferenceStore& _preferences;
};

TextLabel& Caption(World& w, const std::string& name, GameObject* parent, Vec3 at, float width, const std::string& text,
                   HAlign align = HAlign::Left) {
  TextLabel& l = ui::Label(w, name, parent, at, width, 44, text, CAPTION_SIZE);
  l.align = align;
  l.wrap = false;
  l.shrinkToFit = true;
  return l;
}

// The picture buttons and the colour picker, in a column whose middle is its origin.
void LookColumn(World& w, GameObject& column, GameSettingsController& settings, runtime::PreferenceStore& prefs) {
  GameSettingsController* s = &settings;
  Caption(w, "picturesCaption", &column, {0, 180, -1}, COLUMN_WIDTH, I18n::GetI18nString("background"));
  GameObject& frame = ui::Panel(w, "chosenPicture", &column, {0, 0, -1}, THUMB_WIDTH + 12, THUMB_HEIGHT + 12, theme::ACCENT, 10);
  frame.SetTouchable(false);
  auto& chosen = frame.AddComponent<ChosenFrame>();
  chosen.chosen = [&prefs] { return GameSettingsController::BackgroundImageIndex(prefs); };
  const auto& pictures = ui::TableBackgrounds().images;
  const float first = -(static_cast<float>(pictures.size()) - 1) * (THUMB_WIDTH + THUMB_GAP) / 2;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int index = static_cast<int>(i);
    GameObject& o = w.CreateObject("picture" + std::to_string(i), &column);
    o.SetLocalPosition({first + static_cast<float>(i) * (THUMB_WIDTH + THUMB_GAP), 112, -2});
    o.SetRect(THUMB_WIDTH, THUMB_HEIGHT);
    o.SetTouchable(true);
    o.AddComponent<SpriteRenderer>().picture = pictures[i];
    auto& button = o.AddComponent<runtime::Button>();
    button.onClick.push_back([s, index] { s->SelectImage(index); });
    chosen.buttons.push_back(&o);
  }

  Caption(w, "tintCaption", &column, {0, 42, -1}, COLUMN_WIDTH, I18n::GetI18nString("tint"));
  GameObject& picker = w.CreateObject("colorPicker", &column);
  picker.SetLocalPosition({0, -87, -1});
  picker.SetRect(COLUMN_WIDTH, 196);
  auto& colors = picker.AddComponent<ColorPicker>();
  // A strip a finger can hold: about 30 dp on an upright phone.
  colors.hueShare = 0.24f;
  settings.colorPicker = &colors;
}

// The volume, the effects switch and the animation speed.
void SoundColumn(World& w, GameObject& column, runtime::PreferenceStore& prefs) {
  Caption(w, "volumeCaption", &column, {0, 180, -1}, COLUMN_WIDTH, I18n::GetI18nString("volume"));
  auto& volume = ui::Slider(w, "volumeSlider", &column, {0, 130, -1}, COLUMN_WIDTH - 60, 0, 1,
                            GameSettingsController::AudioVolume(prefs), false);
  volume.onValueChanged.push_back([&w, &prefs](float value) {
    GameSettingsController::AudioVolume(prefs, value);
    GameSettingsController::ApplyVolume(prefs, w);
  });

  Caption(w, "soundEffectsCaption", &column, {-COLUMN_WIDTH / 2 + 150, 50, -1}, 300, I18n::GetI18nString("sound_effects"));
  auto& effects = ui::Button(w, "soundEffectsButton", &column, {COLUMN_WIDTH / 2 - 100, 50, -1}, 200, BUTTON_HEIGHT, "", [&w, &prefs] {
    GameSettingsController::SoundEffectsOn(prefs, !GameSettingsController::SoundEffectsOn(prefs));
    GameSettingsController::ApplyVolume(prefs, w);
  });
  auto& caption = effects.Object().AddComponent<EffectsCaption>(prefs);
  caption.label = effects.Object().GetComponentInChildren<TextLabel>();
  caption.on = I18n::GetI18nString("on");
  caption.off = I18n::GetI18nString("off");

  Caption(w, "animationSpeedCaption", &column, {0, -30, -1}, COLUMN_WIDTH, I18n::GetI18nString("animation_speed"));
  GameObject& frame = ui::Panel(w, "chosenSpeed", &column, {0, 0, -1}, 0, 0, theme::ACCENT, 14);
  frame.SetTouchable(false);
  auto& chosen = frame.AddComponent<ChosenFrame>();
  chosen.chosen = [&prefs] { return static_cast<int>(GameSettingsController::AnimationSpeed(prefs)); };
  const std::pair<const char*, GameSettingsController::Speed> speeds[] = {
      {"speed_normal", GameSettingsController::Speed::Normal},
      {"speed_fast", GameSettingsController::Speed::Fast},
      {"speed_instant", GameSettingsController::Speed::Instant}};
  constexpr float width = (COLUMN_WIDTH - 24) / 3;
  float x = -(width + 12);
  for (const auto& [key, speed] : speeds) {
    auto& button = ui::Button(w, std::string("speedButton_") + key, &column, {x, -100, -2}, width, BUTTON_HEIGHT, I18n::GetI18nString(key),
                              [&prefs, s = speed] { GameSettingsController::AnimationSpeed(prefs, s); });
    // Three share the column's width: their captions take all of a button's face.
    button.Object().GetComponentInChildren<TextLabel>()->Object().SetRect(width - 12, BUTTON_HEIGHT);
    chosen.buttons.push_back(&button.Object());
    x += width + 12;
  }
  frame.SetRect(width + 14, BUTTON_HEIGHT + 14);
}
}  // namespace

void SetUpSettings(World& w, const Services& services) {
  // Made before the background, so a tint picked in a frame reaches the background in that frame.
  auto& settings = w.CreateObject("gameSettings").AddComponent<GameSettingsController>(services.preferences);
  settings.backgroundImages = &ui::TableBackgrounds();
  ui::PlainCamera(w);
  ui::TableBackground(w, services.preferences);

  GameObject& root = AnchoredRoot(w, "settingsUi",
                                  {.fitSize = {WIDE_PANEL.x + 40, WIDE_PANEL.y + 60},
                                   .uprightFitSize = {UPRIGHT_PANEL.x + 40, UPRIGHT_PANEL.y + 60},
                                   .fingerUnits = BUTTON_HEIGHT});
  GameObject& panel = ui::Panel(w, "settingsPanel", &root, {0, 0, 0}, WIDE_PANEL.x, WIDE_PANEL.y, theme::PANEL, 26);
  auto& title = ui::Label(w, "title", &panel, {0, 0, -1}, 540, 60, I18n::GetI18nString("settings"), 40);
  title.bold = true;

  GameObject& look = w.CreateObject("lookColumn", &panel);
  LookColumn(w, look, settings, services.preferences);
  GameObject& sound = w.CreateObject("soundColumn", &panel);
  SoundColumn(w, sound, services.preferences);

  auto& menu = ui::Button(w, "menuButton", &panel, {0, 0, -1}, 280, BUTTON_HEIGHT, I18n::GetI18nString("menu"),
                          [&w] { MainMenuController::LoadMainMenuScene(w); });
  auto& columns = panel.AddComponent<SettingsColumns>();
  columns.panel = &panel;
  columns.title = &title.Object();
  columns.look = &look;
  columns.sound = &sound;
  columns.menu = &menu.Object();

  GameObject& keys = w.CreateObject("backKey");
  keys.AddComponent<xol::core::GlobalKeyInputHandler>().onEscape.push_back([&w] { MainMenuController::LoadMainMenuScene(w); });
}
