// Screen 0, the main menu: new game, resume, statistics, settings, rules and exit, over the
// chosen table picture.
#include <algorithm>
#include <string>
#include <vector>

#include "app/OverlayAnchor.h"
#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "i18n/TextTable.h"
#include "app/Ui.h"
#include "ads/ConsentDialogController.h"
#include "extras/DelayedAction.h"
#include "extras/GameSuggestionController.h"
#include "extras/LinkedAppButton.h"
#include "extras/NewAppInformer.h"
#include "extras/RateButton.h"
#include "extras/RatingPage.h"
#include "extras/Reminder.h"
#include "extras/TimeLimitedCounter.h"
#include "util/AnimatedScaler.h"
#include "play/MainMenuController.h"
#include "play/OkDialogControlller.h"
#include "util/DialogDim.h"
#include "util/TransformScaler.h"
#include "runtime/Audio.h"
#include "util/VersionLabelController.h"
#include "runtime/ui/Theme.h"
#include "settings/GameSettingsController.h"
#include "util/GlobalKeyInputHandler.h"

using namespace runtime;

namespace {
// The corners grow only where the window is narrower than the reference: a phone held upright.
constexpr Vec2 CORNER_FIT{800, 720};
constexpr Vec2 CORNER_UPRIGHT_FIT{260, 200};
constexpr float BUTTON_WIDTH = 380, BUTTON_HEIGHT = 70, ROW = 80;
// Upright, the column sits below the title with room for the corner buttons under it.
constexpr Vec2 UPRIGHT_COLUMN_ANCHOR{0.5f, 0.455f};
constexpr float CORNER_BUTTON_HEIGHT = 64, DIALOG_BUTTON_HEIGHT = 80, PROMOTION_HEIGHT = 88;
// The rating button's own row: between the corners on a wide window, above them upright.
constexpr float RATE_WIDTH = 300, RATE_UPRIGHT_Y = 150, BOTTOM_ROW_Y = 56;
constexpr const char* TITLE_RIBBON = "Sprites/Ribbons/@1x/ribbon_title";
// The game's picture (the fan of cards of its icon), in the room an upright phone has above the title.
constexpr const char* TITLE_ART = "Icons/App/cardgame-256";
constexpr float ART_SIZE = 240, ART_Y = 470;

// Shows the title's picture only where the window is held upright: a wide window has no room
// above the title.
class UprightOnly : public Component {
 public:
  GameObject* shown = nullptr;

 protected:
  void Awake() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply() {
    const bool upright = theme::IsUpright(GetWorld().WindowSize());
    if (shown && shown->ActiveSelf() != upright) shown->SetActive(upright);
  }
};

// A button that asks for less attention than the menu's own: a dark glass with light letters
// instead of a coloured face (the promotion of our other game beside Exit). Its caption takes the
// upper line; a line under it says what the button is.
void QuietButton(World& w, runtime::Button& button, const std::string& what) {
  auto* face = button.Object().GetComponent<SpriteRenderer>();
  face->picture.clear();
  face->cornerRadius = 18;
  button.highlightedPicture = button.pressedPicture = button.disabledPicture = "";
  button.normalColor = {0, 0, 0, 0.30f};
  button.highlightedColor = {0, 0, 0, 0.45f};
  button.pressedColor = {0, 0, 0, 0.60f};
  const float width = button.Object().RectWidth(), height = button.Object().RectHeight();
  if (auto* caption = button.Object().GetComponentInChildren<TextLabel>()) {
    caption->color = theme::TEXT;
    caption->fontSize = 30;
    caption->Object().SetLocalPosition({0, height * 0.2f, -0.5f});
    caption->Object().SetRect(width - 20, height * 0.5f);
  }
  TextLabel& line = ui::Label(w, button.Object().Name() + "_what", &button.Object(), {0, -height * 0.22f, -0.5f}, width - 20,
                              height * 0.4f, what, 26, theme::TEXT);
  line.wrap = false;
  line.shrinkToFit = true;
}

// Puts the rating button in its own row: above the corner buttons upright, between them otherwise.
class RateRow : public Component {
 protected:
  void Awake() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply() {
    const float y = theme::IsUpright(GetWorld().WindowSize()) ? RATE_UPRIGHT_Y : BOTTOM_ROW_Y;
    const Vec3 at = Object().LocalPosition();
    if (at.y != y) Object().SetLocalPosition({at.x, y, at.z});
  }
};

// The menu's own operations open the screens they name; any other screen opens by its number.
void OpenFromMenu(MainMenuController& menu, int number) {
  switch (number) {
    case screens::CONFIGURATION: menu.StartNewGame(); break;
    case screens::GAME: menu.ResumeGame(); break;
    case screens::STATISTICS: menu.ShowStatisticsScreen(); break;
    default: menu.GetWorld().GetScreens().Open(number);
  }
}

// Keeps the shown buttons of a column evenly spaced and centred, so a hidden resume button
// leaves no gap.
class ButtonColumn : public Component {
 protected:
  void Start() override { Arrange(); }
  void Update() override { Arrange(); }

 private:
  void Arrange() {
    std::vector<GameObject*> shown;
    for (GameObject* child : Object().Children())
      if (child->ActiveSelf()) shown.push_back(child);
    float y = (static_cast<float>(shown.size()) - 1) * ROW / 2;
    for (GameObject* child : shown) {
      child->SetLocalPosition({0, y, 0});
      y -= ROW;
    }
  }
};
}  // namespace

std::vector<std::string> MainMenuFirstPictures() {
  return {TITLE_RIBBON, TITLE_ART, ui::ButtonPicture("green"), ui::ButtonPicture("gold"), ui::ButtonPicture("red"),
          ui::ButtonPicture("blue")};
}

void SetUpMainMenu(World& w, const Services& services) {
  ui::PlainCamera(w);
  ui::TableBackground(w, services.preferences);

  GameObject& root = ui::OverlayRoot(w, "menuUi");
  root.AddComponent<OverlayAnchor>().fitSize = {720, 720};
  auto& menu = root.AddComponent<MainMenuController>(services.preferences);
  MainMenuController* m = &menu;

  auto& art = ui::Image(w, "titleArt", &root, {0, ART_Y, 0}, ART_SIZE, ART_SIZE, TITLE_ART);
  root.AddComponent<UprightOnly>().shown = &art.Object();
  ui::Image(w, "titleRibbon", &root, {0, 270, 0}, 620, 124, TITLE_RIBBON);
  auto& title = ui::Label(w, "title", &root, {0, 282, -1}, 500, 70, I18n::GetI18nString("title"), 42, theme::TEXT);
  title.bold = true;
  title.wrap = false;
  title.shrinkToFit = true;
  // What the game is about, in one line under the ribbon.
  auto& tagline = ui::Label(w, "tagline", &root, {0, 186, -1}, 660, 44, I18n::GetI18nString("tagline"), 30, theme::TEXT);
  tagline.wrap = false;
  tagline.shrinkToFit = true;

  GameObject& columnRoot = AnchoredRoot(w, "menuButtons",
                                        {.fitSize = {720, 720},
                                         .uprightAnchor = UPRIGHT_COLUMN_ANCHOR,
                                         .uprightFitSize = {440, 600},
                                         .fingerUnits = BUTTON_HEIGHT});
  GameObject& column = w.CreateObject("buttons", &columnRoot);
  // Between the line under the ribbon and the bottom row, with five buttons shown.
  column.SetLocalPosition({0, -59, 0});
  column.AddComponent<ButtonColumn>();
  auto row = [] { return Vec3{0, 0, 0}; };
  // The column holds a button for each screen of the table with a place in the menu, in order;
  // the first is the one most players want and stands out.
  std::vector<const ScreenRow*> entries;
  for (const ScreenRow& screen : ScreenRows())
    if (screen.menuSlot != NOT_IN_MENU) entries.push_back(&screen);
  std::sort(entries.begin(), entries.end(), [](const ScreenRow* a, const ScreenRow* b) { return a->menuSlot < b->menuSlot; });
  for (const ScreenRow* screen : entries) {
    const int number = screen->number;
    auto& button = ui::Button(w, screen->menuButton, &column, row(), BUTTON_WIDTH, BUTTON_HEIGHT,
                              I18n::GetI18nString(screen->captionKey), [m, number] { OpenFromMenu(*m, number); },
                              screen == entries.front() ? "green" : "gold");
    if (number == screens::GAME) menu.buttonResumeGame = &button.Object();
  }

  GameObject& corner = AnchoredRoot(w, "menuCorner",
                                    {.anchor = {1.0f, 0.0f},
                                     .fitSize = CORNER_FIT,
                                     .uprightFitSize = CORNER_UPRIGHT_FIT,
                                     .fingerUnits = CORNER_BUTTON_HEIGHT});
  ui::Button(w, "exitButton", &corner, {-125, BOTTOM_ROW_Y, 0}, 210, CORNER_BUTTON_HEIGHT, I18n::GetI18nString("exit"), [m] { m->Exit(); }, "red");

  // The promotion of our other game: one button of the group is shown.
  GameObject& suggestions = AnchoredRoot(w, "suggestionButtons",
                                         {.anchor = {0.0f, 0.0f},
                                          .fitSize = CORNER_FIT,
                                          .uprightFitSize = CORNER_UPRIGHT_FIT,
                                          .fingerUnits = CORNER_BUTTON_HEIGHT});
  menu.suggestionButtons = &suggestions;
  suggestions.AddComponent<GameSuggestionController>().contentParent = &suggestions;
  auto& otherGame = ui::Button(w, "otherGameButton", &suggestions, {150, BOTTOM_ROW_Y, 0}, 280, PROMOTION_HEIGHT,
                               I18n::GetI18nString("other_apps"), nullptr, "blue");
  QuietButton(w, otherGame, I18n::GetI18nString("other_game_hint"));
  auto& link = otherGame.Object().AddComponent<LinkedAppButton>();
  link.androidPackage = services.addresses.otherGamePackage;
  otherGame.onClick.push_back([&link] { link.OpenLink(); });

  // The dialogs, over everything else; upright they grow until their buttons suit a finger.
  GameObject& dialogs =
      AnchoredRoot(w, "menuDialogs", {.fitSize = {720, 720}, .uprightFitSize = {680, 460}, .fingerUnits = DIALOG_BUTTON_HEIGHT});

  // Rating: the prompt, the button that opens it while the game is young, and a reminder that
  // brings it up by itself now and then once the game has been played for a few days.
  GameObject& prompt = ui::Panel(w, "ratingDialog", &dialogs, {0, 20, -60}, 580, 360, {0.12f, 0.10f, 0.08f, 1}, 26);
  prompt.SetLocalScale({0, 0, 0});
  prompt.AddComponent<AnimatedScaler>().animTime *= GameSettingsController::AnimationTimeFactor(services.preferences);
  prompt.AddComponent<SoundSource>().sound = "dialog";
  prompt.AddComponent<DialogDim>();
  auto& promptDialog = prompt.AddComponent<OkDialogControlller>();
  ui::DialogTitle(w, "ratingTitle", prompt, 140, I18n::GetI18nString("rate_game"));
  for (int i = 0; i < 5; ++i)
    ui::Image(w, "ratingStar" + std::to_string(i), &prompt, {-100.0f + 50.0f * static_cast<float>(i), 88, -1}, 38, 38,
              "Sprites/Icons/star");
  promptDialog.textField = &ui::Label(w, "ratingText", &prompt, {0, 12, -1}, 530, 100, I18n::GetI18nString("rate_prompt"), 27);
  OkDialogControlller* pd = &promptDialog;
  const ui::DialogAction ratingLater{"ratingLater", I18n::GetI18nString("later"), [pd] { pd->Hide(); }};
  ui::DialogButtons(w, &prompt, {0, -115, -1}, 284, 270, DIALOG_BUTTON_HEIGHT,
                    {"ratingRate", I18n::GetI18nString("rate_game"), [pd, &w, ratingPage = services.addresses.ratingPage] {
                       OpenRatingPage(w.GetPlatform(), ratingPage);
                       pd->Hide();
                     }},
                    &ratingLater);

  GameObject& rateRow = AnchoredRoot(w, "menuRate",
                                     {.anchor = {0.5f, 0.0f},
                                      .fitSize = CORNER_FIT,
                                      .uprightFitSize = {RATE_WIDTH + 40, 2 * RATE_UPRIGHT_Y},
                                      .fingerUnits = CORNER_BUTTON_HEIGHT});
  auto& rate = ui::Button(w, "rateButton", &rateRow, {0, BOTTOM_ROW_Y, 0}, RATE_WIDTH, CORNER_BUTTON_HEIGHT, I18n::GetI18nString("rate_game"), [pd] { pd->Show(); });
  rate.Object().AddComponent<RateRow>();
  auto& rateWindow = rate.Object().AddComponent<RateButton>(services.preferences);
  rateWindow.daysSinceInstall = 30;
  rateWindow.minStarts = 3;

  GameObject& reminderObject = w.CreateObject("ratingReminder", &root);
  auto& reminder = reminderObject.AddComponent<xol::tolbar::Reminder>(services.preferences);
  reminder.reminderPeriodDays = 3;
  reminder.objectToEnable = &prompt;
  auto& later = reminderObject.AddComponent<DelayedAction>(services.preferences);
  later.identity = 1;
  later.daysAfterFirstRun = 2;
  xol::tolbar::Reminder* r = &reminder;
  later.action.push_back([r, pd] {
    if (!r->ShouldShow()) return;
    r->Show();
    pd->Show();
  });

  // The new-version notice: checked now and then against the deployment's notice server.
  GameObject& notice = ui::Panel(w, "newVersionDialog", &dialogs, {0, 20, -70}, 580, 300, {0.12f, 0.10f, 0.08f, 1}, 26);
  notice.AddComponent<DialogDim>();
  auto& informer = notice.AddComponent<NewAppInformer>(*services.noticeCheck);
  informer.serverUrl = services.addresses.notice;
  informer.debugMode = services.noticeDebug;
  // Trying a notice out should not wait for the one-in-ten draw.
  if (services.noticeDebug) informer.random = [] { return 0.0; };
  ui::DialogTitle(w, "newVersionText", notice, 55, I18n::GetI18nString("new_version"), 110);
  NewAppInformer* inf = &informer;
  // A notice that asks to leave this version for the new one offers no way around it.
  const ui::DialogAction noticeLater{"newVersionLater", I18n::GetI18nString("later"), [inf, &notice] {
    if (!inf->dataFromServer || !inf->dataFromServer->exitApp) notice.SetLocalScale({0, 0, 0});
  }};
  ui::DialogButtons(w, &notice, {0, -85, -1}, 270, 250, DIALOG_BUTTON_HEIGHT,
                    {"newVersionInstall", I18n::GetI18nString("install"), [inf] { inf->InstallButtonClicked(); }}, &noticeLater);

  // Six quick taps on the title show the version.
  GameObject& version = w.CreateObject("versionLabel", &corner);
  version.SetLocalPosition({-300, 20, 0});
  version.SetRect(560, 30);
  auto& versionText = version.AddComponent<TextLabel>();
  versionText.fontSize = 18;
  versionText.align = HAlign::Right;
  versionText.color = theme::TEXT;
  version.AddComponent<xol::core::VersionLabelController>();
  version.SetActive(false);
  title.Object().SetTouchable(true);
  auto& taps = title.Object().AddComponent<TimeLimitedCounter>();
  taps.taps = 5;
  taps.seconds = 2;
  taps.onTapsLimitReached.push_back([&version] { version.SetActive(!version.ActiveSelf()); });

  // The consent notice, until the player has accepted it once.
  GameObject& consent = ui::Panel(w, "consentDialog", &dialogs, {0, 10, -80}, 660, 460, {0.12f, 0.10f, 0.08f, 1}, 26);
  consent.SetLocalScale({0, 0, 0});
  auto& consentScaler = consent.AddComponent<TransformScaler>();
  consentScaler.maximizeDuation *= GameSettingsController::AnimationTimeFactor(services.preferences);
  consentScaler.minimizeDuation *= GameSettingsController::AnimationTimeFactor(services.preferences);
  consent.AddComponent<DialogDim>();
  auto& consentDialog = consent.AddComponent<xol::ConsentDialogController>(services.preferences);
  consentDialog.showOnStart = services.ads;
  consentDialog.detailsLink = services.addresses.privacyPolicy;
  ui::DialogTitle(w, "consentTitle", consent, 180, I18n::GetI18nString("consent_title"));
  ui::Label(w, "consentText", &consent, {0, 50, -1}, 610, 200, I18n::GetI18nString("consent_text"), 27);
  xol::ConsentDialogController* cd = &consentDialog;
  // Without a privacy-policy page in this deployment there is nothing to link to. The page is no
  // way back: the notice stays until it is accepted.
  const ui::DialogAction details{"consentDetails", I18n::GetI18nString("consent_details"), [cd] { cd->ShowDetails(); }};
  const auto consentButtons = ui::DialogButtons(w, &consent, {0, -165, -1}, 300, 280, DIALOG_BUTTON_HEIGHT,
                                                {"consentAccept", I18n::GetI18nString("consent_accept"), [cd] { cd->OnAccept(); }},
                                                consentDialog.detailsLink.empty() ? nullptr : &details);
  if (consentButtons.back) consentButtons.back->isCancel = false;

  GameObject& keys = w.CreateObject("backKey");
  keys.AddComponent<xol::core::GlobalKeyInputHandler>().onEscape.push_back([m] { m->Exit(); });
  // The front starts fetching the ad configuration here, so ads are ready when a game starts.
  AddAdFront(w, services);
}
