#pragma once

#include <ostream>
#include <string>

// Where a board keeps its records: the same protocol must hold on each.
enum class Engine { Sqlite, Redis, RedisThreeShards, RedisCluster };

inline std::string EngineName(Engine e) {
  switch (e) {
    case Engine::Sqlite:
      return "Sqlite";
    case Engine::Redis:
      return "Redis";
    case Engine::RedisThreeShards:
      return "RedisThreeShards";
    case Engine::RedisCluster:
      return "RedisCluster";
  }
  return "";
}

inline void PrintTo(Engine e, std::ostream* os) { *os << EngineName(e); }
