// Outcome messages and the abort question.

#include "decoder/outcome.h"

#include "phases/report.h"
#include "run/console.h"
#include "run/end.h"
#include "run/run_state.h"

namespace {

// "Zwirbelhut abbrechen [J/N] ?" until J or N. J ends the run (status 10) with the report
// when work was done; N sets leavePhase and returns.
void askAbort() {
    lineEnd();
    int key;
    do {
        showPrompt(compose("Zwirbelhut abbrechen [J/N] ?", bell));
        key = waitForKey();
    } while (key != 'J' && key != 'N');
    lineEnd();
    if (key == 'N') {
        runState.flags.leavePhase = true;
        return;
    }
    showMessage("Zwirbelhut beendet.");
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

void reportOutcome(Text action, Text subject, OutcomeCode code) {
    switch (code) {
        case outcomeError:
            showMessage(compose("Fehler beim ", action, " von ", subject));
            return;
        case outcomeBit8Missing:
            showMessage(compose("Bit 8 fehlt - ", subject, " nicht decodierbar."));
            return;
        case outcomeAborted:
            showMessage(compose(action, " von ", subject, " abgebrochen."));
            return;
        case outcomeDecodeFailed:
            showMessage(compose("Decodierung von ", subject, " nicht erfolgreich."));
            return;
        case outcomeEndRun:
            showMessage("Zwirbelhut abgebrochen.");
            endProgram(12);
        case outcomeFileLimit:
            showMessage(compose("Maximal 255 Files können bearbeitet werden !", bell));
            showMessage("Zwirbelhut abgebrochen.");
            endProgram(8);
        case outcomeUserStop:
            askAbort();
            return;
        default:
            return;
    }
}
