// The confirmation question.

#include "run/confirm.h"

#include "decoder/outcome.h"
#include "run/console.h"
#include "run/translate.h"

bool confirmAction(Text subject, Text question) {
    for (;;) {
        showPrompt(question);
        // waitForKey has already made a-z capitals, so j and y match too. A key that fits no case
        // below falls through, and the loop shows the question again.
        int key = waitForKey();
        if (key == 'J' || key == 'Y') return true;
        if (key == 'N' || key == keyEnter) {
            lineEnd();
            writeLine(fill(tr("Ok, %s wird nicht bearbeitet."), subject).c_str());
            return false;
        }
        if (key == keyEsc) {
            reportOutcome(noJob, "", outcomeUserStop);
            return false;
        }
    }
}
