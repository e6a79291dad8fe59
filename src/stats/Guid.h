#pragma once

#include <string>

// A random (version 4) GUID as 36 characters: lower-case hex digits in groups of 8, 4, 4, 4 and 12
// joined by hyphens.
std::string NewGuidText();
