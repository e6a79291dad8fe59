/*
 * Finds a member by a linear scan of the class's names, then takes the object's value at the same
 * position.
 */
#include "Document.h"

namespace nrbf {

std::optional<size_t> ClassInfo::MemberIndex(std::string_view member) const {
  for (size_t i = 0; i < memberNames.size(); ++i)
    if (memberNames[i] == member) return i;
  return std::nullopt;
}

const Value* ClassObject::Member(std::string_view name) const {
  const std::optional<size_t> index = info->MemberIndex(name);
  if (!index || *index >= members.size()) return nullptr;
  return &members[*index];
}

}  // namespace nrbf
