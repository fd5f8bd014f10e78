// Outcome messages and the abort question.

#include "decoder/outcome.h"

#include "phases/report.h"
#include "run/console.h"
#include "run/end.h"
#include "run/run_state.h"
#include "run/translate.h"

namespace {

// The key that says yes to the abort question in the user's language, beside J, which says it
// in every language (so scripts that answer J keep working).
int yesKey() {
    // TRANSLATORS: the letter that answers yes to "Zwirbelhut abbrechen [J/N] ?", as the
    // translated question shows it; J is taken as well.
    const char* letter = tr("J");
    int key = static_cast<unsigned char>(letter[0]);
    return letter[1] == '\0' && key >= 'A' && key <= 'Z' ? key : 'J';
}

// "Zwirbelhut abbrechen [J/N] ?" until yes or N. Yes ends the run (status 10) with the report
// when work was done; N sets leavePhase and returns.
void askAbort() {
    lineEnd();
    const int yes = yesKey();
    int key;
    do {
        showPrompt(compose(tr("Zwirbelhut abbrechen [J/N] ?"), bell));
        key = waitForKey();
    } while (key != 'J' && key != yes && key != 'N');
    lineEnd();
    if (key == 'N') {
        runState.flags.leavePhase = true;
        return;
    }
    showMessage(tr("Zwirbelhut beendet."));
    // Only an entry whose own run is being reported is marked; one that already has its
    // status keeps it, so a decode that succeeded before the question still counts.
    if (runState.decodeCount >= 1 && runState.decodeLog[runState.decodeCount].status == statusPending) {
        runState.decodeLog[runState.decodeCount].status = Aborted;
    }
    if (runState.flags.workDone) showStatistics();
    endProgram(10);
}

}  // namespace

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
    switch (job) {
        case extracting: return tr("Fehler beim Extrahieren von %s");
        case correcting: return tr("Fehler beim Korrigieren von %s");
        case decoding: return tr("Fehler beim Decodieren von %s");
        default: return "%s";
    }
}

// "<job> von <subject> abgebrochen.", one whole message for each job.
const char* abortedForm(Job job) {
    switch (job) {
        case extracting: return tr("Extrahieren von %s abgebrochen.");
        case correcting: return tr("Korrigieren von %s abgebrochen.");
        case decoding: return tr("Decodieren von %s abgebrochen.");
        default: return "%s";
    }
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
            showMessage(compose(tr("Maximal 255 Files können bearbeitet werden !"), bell));
            showMessage(tr("Zwirbelhut abgebrochen."));
            endProgram(8);
        case outcomeUserStop:
            askAbort();
            return;
        default:
            return;
    }
}
