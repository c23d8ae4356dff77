#pragma once
// 64-bit FNV-1a over bytes: a cheap content key for cache files (level geometries, level
// texts) and a checksum that catches a damaged file. Not for anything an attacker picks.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

class Fnv1a {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ull;
  }
  template <class T>
  void Value(const T& v) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
    Bytes(&v, sizeof(v));
  }
  std::uint64_t hash() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace engine
