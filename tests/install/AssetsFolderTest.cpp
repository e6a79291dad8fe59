#include "app/AssetsFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../runtime/RuntimeFixtures.h"

namespace fs = std::filesystem;

namespace {

// A prefix laid out as an install or a build tree leaves it: bin/ holds the program.
struct Layout {
  const char* name;
  std::vector<std::string> folders;  // made under the prefix
  std::vector<std::string> files;    // made under the prefix, empty
  bool trailingSlash;                // SDL's base path ends in one
  const char* expected;              // under the prefix
};

const Layout kLayouts[] = {
    {"BesideTheProgram", {"bin/assets"}, {}, true, "bin/assets"},
    {"Installed", {"bin", "share/cardgame/assets"}, {}, true, "share/cardgame/assets"},
    {"InstalledWithoutTrailingSlash", {"bin", "share/cardgame/assets"}, {}, false, "share/cardgame/assets"},
    // A build tree that was also installed into its own prefix keeps using its own resources.
    {"BesideWinsOverInstalled", {"bin/assets", "share/cardgame/assets"}, {}, true, "bin/assets"},
    // A stray file called assets is no resource folder.
    {"FileBesideIsSkipped", {"bin", "share/cardgame/assets"}, {"bin/assets"}, true, "share/cardgame/assets"},
    // With neither, the folder beside the program is named, so the log says where it looked.
    {"NeitherNamesBeside", {"bin"}, {}, true, "bin/assets"},
    {"InstalledFileIsSkipped", {"bin", "share/cardgame"}, {"share/cardgame/assets"}, true, "bin/assets"},
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class AssetsFolderTest : public ::testing::TestWithParam<Layout> {};

TEST_P(AssetsFolderTest, FindsTheResources) {
  const Layout& layout = GetParam();
  TempFolder prefix;
  for (const std::string& folder : layout.folders) fs::create_directories(prefix / folder);
  for (const std::string& file : layout.files) WriteText(prefix / file, "");
  std::string base = (prefix / "bin").string();
  if (layout.trailingSlash) base += '/';

  // Exact, not merely equivalent: the path also shows up in log lines.
  EXPECT_EQ(AssetsFolder(base), prefix / layout.expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, AssetsFolderTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& layout) { return std::string(layout.param.name); });

// A folder that cannot be looked at (here a link to itself) counts as absent instead of throwing
// out of main.
TEST(AssetsFolder, BrokenEntryBesideCountsAsAbsent) {
  TempFolder prefix;
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/cardgame/assets");
  fs::create_symlink("assets", prefix / "bin/assets");
  std::error_code ec;
  ASSERT_EQ(fs::status(prefix / "bin/assets", ec).type(), fs::file_type::none) << "the link should not resolve";

  fs::path found;
  EXPECT_NO_THROW(found = AssetsFolder(prefix / "bin"));
  EXPECT_EQ(found, prefix / "share/cardgame/assets");
}

}  // namespace
