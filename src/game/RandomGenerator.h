#pragma once

#include <cstdint>
#include <memory>
#include <random>

// Uniform random numbers for the rules. Seeded from the platform's source unless a seed is given,
// so that tools and tests can replay a game exactly. The mapping to ranges is our own, not the
// standard library's distributions, so a seed gives the same game with every compiler.
class RandomGenerator {
 public:
  RandomGenerator();
  explicit RandomGenerator(uint64_t seed) : engine_(seed) {}

  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int32_t Next(int32_t minInclusive, int32_t maxExclusive);
  // Uniform double in [0, 1).
  double NextDouble();

 private:
  std::mt19937_64 engine_;
};

// The state's generator: made on first use, and never carried over to a copy of the state.
class LazyRandom {
 public:
  LazyRandom() = default;
  LazyRandom(const LazyRandom&) {}
  LazyRandom& operator=(const LazyRandom&) {
    generator_.reset();
    return *this;
  }
  LazyRandom(LazyRandom&&) noexcept = default;
  LazyRandom& operator=(LazyRandom&&) noexcept = default;

  RandomGenerator& Get() {
    if (!generator_) generator_ = std::make_unique<RandomGenerator>();
    return *generator_;
  }
  void Seed(uint64_t seed) { generator_ = std::make_unique<RandomGenerator>(seed); }

 private:
  std::unique_ptr<RandomGenerator> generator_;
};
