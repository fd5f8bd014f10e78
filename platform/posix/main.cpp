// Process entry on POSIX: hands the parameters to the platform layer and runs the program.
// Nothing else belongs here.

#include "platform/platform.h"
#include "run/driver.h"

int main(int argc, char** argv) {
    platform::platformInit(argc, argv);
    runMain();
}
