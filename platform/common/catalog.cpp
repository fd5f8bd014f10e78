// Reading .mo catalogs in place.

#include "platform/common/catalog.h"

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

struct Reader {
    const unsigned char* data;
    std::size_t size;
    bool swapped;  // written in the other byte order
};

// The 32-bit word at offset, or false past the end.
bool word(const Reader& r, std::size_t offset, std::uint32_t* value) {
    if (offset > r.size || r.size - offset < 4) return false;
    const unsigned char* p = r.data + offset;
    *value = r.swapped
                 ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                 : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
    return true;
}

// String i of the table at table: null unless it lies whole in the catalog, its zero included.
const char* stringAt(const Reader& r, std::uint32_t table, std::uint32_t i, std::uint32_t* length) {
    std::uint32_t offset = 0;
    if (!word(r, std::size_t{table} + std::size_t{i} * 8, length) ||
        !word(r, std::size_t{table} + std::size_t{i} * 8 + 4, &offset)) {
        return nullptr;
    }
    if (offset > r.size || r.size - offset <= *length || r.data[offset + *length] != 0) return nullptr;
    return reinterpret_cast<const char*>(r.data + offset);
}

}  // namespace

const char* catalogLookup(const unsigned char* catalog, std::size_t size, const char* message) {
    if (catalog == nullptr || size < 28) return nullptr;
    Reader r{catalog, size, false};
    std::uint32_t magic = 0;
    word(r, 0, &magic);
    if (magic != 0x950412deu) {
        r.swapped = true;
        word(r, 0, &magic);
        if (magic != 0x950412deu) return nullptr;
    }
    std::uint32_t revision = 0, count = 0, originals = 0, translations = 0;
    word(r, 4, &revision);
    word(r, 8, &count);
    word(r, 12, &originals);
    word(r, 16, &translations);
    if ((revision >> 16) > 1) return nullptr;
    const std::size_t wanted = std::strlen(message);
    std::uint32_t low = 0, high = count;
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        std::uint32_t length = 0;
        const char* original = stringAt(r, originals, mid, &length);
        if (original == nullptr) return nullptr;
        // The zero bytes take part, so a shorter string sorts first, as msgfmt sorts.
        const int order = std::memcmp(original, message, (length < wanted ? length : wanted) + 1);
        if (order == 0) {
            std::uint32_t translatedLength = 0;
            const char* translated = stringAt(r, translations, mid, &translatedLength);
            return translated != nullptr && translatedLength > 0 ? translated : nullptr;
        }
        if (order < 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return nullptr;
}

}  // namespace platform
