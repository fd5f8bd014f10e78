// The process entry on every system: hands the parameters to the platform layer (which on
// Windows reads the command line itself) and runs the program. Nothing else belongs here.

#include "platform/platform.h"
#include "run/driver.h"

int main(int argc, char** argv) {
    platform::platformInit(argc, argv);
    runMain();
}
