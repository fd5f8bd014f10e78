// Reading the name out of the header line of a file the decoder wrote: the original name of an
// encoded part file, and the target name of a correction file. The names are cut by columns.
#pragma once

#include "run/bounded_string.h"

// The name from the first line with "go_7+" in columns 2-6, from column 20 on; "" without one.
// A file that cannot be opened shows "Fehler beim Öffnen von " + name. A read error is fatal.
Text readOriginalName(Text fileName);
// The name from the first line starting "7PLUS correction:", from column 19 on; "" without one.
Text readCorrectionTarget(Text fileName);
