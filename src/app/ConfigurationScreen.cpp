// Screen 2, the new-game configuration: players, difficulty, stock pile size and name. The game
// screen loads meanwhile and opens on play.
#include "app/OverlayAnchor.h"
#include "app/ScreenSetups.h"
#include "i18n/TextTable.h"
#include "app/Ui.h"
#include "play/GameConfigController.h"
#include "runtime/PreferenceStore.h"
#include "runtime/ui/Theme.h"

using namespace runtime;

namespace {
// Narrow enough that, upright, the root can grow until the buttons suit a finger.
constexpr float PANEL_WIDTH = 600, PANEL_HEIGHT = 640, SLIDER_WIDTH = 520, CAPTION = 26, BUTTON_HEIGHT = 76;

// Makes a one-line text of fixed height 40. Wrapping is off and shrinking on, so a long
// translation gets smaller instead of running into the slider below. The default width of 430
// leaves the last 90 units of the row to the value label.
TextLabel& Caption(World& w, const std::string& name, GameObject* parent, Vec3 at, const std::string& text,
                   HAlign align = HAlign::Left, float width = SLIDER_WIDTH - 90) {
  TextLabel& l = ui::Label(w, name, parent, at, width, 40, text, CAPTION);
  l.align = align;
  l.wrap = false;
  l.shrinkToFit = true;
  return l;
}

// While the player has never typed a name, the field offers the default name of the device
// language; play stores what the field shows, as it does for a typed name.
class LocalisedDefaultName : public Component {
 public:
  // Both pointers are filled in after the component has been added, so they start as null and
  // Start checks them.
  runtime::TextField* field = nullptr;
  const runtime::PreferenceStore* preferences = nullptr;

 protected:
  void Start() override {
    // The test is for the stored key, not for the field's text: once a name has been stored, the
    // field is left alone.
    if (field && preferences && !preferences->HasKey(GameConfigController::PLAYER_NAME_KEY))
      field->SetText(I18n::GetI18nString("default_player_name"));
  }
};
}  // namespace

// Builds the panel from top to bottom and hands each input widget to the GameConfigController,
// which the handlers then call. Positions are centres relative to the panel, whose edges lie at
// 300 units to either side and 320 above and below.
void SetUpConfiguration(World& w, const Services& services) {
  ui::PlainCamera(w);
  ui::TableBackground(w, services.preferences);

  // The fit sizes add a margin around the panel: 660 x 700 normally and 640 x 700 upright, where
  // the slimmer sides let the panel come out larger.
  GameObject& root = AnchoredRoot(w, "configurationUi",
                                  {.fitSize = {PANEL_WIDTH + 60, PANEL_HEIGHT + 60},
                                   .uprightFitSize = {PANEL_WIDTH + 40, PANEL_HEIGHT + 60},
                                   .fingerUnits = BUTTON_HEIGHT});
  GameObject& panel = ui::Panel(w, "configurationPanel", &root, {0, 0, 0}, PANEL_WIDTH, PANEL_HEIGHT, theme::PANEL, 26);
  auto& config = panel.AddComponent<GameConfigController>(services.preferences);
  // The handlers below run long after this function has returned, so they keep a copy of this
  // pointer. The controller sits on the panel that also carries their widgets.
  GameConfigController* c = &config;

  ui::Label(w, "title", &panel, {0, 272, -1}, PANEL_WIDTH - 60, 60, I18n::GetI18nString("new_game"), 36).bold = true;

  // Centre of a caption that starts at the slider's left edge: -260 + 430 / 2 = -45, so it spans
  // -260 to 170.
  const float left = -SLIDER_WIDTH / 2 + (SLIDER_WIDTH - 90) / 2;
  // Centre of the 80-wide value label, 260 - 40 = 220. It spans 180 to 260, ends flush with the
  // slider and stays 10 units clear of the caption.
  const float value = SLIDER_WIDTH / 2 - 40;
  Caption(w, "numberOfPlayersCaption", &panel, {left, 204, -1}, I18n::GetI18nString("number_of_players"));
  config.numberOfPlayersLabel = &Caption(w, "numberOfPlayersLabel", &panel, {value, 204, -1}, "", HAlign::Right, 80);
  config.numberOfPlayersLabel->bold = true;
  config.numberOfPlayers = &ui::Slider(w, "numberOfPlayersSlider", &panel, {0, 158, -1}, SLIDER_WIDTH, GameConfigController::MIN_PLAYERS,
                                         GameConfigController::MAX_PLAYERS, 4, true);
  // The value passed in is ignored; the controller refreshes its own label.
  config.numberOfPlayers->onValueChanged.push_back([c](float) { c->UpdateNumberOfPlayersLabel(); });

  // Two captions of 200 units, pushed to opposite ends of the slider: the left one spans -260 to
  // -60, the right one 60 to 260.
  Caption(w, "easyCaption", &panel, {-SLIDER_WIDTH / 2 + 100, 104, -1}, I18n::GetI18nString("easy"), HAlign::Left, 200);
  Caption(w, "hardCaption", &panel, {SLIDER_WIDTH / 2 - 100, 104, -1}, I18n::GetI18nString("hard"), HAlign::Right, 200);
  config.difficulty = &ui::Slider(w, "difficultySlider", &panel, {0, 58, -1}, SLIDER_WIDTH, GameConfigController::MIN_DIFFICULTY,
                                    GameConfigController::MAX_DIFFICULTY, 0.5f, false);

  Caption(w, "stockPileSizeCaption", &panel, {left, 4, -1}, I18n::GetI18nString("stock_pile_size"));
  config.pileSizeLabel = &Caption(w, "pileSizeLabel", &panel, {value, 4, -1}, "", HAlign::Right, 80);
  config.pileSizeLabel->bold = true;
  config.stockPileSize = &ui::Slider(w, "stockPileSizeSlider", &panel, {0, -42, -1}, SLIDER_WIDTH, GameConfigController::MIN_STOCK_PILE_SIZE,
                                       GameConfigController::MAX_STOCK_PILE_SIZE, 15, false);
  config.stockPileSize->onValueChanged.push_back([c](float) { c->UpdatePileSizeLabel(); });

  Caption(w, "playerNameCaption", &panel, {-SLIDER_WIDTH / 2 + 210, -100, -1}, I18n::GetI18nString("player_name"), HAlign::Left, 420);
  config.playerName = &ui::TextField(w, "playerNameField", &panel, {0, -150, -1}, SLIDER_WIDTH, 60,
                                     I18n::GetI18nString("default_player_name"));
  auto& defaultName = panel.AddComponent<LocalisedDefaultName>();
  defaultName.field = config.playerName;
  defaultName.preferences = &services.preferences;

  // Two buttons and a gap of 20 fill the slider's width: (520 - 20) / 2 = 250 each, with centres
  // at -135 and 135.
  const float button = (SLIDER_WIDTH - 20) / 2;
  ui::Button(w, "menuButton", &panel, {-(button + 20) / 2, -250, -1}, button, BUTTON_HEIGHT, I18n::GetI18nString("menu"),
             [c] { c->ShowMainMenu(); });
  ui::Button(w, "playButton", &panel, {(button + 20) / 2, -250, -1}, button, BUTTON_HEIGHT, I18n::GetI18nString("play"),
             [c] { c->StartGame(); }, "green");
}
