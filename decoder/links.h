// Second names for the decoder: where it cannot read a file's real name (on Windows, one the
// ANSI code page cannot carry), the file reaches it through hard links of the program's own form
// beside it (platform.h, Second names), made right before its run and removed right after. The
// names are spelled as the decoder spells the files it opens: a set's later parts ".p02" to
// ".pNN", its correction file ".cor"; what it writes under the links' base (".err", ".7ix",
// ".7mf") is renamed to the file's own stem afterwards. Messages name the real files. On POSIX
// the decoder reads every name, and nothing here links anything.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// True when the decoder can be given the file (a listed or given name): it reads its name, or a
// link beside it can be made, which is tried (made and removed at once). A correction file
// (".cor", ".c01" ...) and a name with a directory part are never linked.
bool decoderReaches(const char* fileName);
// The decoder's word for the file, into out: decoderArgument's word, or where the decoder cannot
// read the name, the name of a link made now, with links for the files the decoder opens beside
// it: wholeSet, the later parts of the set as far as they are here; unless extract, the
// correction file of its stem. 0, or an error number (then no link stands).
int decoderWord(const char* fileName, bool extract, bool wholeSet, char* out, std::size_t capacity);
// Right after the decoder's run: removes the links, renames what the decoder made under their
// base to the file's own stem (replacing what stood there), and says what could not be done.
void takeLinksBack();
// The identity that a file noted before the latest decoder run has now, where that run's links
// alone changed it (making and removing a link moves a file's change time); noted itself
// otherwise.
platform::FileIdentity identityAfterLinks(const platform::FileIdentity& noted);
// At the start of a run that holds the directory lock: removes the links a killed run left and
// names each file of the links' form that has no other name, which stays.
void sweepLeftoverLinks();
