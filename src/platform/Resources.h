#pragma once

namespace kestamo {

// Registers the compiled-in pictures, animations and sounds. A resource file
// linked from a static library is dropped unless something asks for it.
void initResources();

}  // namespace kestamo
