// zwirb.exe with room for two aliased files only, for whole runs past the bound of the alias
// table (its full room is more files than Wine makes in a test's time). Test code only; never
// installed.

#include "platform/common/name_view.h"
#include "platform/platform.h"
#include "run/driver.h"

int main(int argc, char** argv) {
    platform::namesSetRoom(2);
    platform::platformInit(argc, argv);
    runMain();
}
