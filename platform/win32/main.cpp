// Process entry on Windows: hands over to the platform layer, which reads the command line
// itself (GetCommandLineW), and runs the program. Nothing else belongs here.

#include "platform/platform.h"
#include "run/driver.h"

int main(int argc, char** argv) {
    platform::platformInit(argc, argv);
    runMain();
}
