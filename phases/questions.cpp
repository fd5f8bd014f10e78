// The confirmation question and the abort question.

#include "phases/questions.h"

#include "base/console.h"
#include "base/end.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "phases/report.h"

bool confirmAction(Text subject, Text question) {
    for (;;) {
        showPrompt(question);
        int key = waitForKey();
        if (key == 'J' || key == 'Y') return true;
        if (key == 'N' || key == keyEnter) {
            lineEnd();
            writeLine(fill(tr("Ok, %s wird nicht bearbeitet."), subject).c_str());
            return false;
        }
        if (key == keyEsc) {
            askAbort();
            return false;
        }
    }
}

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

}  // namespace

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
