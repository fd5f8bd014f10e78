// The console's output buffer; see console_buffer.h.

#include "platform/common/console_buffer.h"

#include <cstring>

#include "platform/text.h"

namespace platform {

namespace {

// How many bytes at the end of text[0..length) begin a UTF-8 character that is not complete.
std::size_t cutCharacter(const char* text, std::size_t length) {
    for (std::size_t back = 1; back <= 3 && back <= length; back++) {
        const unsigned char c = static_cast<unsigned char>(text[length - back]);
        if (continuesUtf8(c)) continue;
        return utf8Length(c) > back ? back : 0;
    }
    return 0;
}

}  // namespace

int bufferTake(ConsoleBuffer* buffer, const char* bytes, std::size_t length) {
    constexpr std::size_t room = sizeof buffer->bytes;
    std::size_t held = static_cast<std::size_t>(buffer->length);
    while (held + length > room) {
        // Bigger than the whole buffer: the text goes straight out.
        if (held == 0) return buffer->write(bytes, length);
        const std::size_t take = room - held;
        std::memcpy(buffer->bytes + held, bytes, take);
        buffer->length = static_cast<std::sig_atomic_t>(room);
        bytes += take;
        length -= take;
        const int err = bufferFlush(buffer);
        if (err != 0) return err;
        held = static_cast<std::size_t>(buffer->length);
    }
    std::memcpy(buffer->bytes + held, bytes, length);
    buffer->length = static_cast<std::sig_atomic_t>(held + length);
    return 0;
}

int bufferFlush(ConsoleBuffer* buffer) {
    const std::size_t held = static_cast<std::size_t>(buffer->length);
    const std::size_t keep = buffer->wholeCharacters ? cutCharacter(buffer->bytes, held) : 0;
    buffer->length = 0;
    const int err = buffer->write(buffer->bytes, held - keep);
    std::memmove(buffer->bytes, buffer->bytes + held - keep, keep);
    buffer->length = static_cast<std::sig_atomic_t>(keep);
    return err;
}

}  // namespace platform
