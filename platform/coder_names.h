// The form of the names the coder 7PLUS gives the parts of a set, which the logic and the Windows
// backend both build. It lies in the bottom room, where both may reach it; the logic takes it
// through decoder/contract.h with the rest of the coder's names. Pure; no OS calls here.
#pragma once

#include <cstddef>

namespace platform {

constexpr std::size_t partExtensionCapacity = 5;  // ".P0A" and its zero

// The extension of part k (1 to 255) of a set: ".P" and k in two hexadecimal digits, as a
// listing names it (".P01", ".P0A"), or in lower case, as the coder writes it (".p0a"), into
// out (partExtensionCapacity characters, a UTF-8 or a UTF-16 text).
template <typename C>
void partExtension(unsigned k, bool lowerCase, C* out) {
    const char* const digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    const char form[partExtensionCapacity] = {'.', lowerCase ? 'p' : 'P', digits[(k >> 4) & 15],
                                              digits[k & 15], '\0'};
    for (std::size_t i = 0; i < partExtensionCapacity; i++) out[i] = static_cast<C>(form[i]);
}

}  // namespace platform
