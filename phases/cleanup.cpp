// The source clean-up ("/k"). Deleted are only the files that a decoder run of a decoded entry
// read, as they were noted when it started: the parts of the set that belong to it, its
// single-part file, the correction files applied to it. A noted file that another file has
// replaced since, or the decoded file itself, is never deleted; one that is gone is passed over.

#include "base/console.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "phases/phases.h"
#include "phases/sources.h"

void cleanupPhase() {
    showMessage(tr("Erfolgreich decodierte Quellfiles werden gelöscht."));
    runState.sourcesDeleted += deleteNotedSources();
}
