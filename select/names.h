// Name rules of the file selection: the form of the coder's numbered extensions.
#pragma once

#include "base/bounded_string.h"

// Two hexadecimal digits after the letter (".P00", ".E1F"): the form of the coder's numbered files.
inline bool hasPartDigits(const BoundedString<4>& ext, char letter) {
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    return ext.length() == 4 && ext.at(1) == letter && hex(ext.at(2)) && hex(ext.at(3));
}
