#pragma once

#include <optional>
#include <string>

namespace runtime {
class Platform;
}

// The store page where the player rates this game: the deployment's address when one is given,
// else this game's page in the Android store when it runs on Android; none elsewhere.
std::optional<std::string> RatingPage(const runtime::Platform& platform, const std::string& deployed);
// Opens the rating page with the URL opener; false (logged) when there is none.
bool OpenRatingPage(runtime::Platform& platform, const std::string& deployed);
