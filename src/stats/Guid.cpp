#include "stats/Guid.h"

#include <unistd.h>

#include <array>
#include <random>

#include "runtime/Log.h"

std::string NewGuidText() {
  std::array<unsigned char, 16> bytes{};
  // The kernel's random bytes, without a cryptography library; the web build's C library has the
  // same call.
  if (getentropy(bytes.data(), bytes.size()) != 0) {
    runtime::Log::Warning("No random bytes from the system; the identifier comes from std::random_device");
    std::random_device device;
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(device() & 0xff);
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // the RFC 4122 variant
  static const char* const HEX = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += HEX[bytes[i] >> 4];
    text += HEX[bytes[i] & 15];
  }
  return text;
}
