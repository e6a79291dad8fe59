// The settings screen: the table picture, one button per picture, and the tint, with a colour
// picker. The screen's own background follows the choice as it is made.
#include <string>
#include <vector>

#include "app/OverlayAnchor.h"
#include "app/ScreenSetups.h"
#include "app/ScreenTexts.h"
#include "app/Ui.h"
#include "play/MainMenuController.h"
#include "runtime/ui/ColorPicker.h"
#include "runtime/ui/Theme.h"
#include "settings/GameSettingsController.h"
#include "util/GlobalKeyInputHandler.h"

using namespace runtime;

namespace {
constexpr float THUMB_WIDTH = 150, THUMB_HEIGHT = 96;

// Keeps a frame around the button of the chosen picture.
class ChosenPictureFrame : public Component {
 public:
  std::vector<GameObject*> buttons;

 protected:
  void Update() override {
    const int index = GameSettingsController::BackgroundImageIndex();
    if (index < 0 || static_cast<size_t>(index) >= buttons.size()) {
      Object().SetActive(false);
      return;
    }
    const Vec3 at = buttons[static_cast<size_t>(index)]->LocalPosition();
    Object().SetLocalPosition({at.x, at.y, at.z + 0.5f});
  }
};
}  // namespace

void SetUpSettings(World& w) {
  // Made before the background, so a tint picked in a frame reaches the background in that frame.
  auto& settings = w.CreateObject("gameSettings").AddComponent<GameSettingsController>();
  settings.backgroundImages = &ui::TableBackgrounds();
  GameSettingsController* s = &settings;
  ui::PlainCamera(w);
  ui::TableBackground(w);

  GameObject& root = ui::OverlayRoot(w, "settingsUi");
  root.AddComponent<OverlayAnchor>().fitSize = {1080, 700};
  GameObject& panel = ui::Panel(w, "settingsPanel", &root, {0, 10, 0}, 1000, 620, theme::PANEL, 26);
  ui::Label(w, "title", &panel, {0, 262, -1}, 900, 60, ScreenText("settings"), 36).bold = true;

  // The pictures in a column on the left.
  auto& picturesCaption = ui::Label(w, "picturesCaption", &panel, {-300, 200, -1}, 340, 40, ScreenText("background"), 26);
  picturesCaption.wrap = false;
  picturesCaption.shrinkToFit = true;
  GameObject& frame = ui::Panel(w, "chosenPicture", &panel, {0, 0, -1}, THUMB_WIDTH + 14, THUMB_HEIGHT + 14, theme::ACCENT, 12);
  frame.SetTouchable(false);
  auto& chosen = frame.AddComponent<ChosenPictureFrame>();
  const auto& pictures = ui::TableBackgrounds().images;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int index = static_cast<int>(i);
    const float x = -380 + static_cast<float>(i % 2) * (THUMB_WIDTH + 20);
    const float y = 120 - static_cast<float>(i / 2) * (THUMB_HEIGHT + 20);
    GameObject& o = w.CreateObject("picture" + std::to_string(i), &panel);
    o.SetLocalPosition({x, y, -2});
    o.SetRect(THUMB_WIDTH, THUMB_HEIGHT);
    o.SetTouchable(true);
    auto& sprite = o.AddComponent<SpriteRenderer>();
    sprite.picture = pictures[i];
    auto& button = o.AddComponent<runtime::Button>();
    button.onClick.push_back([s, index] { s->SelectImage(index); });
    chosen.buttons.push_back(&o);
  }

  // The tint on the right.
  auto& tintCaption = ui::Label(w, "tintCaption", &panel, {230, 200, -1}, 420, 40, ScreenText("tint"), 26);
  tintCaption.wrap = false;
  GameObject& picker = w.CreateObject("colorPicker", &panel);
  picker.SetLocalPosition({230, 20, -1});
  picker.SetRect(420, 300);
  settings.colorPicker = &picker.AddComponent<ColorPicker>();

  ui::Button(w, "menuButton", &panel, {0, -250, -1}, 280, 68, ScreenText("menu"), [] { MainMenuController::LoadMainMenuScene(); });
  GameObject& keys = w.CreateObject("backKey");
  keys.AddComponent<xol::core::GlobalKeyInputHandler>().onEscape.push_back([] { MainMenuController::LoadMainMenuScene(); });
}
