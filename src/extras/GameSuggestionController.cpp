/*
 * Collects the children that are active, switches all children off and turns one random candidate
 * back on.
 */
#include "extras/GameSuggestionController.h"

#include <random>
#include <vector>

#include "runtime/GameObject.h"

void GameSuggestionController::Start() {
  if (!contentParent) return;
  std::vector<runtime::GameObject*> candidates;
  const std::vector<runtime::GameObject*> children = contentParent->Children();
  for (runtime::GameObject* child : children)
    if (child->ActiveSelf()) candidates.push_back(child);
  for (runtime::GameObject* child : children) child->SetActive(false);
  if (candidates.empty()) return;
  std::mt19937 generator{std::random_device{}()};
  // Both bounds are inclusive, hence size - 1; with no candidates that would wrap around, which
  // the return above prevents.
  std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
  candidates[pick(generator)]->SetActive(true);
}
