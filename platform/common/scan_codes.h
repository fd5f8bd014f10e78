// The PC keyboard's scan codes, which every backend gives for a special key: readKey reads 0 for
// it, then its scan code at the next call. The one table of them; each backend knows its own
// keys (escape sequences, virtual keys) by these names.
#pragma once

namespace platform::scan {

constexpr int unknown = 0;  // a key without a code of its own: it answers no question
constexpr int f1 = 59;      // F1 to F10 are 59 to 68
constexpr int f11 = 133;
constexpr int f12 = 134;
constexpr int home = 71;
constexpr int up = 72;
constexpr int pageUp = 73;
constexpr int left = 75;
constexpr int right = 77;
constexpr int end = 79;
constexpr int down = 80;
constexpr int pageDown = 81;
constexpr int insert = 82;
constexpr int del = 83;

}  // namespace platform::scan
