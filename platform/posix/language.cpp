// The facts of the program's language on POSIX: no display language apart from the environment,
// the locales generated on this machine, and the English catalog zwirbelhut.mo, found from where
// the program lies (share/locale beside an installed bin/, or locale/ in the build folder) and
// mapped into memory once it is wanted.

#include <clocale>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

namespace {

// The catalog in the folder below the program's own folder, mapped; null where it is not there.
const unsigned char* mapCatalog(const char* self, const char* below, std::size_t* size) {
    char path[pathCapacity];
    const char tail[] = "/en/LC_MESSAGES/zwirbelhut.mo";
    if (std::strlen(self) + std::strlen(below) + sizeof tail > sizeof path) return nullptr;
    std::strcat(std::strcat(std::strcpy(path, self), below), tail);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* bytes = MAP_FAILED;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (bytes == MAP_FAILED) return nullptr;
    *size = static_cast<std::size_t>(st.st_size);
    return static_cast<const unsigned char*>(bytes);
}

}  // namespace

bool displayLanguageEnglish() { return false; }

bool localeAvailable(const char* name) {
    locale_t locale = newlocale(LC_MESSAGES_MASK, name, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return false;
    freelocale(locale);
    return true;
}

// From the program's own folder: the installed tree first, then the build folder.
const unsigned char* findEnglishCatalog(std::size_t* size) {
    char self[pathCapacity];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return nullptr;
    self[n] = '\0';
    char* slash = std::strrchr(self, '/');
    if (slash == nullptr) return nullptr;
    *slash = '\0';
    for (const char* below : {"/../share/locale", "/locale"}) {
        if (const unsigned char* catalog = mapCatalog(self, below, size)) return catalog;
    }
    return nullptr;
}

}  // namespace platform
