// The PC keyboard's scan codes, which every backend gives for a special key: readKey reads 0 for
// it, then its scan code at the next call. The one table of them; each backend knows its own
// keys (escape sequences, virtual keys) by these names. F1 to F10 are f1 to f1 + 9; unknown is a
// key without a code of its own, which answers no question.
#pragma once

namespace platform::scan {

constexpr int unknown = 0, f1 = 59, f11 = 133, f12 = 134;
constexpr int home = 71, up = 72, pageUp = 73, left = 75, right = 77, end = 79, down = 80, pageDown = 81;
constexpr int insert = 82, del = 83;

}  // namespace platform::scan
