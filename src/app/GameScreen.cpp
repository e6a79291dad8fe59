// Screen 1, the game table: the game stock, four discard piles and one seat per player, the undo
// and menu controls, the end dialogs, the joker button and its dialog.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ads/AdMediator.h"
#include "app/AdJokerVideos.h"
#include "app/AdOverlay.h"
#include "app/GameEventsToServices.h"
#include "app/OverlayAnchor.h"
#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "i18n/TextTable.h"
#include "app/Ui.h"
#include "extras/FirstTimeRunner.h"
#include "util/AnimatedScaler.h"
#include "play/GameController.h"
#include "play/GameEndDialogController.h"
#include "play/GetJokerButtonController.h"
#include "play/MainMenuController.h"
#include "play/OkDialogControlller.h"
#include "play/TableAnnouncer.h"
#include "play/TableHint.h"
#include "play/TableKeys.h"
#include "play/TutorialTips.h"
#include "runtime/Audio.h"
#include "runtime/Camera.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/ui/Theme.h"
#include "settings/GameSettingsController.h"
#include "stats/GlobalPlayerStatsController.h"
#include "stats/counter/AnimatedCounterController.h"
#include "stats/counter/DigitAnimator.h"
#include "table/CardController2.h"
#include "table/CardLayouts.h"
#include "table/PileController.h"
#include "table/PlayerController.h"
#include "table/TableArrangement.h"
#include "util/BackgroundScaler.h"
#include "util/CameraScaler.h"
#include "util/DialogDim.h"
#include "util/GlobalKeyInputHandler.h"
#include "util/KeyShortcut.h"

using namespace runtime;
using namespace tabledesign;

namespace {
constexpr float DIALOG_BUTTON_HEIGHT = 68, TIP_BUTTON_HEIGHT = 60;
// An empty pile's place: white enough to stand out from every table picture at 2:1.
constexpr float EMPTY_SLOT_ALPHA = 0.30f;

// A pile's area: its rectangle is where the layout puts the cards and where touches land.
template <typename Pile>
Pile& PileArea(World& w, const std::string& name, GameObject* parent, Vec3 at, float cardScale, float stepY, bool row = false,
               float rowWidth = 0) {
  GameObject& o = w.CreateObject(name, parent);
  o.SetLocalPosition(at);
  const float width = row ? rowWidth : CARD_WIDTH * cardScale;
  o.SetRect(width, CARD_HEIGHT * cardScale);
  o.SetTouchable(true);
  // A faint outline shows where a pile lies while it is empty.
  auto& slot = o.AddComponent<SpriteRenderer>();
  slot.color = {1, 1, 1, row ? 0.0f : EMPTY_SLOT_ALPHA};
  slot.cornerRadius = 0.1f * cardScale;
  if (row) {
    o.AddComponent<HorizontalCardLayout>();
  } else {
    o.AddComponent<VerticalCardLayout>().stepY = stepY;
  }
  return o.AddComponent<Pile>();
}

TextLabel& WorldLabel(World& w, const std::string& name, GameObject* parent, Vec3 at, float width, float size,
                      const std::string& text = "") {
  GameObject& o = w.CreateObject(name, parent);
  o.SetLocalPosition(at);
  o.SetRect(width, size * 1.4f);
  auto& l = o.AddComponent<TextLabel>();
  l.fontSize = size;
  l.bold = true;
  l.wrap = false;
  l.shrinkToFit = true;
  l.color = theme::TEXT;
  l.SetText(text);
  return l;
}

// The number of cards left on a stock pile, on a dark badge that keeps it readable on any felt.
TextLabel& CountBadge(World& w, GameObject& pile, Vec3 at, float size) {
  GameObject& badge = w.CreateObject("stockCountBadge", &pile);
  badge.SetLocalPosition(at);
  badge.SetRect(1.9f * size, 1.25f * size);
  auto& look = badge.AddComponent<SpriteRenderer>();
  look.color = {0, 0, 0, 0.55f};
  look.cornerRadius = 0.6f * size;
  TextLabel& count = WorldLabel(w, "stockCount", &badge, {0, 0, -0.5f}, 1.8f * size, size);
  count.Object().SetRect(1.8f * size, 1.2f * size);
  return count;
}

// A seat, designed at the size of a card one unit wide; the arrangement places and scales it.
PlayerController& Seat(World& w, int index, bool human) {
  GameObject& seat = w.CreateObject("player" + std::to_string(index));
  auto& view = seat.AddComponent<PlayerController>();
  view.playerIndex = index;

  // The seat's nameplate: always a dark plate behind the name, lit while the player is on turn.
  // Small and drawn plainly, so a fade costs a software renderer little.
  const Vec3 plateAt = human ? Vec3{2.4f, 1.37f, 6} : Vec3{0, OPPONENT_ROW_Y, 6};
  const Vec2 plateSize = human ? Vec2{6.0f, 0.62f} : Vec2{5.9f, 0.9f};
  GameObject& plate = w.CreateObject("nameplate", &seat);
  plate.SetLocalPosition(plateAt);
  plate.SetRect(plateSize.x, plateSize.y);
  auto& plateLook = plate.AddComponent<SpriteRenderer>();
  plateLook.color = {0, 0, 0, 0.28f};
  plateLook.cornerRadius = 0.14f;
  GameObject& panel = w.CreateObject("background", &seat);
  panel.SetLocalPosition({plateAt.x, plateAt.y, 5});
  panel.SetRect(plateSize.x, plateSize.y);
  auto& glow = panel.AddComponent<SpriteRenderer>();
  glow.color = {0.86f, 0.52f, 0.10f, 1};
  glow.cornerRadius = 0.14f;
  panel.SetAlpha(1);
  view.background = &panel;

  const float stockX = human ? -6.0f : -2.4f;
  view.stockPile = &PileArea<PlayerGameStockPileController>(w, "stockPile", &seat, {stockX, 0, 0}, 1, 0.02f);
  view.stockPile->showCardBackside = true;
  // The count of stock cards left: above the own stock pile (the hand lies below it upright), below
  // an opponent's, where its help piles leave room.
  view.stockPile->labelCardCounter =
      &CountBadge(w, view.stockPile->Object(), human ? Vec3{0, 1.05f, -3} : Vec3{0, -1.04f, -3}, human ? 0.36f : 0.52f);
  PileController** help[4] = {&view.helpPile_0, &view.helpPile_1, &view.helpPile_2, &view.helpPile_3};
  for (int h = 0; h < 4; ++h)
    *help[h] = &PileArea<HelpPileController>(w, "helpPile_" + std::to_string(h), &seat,
                                             {stockX + PILE_STEP * static_cast<float>(h + 1), 0, 0}, 1,
                                             human ? HUMAN_HELP_STEP_Y : OPPONENT_HELP_STEP_Y);
  if (human) {
    view.handCards = &PileArea<PileController>(w, "handCards", &seat, {2.85f, 0, 0}, 1.1f, 0, true, 6.9f);
    view.playerName = &WorldLabel(w, "name", &seat, {1.3f, 1.37f, -1}, 3.6f, 0.4f);
  } else {
    view.handCards = &PileArea<PileController>(w, "handCards", &seat, {1.45f, OPPONENT_ROW_Y, 0}, 0.6f, 0, true, 2.9f);
    view.handCards->showCardBackside = true;
    view.playerName = &WorldLabel(w, "name", &seat, {-1.5f, OPPONENT_ROW_Y, -1}, 2.7f, 0.46f);
  }
  for (PileController* pile : {view.stockPile, *help[0], *help[1], *help[2], *help[3], view.handCards})
    pile->playerIndex = index;
  if (human) {
    for (PileController* pile : {view.stockPile, *help[0], *help[1], *help[2], *help[3], view.handCards})
      pile->canDragFrom = true;
    for (PileController* pile : {view.stockPile, *help[0], *help[1], *help[2], *help[3]})
      pile->Object().AddComponent<OnClickCardDisposer>();
    for (int h = 0; h < 4; ++h) (*help[h])->allowedSourcePiles = {view.handCards};
  }
  return view;
}

TipHighlight& MakeTipHighlight(World& w, GameObject& panel, float motion) {
  GameObject& holder = ui::OverlayRoot(w, "tutorialHighlight");
  auto group = [&](const std::string& name) -> GameObject& {
    GameObject& o = w.CreateObject(name, &holder);
    o.SetLayer(Layer::Overlay);
    o.SetActive(false);
    return o;
  };
  auto part = [&](GameObject& parent, const std::string& name, Color colour, float z, float radius) {
    GameObject& o = w.CreateObject(name, &parent);
    o.SetLayer(Layer::Overlay);
    o.SetLocalPosition({0, 0, z});
    o.SetRect(1, 1);
    auto& sprite = o.AddComponent<SpriteRenderer>();
    sprite.color = colour;
    sprite.cornerRadius = radius;
  };
  GameObject& frame = group("tutorialHighlightFrame");
  const Color gold{1.0f, 0.84f, 0.30f, 1};
  part(frame, "tutorialHighlightFill", {gold.r, gold.g, gold.b, 0.10f}, 0.01f, 2);
  for (const char* side : {"Top", "Bottom", "Left", "Right"}) part(frame, std::string("tutorialHighlight") + side, gold, 0, 2);
  GameObject& shade = group("tutorialShade");
  for (const char* side : {"Top", "Bottom", "Left", "Right"}) part(shade, std::string("tutorialShade") + side, {0, 0, 0, 1}, 0, 0);
  auto& highlight = holder.AddComponent<TipHighlight>();
  highlight.frame = &frame;
  highlight.shade = &shade;
  highlight.panel = &panel;
  highlight.pulses = motion > 0;
  return highlight;
}

// A dialog panel's show and hide, as fast as the player's speed.
AnimatedScaler& Scaler(GameObject& panel, float motion) {
  auto& scaler = panel.AddComponent<AnimatedScaler>();
  scaler.animTime *= motion;
  return scaler;
}

GameEndDialogController& EndDialog(World& w, GameObject& root, const std::string& name, const std::string& title,
                                   bool withWinner, GameController& driver, float motion) {
  // The won dialog has no winner's line: it is shorter rather than keeping a gap for it.
  const float width = 600, height = withWinner ? 340 : 280, top = height / 2;
  GameObject& dialog = ui::Panel(w, name, &root, {0, 20, -60}, width, height, {0.12f, 0.10f, 0.08f, 1}, 26);
  dialog.SetLocalScale({0, 0, 0});
  Scaler(dialog, motion);
  dialog.AddComponent<SoundSource>().sound = withWinner ? "lose" : "win";
  dialog.AddComponent<DialogDim>();
  // Long titles shrink to stay clear of the panel's rounded edge.
  TextLabel& heading = ui::Label(w, name + "_title", &dialog, {0, top - 58, -1}, width - 70, 60, title, 32);
  heading.bold = true;
  heading.wrap = false;
  heading.shrinkToFit = true;
  auto& end = dialog.AddComponent<GameEndDialogController>();
  end.celebrate = !withWinner && motion > 0;
  end.countSeconds *= motion;
  float y = top - 122;
  if (withWinner) {
    end.winnerName = &ui::Label(w, name + "_winner", &dialog, {0, y, -1}, width - 70, 44, "", 26);
    end.winnerName->wrap = false;
    end.winnerName->shrinkToFit = true;
    y -= 58;
  }
  TextLabel& caption = ui::Label(w, name + "_pointsCaption", &dialog, {-115, y, -1}, 280, 44, I18n::GetI18nString("total_score"), 28);
  caption.align = HAlign::Right;
  caption.wrap = false;
  caption.shrinkToFit = true;
  end.playerPoints = &ui::Label(w, name + "_points", &dialog, {135, y, -1}, 190, 48, "", 32, {1.0f, 0.86f, 0.35f, 1});
  end.playerPoints->bold = true;
  end.playerPoints->align = HAlign::Left;
  GameController* d = &driver;
  const ui::DialogAction menu{name + "_menu", I18n::GetI18nString("menu"), [d] { d->ShowMainMenu(); }};
  ui::DialogButtons(w, &dialog, {0, -top + 58, -1}, 264, 236, DIALOG_BUTTON_HEIGHT,
                    {name + "_playAgain", I18n::GetI18nString("play_again"), [d] { d->PlayAgain(); }}, &menu);
  return end;
}
}  // namespace

void SetUpGame(World& w, const Services& services) {
  // The player's animation speed as a factor of every duration: 1 normal, 0.5 fast, 0 instant. At
  // instant nothing moves that tells nothing (dialogs stand, points show their total, no cards fly);
  // the computer's moves still come one at a time (the driver paces them).
  const float motion = GameSettingsController::AnimationTimeFactor(services.preferences);
  GameObject& area = w.CreateObject("tableArea");
  area.SetRect(TABLE_HEIGHT * 16 / 9, TABLE_HEIGHT);
  GameObject& camera = w.CreateObject("mainCamera");
  camera.SetLocalPosition({0, 0, -10});
  camera.AddComponent<Camera>();
  camera.AddComponent<xol::core::CameraScaler>().rectToBeVisible = &area;

  ui::TableBackground(w, services.preferences);

  GameObject& driverObject = w.CreateObject(GAME_DRIVER_OBJECT);
  GameController& driver = driverObject.AddComponent<GameController>(services.preferences);
  // What happens on the table, told to a screen reader where the platform has one.
  driverObject.AddComponent<TableAnnouncer>(driver);
  driver.loadMainMenu = [&w] { MainMenuController::LoadMainMenuScene(w); };
  driver.events = AdsAndStatisticsEvents(services.preferences);

  // The middle of the table, designed like a seat and scaled by the arrangement.
  GameObject& middle = w.CreateObject("middle");
  driver.gameStockPile = &PileArea<PileController>(w, "gameStockPile", &middle, {-3.0f, 0, 0}, 1, 0.01f);
  driver.gameStockPile->showCardBackside = true;
  driver.gameStockPile->labelCardCounter = &WorldLabel(w, "gameStockCount", &driver.gameStockPile->Object(),
                                                       {0, 1.02f, -1}, 1.0f, 0.34f);
  for (size_t k = 0; k < 4; ++k)
    driver.discardPiles[k] = &PileArea<DisposePileController>(w, "discardPile" + std::to_string(k), &middle,
                                                              {-1.5f + PILE_STEP * static_cast<float>(k), 0, 0}, 1, DISCARD_STEP_Y);

  for (int seat = 0; seat < 4; ++seat) driver.players[static_cast<size_t>(seat)] = &Seat(w, seat, seat == 0);
  // Every pile view reports its touches to the driver and asks it for card views; the seats take
  // their speed from it.
  driver.gameStockPile->input = &driver;
  for (PileController* pile : driver.discardPiles) pile->input = &driver;
  for (PlayerController* seat : driver.players) {
    seat->input = &driver;
    for (PileController* pile : seat->Piles()) pile->input = &driver;
  }
  PlayerController& human = *driver.players[0];
  for (PileController* pile : driver.discardPiles)
    pile->allowedSourcePiles = {human.handCards, human.stockPile, human.helpPile_0, human.helpPile_1, human.helpPile_2,
                                human.helpPile_3};

  // The human player's score on a rolling counter, beside the name.
  GameObject& counterWindow = w.CreateObject("scoreCounter", &human.Object());
  counterWindow.SetLocalPosition({4.45f, 1.37f, -1});
  CounterLook look;
  look.labelHeight = 0.42f;
  look.digitWidth = 0.3f;
  look.fontSize = 0.36f;
  look.digitColor = theme::TEXT;
  look.windowColor = {0, 0, 0, 0.35f};
  AnimatedCounterController& counter = MakeAnimatedCounter(counterWindow, 5, look);
  // The wheels themselves: the counter lists them only once it wakes, after this set-up.
  for (DigitAnimator* wheel : counterWindow.GetComponentsInChildren<DigitAnimator>(true)) wheel->animationDuration *= motion;
  // The points that fly from a discard pile to the counter.
  TextLabel& flying = WorldLabel(w, "deltaScoreTemplate", nullptr, {0, 0, -900}, 2.0f, 0.5f, "+0");
  flying.color = {1.0f, 0.86f, 0.35f, 1};
  flying.Object().SetActive(false);
  counter.deltaScoreTemplate = &flying;
  counter.endScale = {0.5f, 0.5f, 1};
  human.counterController = &counter;
  driver.scoreController = &counter;

  // The turn's announcement and the hint, in one line above the player's seat.
  TextLabel& hintLabel = WorldLabel(w, "tableHint", nullptr, {0, 0, -1}, 10, 0.4f);
  auto& tableHint = hintLabel.Object().AddComponent<TableHint>();
  tableHint.label = &hintLabel;
  tableHint.preferences = &services.preferences;
  tableHint.growSeconds *= motion;
  tableHint.pointsTarget = &counter.Object();
  human.onTurnChanged = [&tableHint](bool onTurn) { tableHint.TurnChanged(onTurn); };
  driver.events.moveRefused = [&tableHint](const std::string& why) { tableHint.Refused(why); };

  GameObject& ui = ui::OverlayRoot(w, "gameUi");
  // The dialogs; upright they grow until their buttons suit a finger.
  auto& dialogsAnchor = ui.AddComponent<OverlayAnchor>();
  dialogsAnchor.fitSize = {720, 720};
  dialogsAnchor.uprightFitSize = {570, 420};
  dialogsAnchor.fingerUnits = DIALOG_BUTTON_HEIGHT;
  GameController* d = &driver;
  // The controls in the top corners; on an upright phone they grow to a finger's size and stand in
  // one row under the banner (the arrangement places them).
  GameObject& topLeft = ui::OverlayRoot(w, "topBar");
  auto& leftAnchor = topLeft.AddComponent<OverlayAnchor>();
  leftAnchor.anchor = {0.0f, 1.0f};
  leftAnchor.fitSize = {800, 720};
  GameObject& topRight = ui::OverlayRoot(w, "topBarRight");
  auto& rightAnchor = topRight.AddComponent<OverlayAnchor>();
  rightAnchor.anchor = {1.0f, 1.0f};
  rightAnchor.fitSize = {800, 720};
  for (OverlayAnchor* corner : {&leftAnchor, &rightAnchor}) {
    // The row of three buttons fits 490 units: as large as that allows, at least a finger's height.
    corner->uprightFitSize = {490, 80};
    corner->fingerUnits = 58;
  }
  auto& menuButton = ui::Button(w, "menuButton", &topLeft, {120, -44, 0}, 200, 58, I18n::GetI18nString("menu"), [d] { d->ShowMainMenu(); });
  auto& undo = ui::Button(w, "undoButton", &topRight, {-120, -44, 0}, 200, 58, I18n::GetI18nString("undo"), [d] { d->UndoMove(); });
  undo.Object().SetLocalScale({1, 0, 1});
  driver.undoButton = &undo.Object();
  // A suggested move, lit on the table (also the H key).
  auto& hint = ui::Button(w, "hintButton", &topLeft, {340, -44, 0}, 200, 58, I18n::GetI18nString("hint"), [d] { d->ShowHint(); });

  auto& joker = ui::Button(w, "jokerButton", &topRight, {-340, -44, 0}, 220, 58, I18n::GetI18nString("get_joker"), nullptr);
  auto& jokerButton = joker.Object().AddComponent<GetJokerButtonController>();
  jokerButton.label = joker.Object().GetComponentInChildren<TextLabel>();
  jokerButton.scaleSeconds *= motion;
  jokerButton.videoSource = &joker.Object().AddComponent<AdJokerVideos>();
  jokerButton.onShowRewardDialog = [d] { d->ShowJokerRewardDialog(); };
  joker.onClick.push_back([&jokerButton] { jokerButton.GetJoker(); });
  driver.jokerRewardButton = &jokerButton;

  auto& arrangement = area.AddComponent<TableArrangement>();
  arrangement.tableArea = &area;
  arrangement.ads = services.ads;
  arrangement.banner = [](Vec2 window, float overlay) {
    const BannerStrip strip = BannerStripFor(window, overlay);
    return TopStrip{strip.Bottom(), strip.width};
  };
  arrangement.rearranged = [d] {
    if (!d->cardElements.empty()) d->SynchWithBackend();
  };
  arrangement.middle = &middle;
  arrangement.hintLine = &hintLabel;
  for (size_t i = 0; i < 4; ++i) arrangement.seats[i] = &driver.players[i]->Object();
  arrangement.human = {&human.stockPile->Object(),
                       {&human.helpPile_0->Object(), &human.helpPile_1->Object(), &human.helpPile_2->Object(),
                        &human.helpPile_3->Object()},
                       &human.handCards->Object(),
                       &human.playerName->Object(),
                       &counterWindow,
                       human.background,
                       human.Object().FindChild("nameplate")};
  for (size_t i = 1; i < 4; ++i) {
    PlayerController& seat = *driver.players[i];
    arrangement.opponents[i - 1] = {&seat.stockPile->Object(),
                                    {&seat.helpPile_0->Object(), &seat.helpPile_1->Object(), &seat.helpPile_2->Object(),
                                     &seat.helpPile_3->Object()},
                                    &seat.handCards->Object(),
                                    &seat.playerName->Object(),
                                    seat.background,
                                    seat.Object().FindChild("nameplate"),
                                    seat.stockPile->Object().FindChild("stockCountBadge")};
  }
  arrangement.menu = &menuButton.Object();
  arrangement.undo = &undo.Object();
  arrangement.joker = &joker.Object();
  arrangement.hint = &hint.Object();
  driver.arrangeSeats = [&arrangement](int count) { arrangement.Arrange(count); };

  GameObject& reward = ui::Panel(w, "jokerRewardDialog", &ui, {0, 20, -60}, 560, 300, {0.12f, 0.10f, 0.08f, 1}, 26);
  reward.SetLocalScale({0, 0, 0});
  Scaler(reward, motion);
  reward.AddComponent<SoundSource>().sound = "dialog";
  reward.AddComponent<DialogDim>();
  auto& rewardDialog = reward.AddComponent<OkDialogControlller>();
  ui::DialogTitle(w, "jokerRewardTitle", reward, 105, I18n::GetI18nString("joker_title"));
  rewardDialog.textField = &ui::Label(w, "jokerRewardText", &reward, {0, 20, -1}, 500, 110, I18n::GetI18nString("rewarded_video"), 27);
  OkDialogControlller* rd = &rewardDialog;
  const ui::DialogAction rewardCancel{"jokerRewardCancel", I18n::GetI18nString("cancel"), [rd] { rd->Hide(); }};
  ui::DialogButtons(w, &reward, {0, -90, -1}, 260, 220, DIALOG_BUTTON_HEIGHT,
                    {"jokerRewardOk", I18n::GetI18nString("ok"), [rd, d] {
                       rd->Hide();
                       d->ShowJokerRewardVideo();
                     }},
                    &rewardCancel);
  driver.jokerRewardDialog = &rewardDialog;

  // The tips sit at the top of the window, clear of the middle piles they point at.
  GameObject& tipsRoot = AnchoredRoot(
      w, "tutorialUi",
      {.anchor = {0.5f, 1.0f}, .fitSize = {900, 720}, .uprightFitSize = {510, 330}, .fingerUnits = TIP_BUTTON_HEIGHT});
  GameObject& tipsPanel = ui::Panel(w, "tutorialDialog", &tipsRoot, {0, -130, -55}, 860, 232, {0.12f, 0.10f, 0.08f, 1}, 26);
  tipsPanel.SetLocalScale({0, 0, 0});
  Scaler(tipsPanel, motion);
  // It takes the touches; the shade round the lit piles does the dimming. The back key still
  // leaves the game while a tip is up.
  auto& tipsDim = tipsPanel.AddComponent<DialogDim>();
  tipsDim.alpha = 0;
  tipsDim.passesBackKey = true;
  auto& tipsDialog = tipsPanel.AddComponent<OkDialogControlller>();
  tipsDialog.textField = &ui::Label(w, "tutorialText", &tipsPanel, {0, 36, -1}, 810, 132, "", 26);
  auto& tips = tipsPanel.AddComponent<TutorialTips>();
  tips.dialog = &tipsDialog;
  tips.highlight = &MakeTipHighlight(w, tipsPanel, motion);
  tips.targets[0] = {&human.handCards->Object()};
  tips.targets[1] = {&human.stockPile->Object()};
  for (PileController* pile : driver.discardPiles) {
    tips.targets[2].push_back(&pile->Object());
    tips.targets[3].push_back(&pile->Object());
  }
  for (PileController* pile : {human.helpPile_0, human.helpPile_1, human.helpPile_2, human.helpPile_3})
    tips.targets[4].push_back(&pile->Object());
  TutorialTips* tp = &tips;
  const ui::DialogAction skipTips{"tutorialSkip", I18n::GetI18nString("skip"), [tp] { tp->Skip(); }};
  const auto tipButtons = ui::DialogButtons(w, &tipsPanel, {0, -74, -1}, 260, 220, TIP_BUTTON_HEIGHT, {"tutorialNext", "", [tp] { tp->Next(); }}, &skipTips);
  tips.nextCaption = tipButtons.primary->Object().GetComponentInChildren<TextLabel>();
  auto& next = *tipButtons.primary;
  auto& skip = *tipButtons.back;
  auto& tipsPlace = tipsPanel.AddComponent<TipsPlace>();
  tipsPlace.text = tipsDialog.textField;
  tipsPlace.title = &ui::DialogTitle(w, "tutorialTitle", tipsPanel, 90, I18n::GetI18nString("tips_title"), 40);
  tipsPlace.next = &next.Object();
  tipsPlace.skip = &skip.Object();
  auto& firstGame = tipsPanel.AddComponent<FirstTimeRunner>(services.preferences);
  firstGame.flagName = TUTORIAL_TIPS_KEY;
  firstGame.onStart.push_back([tp] { tp->Begin(); });

  driver.gameWonDialog = &EndDialog(w, ui, "gameWonDialog", I18n::GetI18nString("game_won"), false, driver, motion);
  driver.gameLostDialog = &EndDialog(w, ui, "gameLostDialog", I18n::GetI18nString("game_lost"), true, driver, motion);

  // The table's keys, on request (F1 or K): a keyboard player need not leave for the rules.
  // As tall as a 1280 x 720 window allows: seven lines of keys at the body text's size.
  GameObject& keysPanel = ui::Panel(w, "keysDialog", &ui, {0, 0, -65}, 560, 690, {0.12f, 0.10f, 0.08f, 1}, 26);
  keysPanel.SetLocalScale({0, 0, 0});
  Scaler(keysPanel, motion);
  keysPanel.AddComponent<DialogDim>();
  auto& keysDialog = keysPanel.AddComponent<OkDialogControlller>();
  ui::DialogTitle(w, "keysTitle", keysPanel, 305, I18n::GetI18nString("keys_title"), 40);
  keysDialog.textField = &ui::Label(w, "keysText", &keysPanel, {0, 20, -1}, 510, 500, I18n::GetI18nString("table_keys"), 26);
  keysDialog.textField->align = HAlign::Left;
  keysDialog.textField->verticalAlign = VAlign::Top;
  OkDialogControlller* kd = &keysDialog;
  ui::DialogButtons(w, &keysPanel, {0, -295, -1}, 0, 220, DIALOG_BUTTON_HEIGHT, {"keysClose", I18n::GetI18nString("close"), [kd] { kd->Hide(); }},
                    nullptr)
      .primary->isCancel = true;

  GameObject& keys = w.CreateObject("backKey");
  keys.AddComponent<xol::core::GlobalKeyInputHandler>().onEscape.push_back([d] { d->ShowMainMenu(); });
  keys.AddComponent<TableKeys>().driver = &driver;
  auto& showKeys = keys.AddComponent<KeyShortcut>();
  showKeys.keys = {Key::F1, Key::K};
  showKeys.onPress.push_back([kd] { kd->Show(); });

  // The statistics owner: the first one made lives on and runs the leaderboard requests.
  AddStatisticsOwner(w, services);

  AddAdFront(w, services);
}
