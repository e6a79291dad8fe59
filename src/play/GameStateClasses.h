#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "nrbf/Document.h"

// The classes of the saved game as a .NET Framework writer describes them: the one description
// that both the document and the streaming writer lay their records out from.
struct GameClasses {
  static constexpr int32_t kGameLibrary = 0;  // the index of kLibrary in every stream we write
  static const char* const kLibrary;

  std::vector<std::shared_ptr<const nrbf::ClassInfo>> all;
  const nrbf::ClassInfo *gameState, *playerState, *card, *cardList, *pileList, *playerList;
  // The element types of the lists' arrays.
  nrbf::MemberType cardElement, pileElement, playerElement;

  static const GameClasses& Get();

  // A list's capacity, the length of its array, as if filled by that many Adds: it grows by
  // doubling from four.
  static size_t ListCapacity(size_t count) { return std::max<size_t>(4, std::bit_ceil(count)); }

 private:
  const nrbf::ClassInfo* Class(std::string name, int32_t library,
                               std::vector<std::pair<std::string, nrbf::MemberType>> members);
  const nrbf::ClassInfo* List(std::string name, nrbf::MemberType items);
  static GameClasses Make();
};
