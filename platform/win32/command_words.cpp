// Splitting and quoting command-line words; see command_words.h for what they promise.
//
// The split, as the C runtime does it:
//   - the program's name runs to the first blank or tab outside quotes; a quote switches
//     quoting on or off, and backslashes are plain characters in it;
//   - the other words are separated by runs of blanks and tabs; a quote switches quoting on or
//     off, and inside quotes a blank or tab is part of the word and "" stands for one quote;
//   - 2n backslashes before a quote stand for n backslashes, and the quote acts as above;
//     2n+1 backslashes before a quote stand for n backslashes and a plain quote; backslashes
//     before anything else are plain.
// Quoting for it: a word that is empty or holds a blank, tab, line end or quote is put in quotes;
// inside them every quote gets a backslash, and the backslashes before a quote or before the
// closing quote are doubled.

#include "platform/win32/command_words.h"

#include <cstring>

namespace platform::win32 {

namespace {

bool isGap(char c) { return c == ' ' || c == '\t'; }

bool needsQuotes(const char* word) { return word[0] == '\0' || std::strpbrk(word, " \t\n\v\"") != nullptr; }

}  // namespace

std::size_t splitCommandLine(const char* line, char* out, std::size_t capacity, const char** words,
                             std::size_t maxWords) {
    if (capacity == 0) return 0;
    std::size_t count = 0;
    std::size_t at = 0;
    const char* p = line;
    // The program's name.
    bool quoted = false;
    for (; *p != '\0' && (quoted || !isGap(*p)); p++) {
        if (*p == '"') {
            quoted = !quoted;
        } else if (at + 1 < capacity) {
            out[at++] = *p;
        }
    }
    out[at++] = '\0';
    if (count < maxWords) words[count] = out;
    count++;
    for (;;) {
        while (isGap(*p)) p++;
        if (*p == '\0') break;
        const std::size_t start = at;
        quoted = false;
        while (*p != '\0' && (quoted || !isGap(*p))) {
            if (*p == '\\') {
                std::size_t slashes = 0;
                while (*p == '\\') {
                    slashes++;
                    p++;
                }
                std::size_t keep = *p == '"' ? slashes / 2 : slashes;
                for (std::size_t i = 0; i < keep; i++) {
                    if (at + 1 < capacity) out[at++] = '\\';
                }
                if (*p == '"' && slashes % 2 == 1) {
                    if (at + 1 < capacity) out[at++] = '"';
                    p++;
                }
                continue;
            }
            if (*p == '"') {
                if (quoted && p[1] == '"') {
                    if (at + 1 < capacity) out[at++] = '"';
                    p += 2;
                    continue;
                }
                quoted = !quoted;
                p++;
                continue;
            }
            if (at + 1 < capacity) out[at++] = *p;
            p++;
        }
        // A word that found no room at all is the empty word at the very end.
        if (at < capacity) {
            out[at++] = '\0';
        } else {
            out[capacity - 1] = '\0';
        }
        if (count < maxWords) words[count] = out + (start < capacity ? start : capacity - 1);
        count++;
    }
    return count;
}

bool appendWord(const char* word, bool programName, char* line, std::size_t capacity, std::size_t* length) {
    std::size_t at = *length;
    auto put = [&](char c) {
        if (at + 1 >= capacity) return false;
        line[at++] = c;
        return true;
    };
    bool ok = at == 0 || put(' ');
    if (programName) {
        if (std::strchr(word, '"') != nullptr) ok = false;
        ok = ok && put('"');
        for (const char* p = word; ok && *p != '\0'; p++) ok = put(*p);
        ok = ok && put('"');
    } else if (!needsQuotes(word)) {
        for (const char* p = word; ok && *p != '\0'; p++) ok = put(*p);
    } else {
        ok = ok && put('"');
        std::size_t slashes = 0;
        for (const char* p = word; ok && *p != '\0'; p++) {
            if (*p == '\\') {
                slashes++;
                ok = put('\\');
                continue;
            }
            if (*p == '"') {
                for (std::size_t i = 0; ok && i < slashes + 1; i++) ok = put('\\');
            }
            slashes = 0;
            ok = ok && put(*p);
        }
        for (std::size_t i = 0; ok && i < slashes; i++) ok = put('\\');
        ok = ok && put('"');
    }
    if (!ok) {
        line[*length] = '\0';
        return false;
    }
    line[at] = '\0';
    *length = at;
    return true;
}

}  // namespace platform::win32
