/*
 * Turns raw 64-bit engine output into bounded integers and fractions.
 */
#include "RandomGenerator.h"

namespace {
uint64_t PlatformSeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}
}  // namespace

RandomGenerator::RandomGenerator() : engine_(PlatformSeed()) {}

int32_t RandomGenerator::Next(int32_t minInclusive, int32_t maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widening before subtracting avoids overflow when the bounds span most of the 32-bit range.
  const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  uint64_t draw;
  do {
    draw = engine_();
  } while (draw >= limit);
  return static_cast<int32_t>(minInclusive + static_cast<int64_t>(draw % range));
}

double RandomGenerator::NextDouble() {
  // Keeps the top 53 bits, a double's precision, so the largest result is still below 1.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}
