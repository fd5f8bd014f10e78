// DOS file-name rules shared by every backend: valid 8.3 names, upper case, wildcard matching as
// DOS does it, and how a real name (long, in any case) is given an alias as VFAT makes one.
// Pure functions over bytes; no OS calls and no state here (the table of the names given in a
// run is name_view.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

constexpr std::size_t dosNameCapacity = 13;      // "ABCDEFGH.IJK" and its zero
constexpr std::size_t dosBaseCapacity = 9;       // "ABCDEFGH" and its zero
constexpr std::size_t dosExtensionCapacity = 4;  // "IJK" and its zero
constexpr std::size_t aliasPrefixCapacity = 7;   // up to six characters and the zero

// True for a valid 8.3 name: 1-8 name characters, optionally "." and 1-3 more, each a letter,
// digit or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~. Such a name is listed in its upper-case form.
bool isDosName(const char* name);
// Copies name in upper case (ASCII letters only) into out (capacity bytes, terminated).
void upperName(const char* name, char* out, std::size_t capacity);
// Matches a bare name against a DOS wildcard ("*.*", "*.COR", "FOO?.P0*"), ignoring case.
// "*.*" matches every name, with or without an extension.
bool matchDosPattern(const char* pattern, const char* name);

// The length of a real name's base: the bytes before its last dot, the whole name without one.
std::size_t realBaseLength(const char* name);

// The start of an alias base: up to six usable characters of the real base, in upper case. A
// blank, a dot or a continuation byte of a UTF-8 character is left out; any other character DOS
// has no place for becomes "_" (a UTF-8 character once). "_" when nothing is left.
// out holds aliasPrefixCapacity bytes. baseLength: realBaseLength(name), where it is known.
constexpr std::size_t wholeBase = ~std::size_t{0};
void aliasPrefix(const char* name, char* out, std::size_t baseLength = wholeBase);

// The DOS extension of an aliased file: its last extension in upper case when that is 1-3 valid
// characters; otherwise its first two usable characters and "~" ("text" -> "TE~", "7plx" ->
// "7P~"), so that a shortened extension never reads as .7PL, .COR or a part extension. "" when
// the name has no extension (no dot, or nothing after the last one). out holds
// dosExtensionCapacity bytes.
void aliasExtension(const char* name, char* out);

// An alias base: the prefix cut so that "~" and the number follow it within eight characters
// ("LOGBOO" and 1 -> "LOGBOO~1", 12 -> "LOGBO~12"). False when the number has more than seven
// digits. out holds dosBaseCapacity bytes.
bool aliasBase(const char* prefix, std::uint32_t number, char* out);

}  // namespace platform
