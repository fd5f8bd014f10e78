// The rules by which a Windows command line is split into words and a word is quoted so that
// the split gives it back, as the Microsoft C runtime (and so nearly every program) reads it.
// Pure functions over UTF-8 text (the rules look only at blanks, tabs, quotes and backslashes);
// no OS calls here.
#pragma once

#include <cstddef>

namespace platform::win32 {

// Splits line into its words, the program's name first: each word is written, terminated, into
// out (capacity bytes; strlen(line) + 1 always suffice), and words[i] points at the i-th. At most
// maxWords words; returns how many there are (more than maxWords when some did not fit).
std::size_t splitCommandLine(const char* line, char* out, std::size_t capacity, const char** words,
                             std::size_t maxWords);

// Appends word to the command line held in line (*length bytes of capacity, kept terminated),
// after a blank unless it is the first, quoted where the split would otherwise change it. The
// program's name (first) is read without backslash rules and so is always quoted plainly.
// False, with line unchanged, when it does not fit or a program's name holds a quote.
bool appendWord(const char* word, bool programName, char* line, std::size_t capacity, std::size_t* length);

}  // namespace platform::win32
