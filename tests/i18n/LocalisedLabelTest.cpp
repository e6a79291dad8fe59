/*
 * Checks that a companion component replaces a label's text with the one for the device language.
 * Device sets the language first, then builds the label and its companion in one go, and the tests
 * read the label both right after that and after a step of the runner. The second reading matters
 * because the companion translates again at start and must not spoil a text it has already
 * translated.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/I18Label.h"
#include "i18n/I18nText.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/headless/HeadlessRunner.h"

using namespace runtime;

namespace {
// A screen on a device of the given language.
struct Device {
  // Declared before the runner, which is constructed from it.
  World world;
  HeadlessRunner run{world};
  explicit Device(const char* language) { world.GetPlatform().languageOverride = language; }

  // A label made with its text and a companion, woken together as a screen set-up does.
  template <typename Companion>
  TextLabel& Label(const std::string& madeWith, Companion** companion = nullptr) {
    TextLabel* label = nullptr;
    world.Build([&] {
      GameObject& o = world.CreateObject("label");
      label = &o.AddComponent<TextLabel>();
      label->SetText(madeWith);
      Companion& c = o.AddComponent<Companion>();
      if (companion) *companion = &c;
    });
    return *label;
  }
};
}  // namespace

TEST(I18nText, ShowsTheTrimmedKeysTextInTheDeviceLanguage) {
  struct Case {
    const char* language;
    const char* madeWith;
    const char* shown;
  };
  // Spanish falls back to English, and a text that is no key is shown as it is, only without the
  // spaces around it.
  const std::vector<Case> cases = {
      {"de", " new_game ", "Neues Spiel"},
      {"fr", "\tnew_game\n", "Nouvelle partie"},
      {"ru", "new_game", "Новая игра"},
      {"es", "new_game", "New Game"},
      {"de", "Joker", "Joker"},
      {"ru", " Joker ", "Joker"},
      {"en", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.language << " '" << c.madeWith << "'");
    Device d(c.language);
    TextLabel& label = d.Label<I18nText>(c.madeWith);
    EXPECT_EQ(label.Text(), c.shown);
    d.run.Step();
    EXPECT_EQ(label.Text(), c.shown);
  }
}

TEST(I18nText, TranslatesOnEveryEnableAndOnceMoreAtStart) {
  Device d("de");
  I18nText* companion = nullptr;
  TextLabel& label = d.Label<I18nText>("new_game", &companion);
  // A screen that puts a key into the label after set-up still sees it translated when it starts.
  label.SetText("menu");
  d.run.Step();
  EXPECT_EQ(label.Text(), "Menü");

  label.SetText(" play");
  companion->SetEnabled(false);
  // Disabling translates nothing, so the raw key stays, space included, until the component is
  // enabled again.
  EXPECT_EQ(label.Text(), " play");
  companion->SetEnabled(true);
  EXPECT_EQ(label.Text(), "Spielen");

  // Reactivating the object enables the companion over a label that already reads "Spielen". That
  // is no key, so it stays.
  label.Object().SetActive(false);
  label.Object().SetActive(true);
  d.run.Step();
  EXPECT_EQ(label.Text(), "Spielen");
  EXPECT_EQ(I18nText::SystemLanguage(), Language::German);
}

TEST(I18Label, TakesItsOwnTextForGermanAndRussianOnly) {
  struct Case {
    const char* language;
    const char* textGerman;
    const char* textRussian;
    const char* shown;
  };
  // An own text that is empty or only blanks counts as absent, and the label keeps the "Next" it
  // was made with.
  const std::vector<Case> cases = {
      {"de", "Weiter", "Дальше", "Weiter"},
      {"de", "", "Дальше", "Next"},
      {"de", "  \t", "Дальше", "Next"},
      {"ru", "Weiter", "Дальше", "Дальше"},
      {"ru", "Weiter", "", "Next"},
      {"fr", "Weiter", "Дальше", "Next"},
      {"en", "Weiter", "Дальше", "Next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.language << " '" << c.textGerman << "' '" << c.textRussian << "'");
    Device d(c.language);
    TextLabel* label = nullptr;
    d.world.Build([&] {
      GameObject& o = d.world.CreateObject("next");
      label = &o.AddComponent<TextLabel>();
      label->SetText("Next");
      // The two texts are filled in within Build, so they are in place when the companion wakes
      // and picks one.
      auto& companion = o.AddComponent<I18Label>();
      companion.textGerman = c.textGerman;
      companion.textRussian = c.textRussian;
    });
    EXPECT_EQ(label->Text(), c.shown);
    d.run.Step();
    EXPECT_EQ(label->Text(), c.shown);
  }
}
