// The program's language on POSIX: glibc's gettext over the catalog zwirbelhut.mo, found from
// where the program lies (share/locale beside an installed bin/, or locale/ in the build folder).
// Only LC_MESSAGES is taken from the environment: the texts are written as UTF-8 bytes whatever
// LC_CTYPE says, and every other category would cost memory for nothing.

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/catalog.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {

namespace {

constexpr char domain[] = "zwirbelhut";

// The folder that holds <language>/LC_MESSAGES/zwirbelhut.mo, or empty.
char catalogDir[pathCapacity];

bool hasEnglishCatalog(const char* dir) {
    char probe[pathCapacity + 64];
    if (std::strlen(dir) + 40 >= sizeof probe) return false;
    std::strcpy(probe, dir);
    std::strcat(probe, "/en/LC_MESSAGES/zwirbelhut.mo");
    struct stat st {};
    return stat(probe, &st) == 0 && S_ISREG(st.st_mode);
}

// From the program's own folder: the installed tree first, then the build folder.
void findCatalogDir() {
    char self[pathCapacity];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    self[n] = '\0';
    char* slash = std::strrchr(self, '/');
    if (slash == nullptr) return;
    *slash = '\0';
    const char* const below[] = {"/../share/locale", "/locale"};
    for (const char* tail : below) {
        if (std::strlen(self) + std::strlen(tail) >= sizeof catalogDir) continue;
        std::strcpy(catalogDir, self);
        std::strcat(catalogDir, tail);
        if (hasEnglishCatalog(catalogDir)) return;
    }
    catalogDir[0] = '\0';
}

bool bound = false;

// True when the environment may choose English: a locale variable or an entry of LANGUAGE
// names it. Otherwise the texts are the German source texts, and gettext is not set up at all
// (it would cost its memory for nothing).
bool mayChooseEnglish() {
    static const char* const variables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : variables) {
        if (localeIsEnglish(std::getenv(name))) return true;
    }
    const char* list = std::getenv("LANGUAGE");
    for (const char* entry = list; entry != nullptr && *entry != '\0';) {
        if (localeIsEnglish(entry) || (entry[0] == 'e' && entry[1] == 'n' && entry[2] == ':')) return true;
        entry = std::strchr(entry, ':');
        if (entry != nullptr) entry++;
    }
    return false;
}

}  // namespace

namespace posix {

void languageInit() {
    if (!mayChooseEnglish()) return;
    if (setlocale(LC_MESSAGES, "") == nullptr) return;
    findCatalogDir();
    if (catalogDir[0] == '\0') return;
    bindtextdomain(domain, catalogDir);
    bind_textdomain_codeset(domain, "UTF-8");
    bound = true;
}

}  // namespace posix

const char* translate(const char* message) { return bound ? dgettext(domain, message) : message; }

}  // namespace platform
