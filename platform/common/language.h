// The choice of the program's language, written once over the facts each backend gives
// (platform.h, Language). For the backends and the fake; the logic only translates.
#pragma once

namespace platform {

// Chooses the language from the facts as they are now, for every translate() after it: each
// backend's platformInit calls it, the fake at every world it installs.
void chooseLanguage();

}  // namespace platform
