// Filling the variable parts into a message.

#include "base/translate.h"

Text fillPieces(const char* form, const FillPiece* pieces, std::size_t count) {
    Text out;
    std::size_t next = 0;  // the piece of the next plain "%s"
    const char* p = form;
    while (*p != '\0') {
        const char* mark = p;
        while (*mark != '\0' && *mark != '%') mark++;
        out.append(p, static_cast<std::size_t>(mark - p));
        if (*mark == '\0') break;
        p = mark + 1;
        if (*p == '%') {
            out.append('%');
            p++;
            continue;
        }
        std::size_t which = next;
        if (*p >= '1' && *p <= '9' && p[1] == '$') {
            which = static_cast<std::size_t>(*p - '1');
            p += 2;
        } else {
            next++;
        }
        if (*p != 's') continue;  // not a placeholder of ours: dropped with its '%'
        p++;
        if (which < count) out.append(pieces[which].text, pieces[which].length);
    }
    return out;
}
