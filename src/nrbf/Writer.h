#pragma once

#include <cstdint>
#include <vector>

#include "Document.h"

namespace nrbf {

// Writes a document as a BinaryFormatter does: objects breadth-first from the root, ids drawn from
// one counter as objects are met (libraries draw from it too), full metadata for the first
// object of each class and ClassWithId for later ones, strings inline where first met, runs of
// nulls in arrays as one record. Throws std::invalid_argument for a document that contradicts itself
// (a reference out of range, a member of the wrong primitive type, a null among primitives).
std::vector<uint8_t> WriteDocument(const Document& document);

}  // namespace nrbf
