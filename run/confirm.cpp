// The confirmation question.

#include "run/confirm.h"

#include "decoder/outcome.h"
#include "run/console.h"

bool confirmAction(Text subject, Text action) {
    Text question = compose(subject, " ", action, " [J/N/Esc] ?");
    for (;;) {
        showPrompt(question);
        int key = waitForKey();
        if (key == 'J' || key == 'Y') return true;
        if (key == 'N' || key == keyEnter) {
            lineEnd();
            writeLine(compose("Ok, ", subject, " wird nicht bearbeitet.").c_str());
            return false;
        }
        if (key == keyEsc) {
            reportOutcome("", "", outcomeUserStop);
            return false;
        }
    }
}
