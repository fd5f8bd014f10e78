// Fixed-size Bloom filters of names folded to upper case, for the walk and the name scan: a
// name in no filter is certainly absent, a false "maybe" only costs a look. No heap, no messages.

#include "platform/posix/posix_internal.h"

namespace platform::posix {

namespace {

// Three probes by double hashing: the hash and a second one mixed from it. bits is a power of 2.
std::size_t probe(unsigned long long h, int i, std::size_t bits) {
    unsigned long long h2 = (h ^ (h >> 31)) * 0x9E3779B97F4A7C15ULL | 1;
    return static_cast<std::size_t>(h + static_cast<unsigned long long>(i) * h2) & (bits - 1);
}

}  // namespace

unsigned long long foldedNameHash(const char* name) {
    unsigned long long h = 1469598103934665603ULL;
    for (; *name != '\0'; name++) {
        char c = *name;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

bool filterAdd(unsigned char* filter, std::size_t bits, unsigned long long h) {
    bool all = true;
    for (int i = 0; i < 3; i++) {
        std::size_t b = probe(h, i, bits);
        unsigned char mask = static_cast<unsigned char>(1u << (b % 8));
        all = all && (filter[b / 8] & mask) != 0;
        filter[b / 8] = static_cast<unsigned char>(filter[b / 8] | mask);
    }
    return all;
}

bool filterHas(const unsigned char* filter, std::size_t bits, unsigned long long h) {
    for (int i = 0; i < 3; i++) {
        std::size_t b = probe(h, i, bits);
        if ((filter[b / 8] & (1u << (b % 8))) == 0) return false;
    }
    return true;
}

}  // namespace platform::posix
