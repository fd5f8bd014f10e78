// The program's language as the logic sees it: a message's text in the user's language. Written
// once over the facts of platform.h, for every system alike (platform/common/language.cpp).
#pragma once

namespace platform {

// ---- Language -------------------------------------------------------------------------------
// The program speaks German, its source language, or English where the user's language is
// English, chosen once at the start by the rule of platform/common/language.cpp over the
// environment and the system's facts (platform.h).

// The text of a message in the user's language, looked up by its German text (never empty); the
// German text itself where there is no entry for it. Never null; lives for the whole run.
const char* translate(const char* message);

}  // namespace platform
