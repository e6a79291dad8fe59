// No text smaller than the game's body-text minimum: every label the real screens and dialogs
// draw, measured after any shrinking to fit, at six window sizes in the four languages.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ConsentDialogController.h"
#include "ads/sdk/TestAdNetwork.h"
#include "app/AdOverlay.h"
#include "app/ScreenSetups.h"
#include "app/ScreenTable.h"
#include "play/GameConfigController.h"
#include "i18n/TextTable.h"
#include "play/GameEndDialogController.h"
#include "play/GetJokerButtonController.h"
#include "play/TableHint.h"
#include "play/OkDialogControlller.h"
#include "play/TutorialTips.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/draw/SceneDrawer.h"
#include "runtime/sdl/OffscreenRenderer.h"
#include "runtime/sdl/SdlCanvas.h"
#include "runtime/ui/Theme.h"

using namespace runtime;
namespace sdk = xol::AdMediator::sdk;

namespace {
struct Size {
  int width, height;
};
constexpr Size SIZES[] = {{720, 1280}, {1080, 2400}, {800, 600}, {1280, 720}, {1920, 1080}, {2560, 1440}};
constexpr const char* LANGUAGES[] = {"de", "en", "fr", "ru"};

// What is up on the screen when it is measured.
struct View {
  const char* name;
  int screen;
  int players = 2;
  bool consent = false;  // the consent notice over the menu
  bool tips = false;     // the first game's tips over the table
  // Opens a dialog or an ad once the screen stands.
  std::function<void(World&, sdk::TestAdPresenter&)> open = nullptr;
};

template <typename T>
T& Part(World& w, const char* name) {
  GameObject* o = w.Find(name);
  if (!o) throw std::runtime_error(std::string("no object ") + name);
  T* part = o->GetComponent<T>();
  if (!part) throw std::runtime_error(std::string("nothing to open on ") + name);
  return *part;
}

void ShowDialog(World& w, const char* name) { Part<OkDialogControlller>(w, name).Show(); }

// A rewarded video always at hand, so the joker button stands on the table.
struct ReadyVideo : JokerVideoSource {
  bool IsRewardedVideoLoaded() override { return true; }
  void FetchAsyncRewardedVideo() override {}
};

// The longest of the reasons a card does not fit: an 11 on a pile that should hold ten cards.
std::string RefusalText() {
  std::string text = I18n::GetI18nString("refused_fit_an");
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{card}", "11"}, {"{count}", "10"}})
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
  return text;
}

// The table as it is mid-turn: the joker button offered, Undo up, the line above the seat saying
// why a move was refused (or, with no reason, the hint about help piles).
void MidTurn(World& w, const std::string& refused) {
  static ReadyVideo video;
  Part<GetJokerButtonController>(w, "jokerButton").videoSource = &video;
  w.Find("undoButton")->SetLocalScale({1, 1, 1});
  if (!refused.empty()) Part<TableHint>(w, "tableHint").Refused(refused);
}

const std::vector<View>& Views() {
  static const std::vector<View> views = {
      {"menu", screens::MAIN_MENU},
      {"consent", screens::MAIN_MENU, 2, true},
      {"rating", screens::MAIN_MENU, 2, false, false, [](World& w, sdk::TestAdPresenter&) { ShowDialog(w, "ratingDialog"); }},
      {"configuration", screens::CONFIGURATION},
      {"statistics", screens::STATISTICS},
      {"settings", screens::SETTINGS},
      {"rules", screens::RULES},
      {"table2", screens::GAME, 2, false, false, [](World& w, sdk::TestAdPresenter&) { MidTurn(w, ""); }},
      {"table4", screens::GAME, 4, false, false, [](World& w, sdk::TestAdPresenter&) { MidTurn(w, ""); }},
      {"refusedHelp", screens::GAME, 4, false, false,
       [](World& w, sdk::TestAdPresenter&) { MidTurn(w, I18n::GetI18nString("refused_help")); }},
      {"refusedFit", screens::GAME, 2, false, false,
       [](World& w, sdk::TestAdPresenter&) { MidTurn(w, RefusalText()); }},
      {"banner", screens::GAME, 2, false, false,
       [](World&, sdk::TestAdPresenter& ads) {
         static const auto banner = sdk::BannerView::Create("test/banner/unit-4321", sdk::AdSize::Banner(), sdk::AdPosition::Top);
         ads.ShowBanner(*banner, true);
       }},
      {"tips", screens::GAME, 4, false, true},
      {"joker", screens::GAME, 2, false, false, [](World& w, sdk::TestAdPresenter&) { ShowDialog(w, "jokerRewardDialog"); }},
      {"keys", screens::GAME, 2, false, false, [](World& w, sdk::TestAdPresenter&) { ShowDialog(w, "keysDialog"); }},
      {"won", screens::GAME, 2, false, false,
       [](World& w, sdk::TestAdPresenter&) { Part<GameEndDialogController>(w, "gameWonDialog").Show("Anja", 137); }},
      {"lost", screens::GAME, 2, false, false,
       [](World& w, sdk::TestAdPresenter&) { Part<GameEndDialogController>(w, "gameLostDialog").Show("Brannik", 137); }},
      {"rewardedAd", screens::GAME, 2, false, false,
       [](World&, sdk::TestAdPresenter& ads) { ads.PresentFullScreen(sdk::AdFormat::Rewarded, "test/x/unit-1234", 5, [](bool) {}); }},
  };
  return views;
}

// The window's pixels, the real fonts and the real screens, with the ad overlay in front.
class Measured {
 public:
  Measured(Size size, const char* language, const View& view) {
    folder_ = std::filesystem::temp_directory_path() /
              ("cardgame-textsize-" + std::to_string(size.width) + "x" + std::to_string(size.height) + "-" + language);
    std::filesystem::remove_all(folder_);
    Log::RemoveAllSinks();
    store_.emplace(folder_);
    if (!view.tips) store_->SetInt(TUTORIAL_TIPS_KEY, 1);
    if (!view.consent) store_->SetInt(xol::ConsentDialogController::CONSENT_KEY, 1);
    store_->SetInt(GameConfigController::NUMBER_OF_PLAYERS_KEY, view.players);
    screen_ = std::make_unique<OffscreenRenderer>(size.width, size.height);
    canvas_ = std::make_unique<SdlCanvas>(screen_->renderer, CARDGAME_TEST_ASSETS);
    world_ = std::make_unique<World>();
    world_->GetPlatform().languageOverride = language;
    world_->SetWindowSize({static_cast<float>(size.width), static_cast<float>(size.height)});
    world_->SetOverlayScale(std::min(static_cast<float>(size.width) / 1280.0f, static_cast<float>(size.height) / 720.0f));
    ads_ = MakeAdOverlay(*world_);
    RegisterScreens(*world_, {.preferences = *store_, .ads = view.consent});
    world_->GetScreens().Open(view.screen);
    Run(3.0);
    if (view.open) {
      view.open(*world_, *ads_);
      Run(1.0);
    }
  }
  ~Measured() {
    ads_.reset();
    world_.reset();
    canvas_.reset();
    screen_.reset();
    store_.reset();
    std::filesystem::remove_all(folder_);
    Log::ResetSinks();
  }
  bool Ready() const { return screen_->renderer != nullptr; }

  struct Text {
    std::string path, text;
    float letters;  // output pixels
    float height, room;  // the text's laid-out height and its box's, in the label's units; room 0: no box to keep to
    float left, right;   // the box across the window, in pixels
  };
  std::pair<float, float> Across(const TextLabel& label) const {
    float left = 1e9f, right = -1e9f;
    for (const Vec3& corner : label.Object().WorldCorners()) {
      const Vec2 p = world_->LayerToWindow(corner, label.Object().GetLayer());
      left = std::min(left, p.x);
      right = std::max(right, p.x);
    }
    return {left, right};
  }
  // Every label the next frame draws, with its letter size as drawn.
  std::vector<Text> DrawnTexts() {
    std::vector<std::pair<TextLabel*, uint64_t>> before;
    for (const auto& o : world_->Objects())
      if (auto* label = o->GetComponent<TextLabel>()) before.emplace_back(label, label->DrawCount());
    SceneDrawer drawer;
    drawer.Draw(*world_, *canvas_, 1, Color{0, 0, 0, 1});
    std::vector<Text> drawn;
    for (const auto& [label, count] : before)
      if (label->DrawCount() > count)
        drawn.push_back({label->Object().Path(), label->Text(), label->DrawnLetterSize(), label->LaidOutHeight(),
                         label->clip ? 0.0f : label->Object().RectHeight(), Across(*label).first, Across(*label).second});
    return drawn;
  }

 private:
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 30.0) world_->Frame(1.0 / 30.0);
  }
  std::filesystem::path folder_;
  std::optional<PreferenceStore> store_;
  std::unique_ptr<OffscreenRenderer> screen_;
  std::unique_ptr<SdlCanvas> canvas_;
  std::unique_ptr<World> world_;
  std::shared_ptr<sdk::TestAdPresenter> ads_;
};

// The opponents' seats, the middle piles and the stock piles' counts are sized with the cards by
// the table's arrangement; they are measured with the table's views, not here. The banner strip
// stands for a network's ad, at the size the table keeps free for it.
bool SizedByTheTable(const std::string& path) {
  for (const char* seat : {"player1/", "player2/", "player3/", "middle/", "adOverlayTop/"})
    if (path.starts_with(seat)) return true;
  return path.find("/stockCountBadge/") != std::string::npos;
}

class TextSize : public testing::TestWithParam<Size> {};

// A text grown to the minimum must still fit its box: lines that spill out run over the controls
// below.
TEST_P(TextSize, EveryDrawnLabelReadsAtTheBodyTextMinimumWithinItsBox) {
  const Size size = GetParam();
  const float least = theme::MIN_BODY_TEXT_DP * theme::PixelsPerDp({static_cast<float>(size.width), static_cast<float>(size.height)});
  for (const char* language : LANGUAGES) {
    for (const View& view : Views()) {
      SCOPED_TRACE(std::string(language) + " " + view.name);
      Measured screen(size, language, view);
      ASSERT_TRUE(screen.Ready()) << SDL_GetError();
      const auto texts = screen.DrawnTexts();
      EXPECT_FALSE(texts.empty()) << "nothing drawn";
      for (const auto& t : texts) {
        if (SizedByTheTable(t.path)) continue;
        // Pixel sizes are whole numbers; a size rounded down by less than one pixel still reads.
        EXPECT_GE(t.letters, std::floor(least)) << t.path << " \"" << t.text.substr(0, 60) << "\" drawn at " << t.letters
                                               << " px, the least is " << least << " px";
        // A line's height is a little more than its letters; a tenth over the box is still inside the panel.
        EXPECT_GE(t.left, -1.0f) << t.path << " \"" << t.text.substr(0, 60) << "\" runs off the window";
        EXPECT_LE(t.right, static_cast<float>(size.width) + 1) << t.path << " \"" << t.text.substr(0, 60) << "\" runs off the window";
        if (t.room > 0) {
          EXPECT_LE(t.height, 1.1f * t.room) << t.path << " \"" << t.text.substr(0, 60) << "\" spills out of its box";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SixSizes, TextSize, testing::ValuesIn(SIZES), [](const auto& sizeInfo) {
  return std::to_string(sizeInfo.param.width) + "x" + std::to_string(sizeInfo.param.height);
});
}  // namespace
