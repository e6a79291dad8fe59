#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Document.h"

namespace nrbf {

// Reads a whole stream into a document. Gives nothing, with a one-line reason in error, when the
// bytes are not a well-formed stream of an object graph. Bounded by the input: every count is
// checked against the bytes that remain, inline nesting is capped, and the slots of all arrays
// and objects together stay within a budget proportional to the input's size.
// Method calls and multi-dimensional arrays are not supported.
std::optional<Document> ReadDocument(std::span<const uint8_t> bytes, std::string& error);

}  // namespace nrbf
