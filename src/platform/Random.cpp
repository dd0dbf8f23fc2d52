/*
 * Seeds the engine with the steady and system clocks' tick counts combined by exclusive or.
 */
#include "platform/Random.h"

#include <chrono>

namespace kestamo {

Random::Random()
    : engine_(static_cast<std::uint64_t>(
          std::chrono::steady_clock::now().time_since_epoch().count()) ^
      static_cast<std::uint64_t>(
          std::chrono::system_clock::now().time_since_epoch().count())) {}

}  // namespace kestamo
