#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "nrbf/Document.h"

// The record arrangements the format allows and other writers use, which our writer does not all
// produce. Tests write one document in each and expect every arrangement to read the same.
struct Arrangement {
  const char* name = "";
  int32_t libraryId = 2;
  int32_t firstId = 1;
  int32_t idStep = 1;
  bool typed = true;          // member types in the metadata; otherwise primitives as MemberPrimitiveTyped
  bool reuseMetadata = true;  // ClassWithId for later objects of a class
  bool rootLast = false;      // every object before the objects that refer to it
  bool objectArrays = false;  // ArraySingleObject instead of BinaryArray
  bool stringsApart = false;  // strings as records of their own that members refer to
  bool longNullRuns = false;  // ObjectNullMultiple for every run of nulls
};

std::vector<uint8_t> WriteArranged(const nrbf::Document& doc, const Arrangement& arrangement);

inline void PrintTo(const Arrangement& a, std::ostream* os) { *os << a.name; }
