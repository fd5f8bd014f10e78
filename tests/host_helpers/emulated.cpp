// Test helper for a cross build: a program of the build machine that stands for one foreign
// program of the build (zwirb, the key probe) and starts it under the emulator, with its own
// arguments, environment, descriptors and process id (the emulator replaces it), so a test, the
// job shell or a script can start the foreign program as it starts any other. The emulator's
// words and the foreign program's path are compiled in (emulated_program.h, made by the build).

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "emulated_program.h"

int main(int argc, char** argv) {
    std::vector<char*> words;
    for (const char* word : emulatorWords) words.push_back(const_cast<char*>(word));
    // The foreign program sees the name it was started by as its argv[0].
    words.push_back(const_cast<char*>("-0"));
    words.push_back(argc > 0 ? argv[0] : const_cast<char*>(foreignProgram));
    // A copy of the starter made for another user has a copy of the foreign program beside it
    // (NAME.foreign): the build folder may lie where that user cannot enter.
    std::string beside = argc > 0 ? std::string(argv[0]) + ".foreign" : std::string();
    const bool copied = !beside.empty() && access(beside.c_str(), R_OK) == 0;
    words.push_back(copied ? &beside[0] : const_cast<char*>(foreignProgram));
    for (int i = 1; i < argc; ++i) words.push_back(argv[i]);
    words.push_back(nullptr);
    execv(words[0], words.data());
    std::perror(words[0]);
    return 127;
}
