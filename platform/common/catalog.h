// Message catalogs in the .mo format of GNU gettext, read in place from memory (the Windows
// program carries its catalog inside; the fake carries the same one). No heap, no OS calls.
//
// The format: a header of 32-bit words in the writer's byte order (the magic 0x950412de tells
// which): magic, revision (0 or 1), the number of strings N, the offset of the table of original
// strings, the offset of the table of translations, and a hash table this reader does not use.
// Each table holds N pairs (length, offset) of strings that end with a zero byte; the originals
// are sorted by their bytes, so a binary search finds one.
#pragma once

#include <cstddef>

namespace platform {

// The translation of message in the catalog, or null when the catalog has no entry for it or is
// no well-formed catalog. A message with several forms or a context is never looked up.
const char* catalogLookup(const unsigned char* catalog, std::size_t size, const char* message);

// The English catalog built into the program (po/en.po, by msgfmt at build time).
extern const unsigned char englishCatalog[];
extern const std::size_t englishCatalogSize;

}  // namespace platform
