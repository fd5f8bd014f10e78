// The console forms every part of the program writes in: plain lines, highlighted messages and
// questions, the banner, and the key reading of the questions. A failed write is the fatal
// error ending; the break key is acted on at the next write or key read ("^C", status 255).
#pragma once

#include "base/bounded_string.h"

// A name as the program shows it: every control character (C0, DEL, C1) and every byte that is
// no part of valid UTF-8 becomes "?", so no name can move the cursor or retitle a window. What
// is handed to the coder stays the real name.
Text shownName(const char* name);
// Writes the name as shownName shows it, however long it is: in pieces, never cut.
void writeShownName(const char* name);

// Writes text at the cursor in the intensity in force; a CR LF pair in it is a line end.
void writeText(const char* text);
// A plain line: the text, then a line end.
void writeLine(const char* text);
void lineEnd();
void setIntensity(bool high);

// A highlighted message on a fresh line: high, line end, text, line end, low.
void showMessage(Text text);
// A highlighted question: high, line end, text, low; the cursor stays behind it.
void showPrompt(Text text);
// 44 double rules on the current line, no line end.
void drawRule();
// The three framed lines of 46 columns naming the program and its version.
void showBanner();
// In a watch: writes the batch's heading line (runState.watch.heading) if it is due, so that it
// stands before the batch's first output; every write of this room calls it, and so does the
// decoder's start, whose output goes to the console by itself.
void writeDueHeading();
// Waits for one key (no echo, no time-out) and gives its code, a to z turned into A to Z.
// A key without a character gives 0, then its scan code at the next call.
int waitForKey();

constexpr int keyEnter = 13;
constexpr int keyEsc = 27;
constexpr char bell[] = "\a";
