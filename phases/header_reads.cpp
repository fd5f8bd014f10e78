// The header reads of the phases: a file that cannot be opened is shown, a failed read ends the
// run.

#include "phases/header_reads.h"

#include "base/console.h"
#include "base/end.h"
#include "base/translate.h"

void judgeHeaderRead(int result, const Text& fileName) {
    if (result == headerNotOpened)
        showMessage(fill(tr("Fehler beim Öffnen von %s"), shownName(fileName.c_str())));
    else if (result != 0) fatalError(result, "readHeaderName");
}

PartHeader partHeaderOf(const Text& fileName) {
    PartHeader header{};
    judgeHeaderRead(readPartHeader(fileName, &header), fileName);
    return header;
}

Text correctionTargetOf(const Text& fileName) {
    Text target;
    judgeHeaderRead(readCorrectionTarget(fileName, &target), fileName);
    return target;
}
