// Outcome messages, and the ends of the run that outcomes call for.

#include "phases/outcome.h"

#include "base/console.h"
#include "base/end.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "phases/questions.h"

// Must list the same codes as the cases of reportOutcome. The correction phase asks here first and
// shows a general failure message for the rest, such as 16.
bool hasOwnMessage(OutcomeCode code) {
    switch (code) {
        case outcomeError:
        case outcomeBit8Missing:
        case outcomeAborted:
        case outcomeDecodeFailed:
        case outcomeEndRun:
        case outcomeFileLimit:
        case outcomeUserStop:
            return true;
        default:
            return false;
    }
}

namespace {

// "Fehler beim <job> von <subject>", one whole message for each job.
const char* errorForm(Job job) {
    return job == extracting   ? tr("Fehler beim Extrahieren von %s")
           : job == correcting ? tr("Fehler beim Korrigieren von %s")
           : job == decoding   ? tr("Fehler beim Decodieren von %s")
                               : "%s";
}

// "<job> von <subject> abgebrochen.", one whole message for each job.
const char* abortedForm(Job job) {
    return job == extracting   ? tr("Extrahieren von %s abgebrochen.")
           : job == correcting ? tr("Korrigieren von %s abgebrochen.")
           : job == decoding   ? tr("Decodieren von %s abgebrochen.")
                               : "%s";
}

}  // namespace

void reportOutcome(Job job, Text subject, OutcomeCode code) {
    switch (code) {
        case outcomeError:
            showMessage(fill(errorForm(job), subject));
            return;
        case outcomeBit8Missing:
            showMessage(fill(tr("Bit 8 fehlt - %s nicht decodierbar."), subject));
            return;
        case outcomeAborted:
            showMessage(fill(abortedForm(job), subject));
            return;
        case outcomeDecodeFailed:
            showMessage(fill(tr("Decodierung von %s nicht erfolgreich."), subject));
            return;
        case outcomeEndRun:
            showMessage(tr("Zwirbelhut abgebrochen."));
            endProgram(12);
        case outcomeFileLimit:
            // A full log ends a watch's batch, not the watch: the rest comes in the next batch.
            if (runState.flags.watchFolder) {
                if (!runState.watch.batchCut) {
                    showMessage(compose(tr("Maximal 255 Files können bearbeitet werden !"), bell));
                    showMessage(tr("Die übrigen Files kommen im nächsten Durchgang dran."));
                }
                runState.watch.batchCut = true;
                return;
            }
            showMessage(compose(tr("Maximal 255 Files können bearbeitet werden !"), bell));
            showMessage(tr("Zwirbelhut abgebrochen."));
            endProgram(8);
        case outcomeUserStop:
            // A watch asked to stop by the same break key ends without asking.
            stopIfRequested();
            askAbort();
            return;
        default:
            return;
    }
}
