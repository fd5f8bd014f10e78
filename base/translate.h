// The program's texts in the user's language. Every message is written in German, the source
// language, and handed to tr() whole; a message with variable parts names them "%s" (or "%1$s",
// "%2$s" where a language needs another order) and fill() puts the parts in. Bounded, no heap.
#pragma once

#include <cstddef>

#include "base/bounded_string.h"
#include "platform/language.h"

// The text of the message in the user's language: the German text itself where that is German,
// unknown, or has no entry for it. Never null, never empty for a non-empty message; lives for
// the whole run. The message must not be empty.
inline const char* tr(const char* message) { return platform::translate(message); }

struct FillPiece {
    const char* text;
    std::size_t length;
};
inline FillPiece fillPiece(const char* text) { return FillPiece{text, pieceLength(text)}; }
template <std::size_t M>
FillPiece fillPiece(const BoundedString<M>& text) {
    return FillPiece{text.c_str(), text.length()};
}

// The form with its n-th "%s" (or its "%n$s") replaced by the n-th piece and "%%" by "%"; a
// placeholder without a piece stays empty. The result keeps its first 255 bytes, as compose().
Text fillPieces(const char* form, const FillPiece* pieces, std::size_t count);

template <typename... Pieces>
Text fill(const char* form, const Pieces&... pieces) {
    static_assert(sizeof...(Pieces) >= 1, "a message without parts is tr() alone");
    const FillPiece list[] = {fillPiece(pieces)...};
    return fillPieces(form, list, sizeof...(Pieces));
}
