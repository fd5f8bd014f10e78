// The locales the whole runs make for themselves.
#pragma once

#include <string>

namespace e2e {

// A folder (for LOCPATH) holding en_US.UTF-8 and de_DE.UTF-8, made by localedef at the first
// call and removed when the test program ends; "" when they could not be made.
const std::string& localeDir();

}  // namespace e2e
