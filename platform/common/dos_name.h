// DOS file-name rules shared by every backend's directory walk: valid 8.3 names, upper case,
// and wildcard matching as DOS does it. Pure functions; no OS calls here.
#pragma once

#include <cstddef>

namespace platform {

// True for a valid 8.3 name: 1-8 name characters, optionally "." and 1-3 more, each a letter,
// digit or one of ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool isDosName(const char* name);
// Copies name in upper case (ASCII letters only) into out (capacity bytes, terminated).
void upperName(const char* name, char* out, std::size_t capacity);
// Matches a bare name against a DOS wildcard ("*.*", "*.COR", "FOO?.P0*"), ignoring case.
// "*.*" matches every name, with or without an extension.
bool matchDosPattern(const char* pattern, const char* name);

}  // namespace platform
