// Directory walks and name splitting, shared by the phases.

#include "phases/walk.h"

#include <cstring>

#include "base/console.h"
#include "base/end.h"
#include "base/translate.h"
#include "platform/files.h"
#include "platform/path_parts.h"

void splitName(const char* name, ListingName* parts) {
    const char* rest = platform::lastPart(name);
    parts->name.assign(name);
    const char* dot = std::strchr(rest, '.');
    std::size_t baseLength = dot ? static_cast<std::size_t>(dot - rest) : std::strlen(rest);
    parts->baseName.assign(rest, baseLength);
    parts->extension.assign(dot ? dot : "");
}

namespace {

// Once per run, as soon as a walk has passed over files for want of room for their names.
void tellSkippedNames() {
    if (runState.skippedNamesShown || !platform::walkSkippedNames()) return;
    runState.skippedNamesShown = true;
    showMessage(tr("Zu viele Files mit langem Namen, weitere werden übergangen !"));
}

}  // namespace

bool walkStart(const Path& dir, const char* wildcard) {
    // The run's own directory is walked as the current one, which the system holds, never by its
    // path: that may name another directory by now.
    Path pattern;
    if (!composePath(&pattern, dir.equals(runState.workDir) ? Path() : dir, wildcard)) return false;
    // A directory that cannot be listed is no empty one: the run cannot say what it holds.
    const int err = platform::walkStart(pattern.c_str());
    if (err != 0) fatalError(err, "walkStart");
    tellSkippedNames();
    return true;
}

bool walkNext() {
    // A watch asked to stop ends between two files, where nothing is half done.
    stopIfRequested();
    char name[16];
    bool more = platform::walkNext(name, sizeof name);
    tellSkippedNames();
    if (!more && platform::walkError() != 0) fatalError(platform::walkError(), "walkNext");
    if (!more) return false;
    splitName(name, &runState.listing);
    return true;
}

void walkEnd() { platform::walkEnd(); }
