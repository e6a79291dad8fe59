/*
 * Looks up class members by name with a linear search and builds typed class metadata.
 */
#include "Document.h"

namespace nrbf {

std::optional<size_t> ClassInfo::MemberIndex(std::string_view member) const {
  for (size_t i = 0; i < memberNames.size(); ++i)
    if (memberNames[i] == member) return i;
  return std::nullopt;
}

// Fills names and types in step, so both lists have the same length, as StreamWriter requires of
// typed classes.
std::shared_ptr<ClassInfo> ClassInfo::Typed(std::string name, int32_t library,
                                            std::vector<std::pair<std::string, MemberType>> members) {
  auto info = std::make_shared<ClassInfo>();
  info->name = std::move(name);
  info->library = library;
  for (auto& [member, type] : members) {
    info->memberNames.push_back(std::move(member));
    info->memberTypes.push_back(std::move(type));
  }
  return info;
}

const Value* ClassObject::Member(std::string_view name) const {
  const std::optional<size_t> index = info->MemberIndex(name);
  // An object's members are filled separately from its class's names, so there may be fewer of
  // them.
  if (!index || *index >= members.size()) return nullptr;
  return &members[*index];
}

}  // namespace nrbf
