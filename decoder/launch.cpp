// Decoder search and start. The decoder gets an argument vector, never a shell command line,
// so no character of a file name is ever interpreted.

#include "decoder/launch.h"

#include "platform/platform.h"
#include "run/console.h"
#include "run/end.h"
#include "run/run_state.h"

namespace {

// A program is looked for as the system starts it, by its exact name; other files are found
// regardless of case.
bool counts(const Text& path, bool programOnly) {
    platform::FileInfo info = programOnly ? platform::programInfo(path.c_str()) : platform::fileInfo(path.c_str());
    return info.kind == platform::kindFile && (!programOnly || info.executable);
}

constexpr int maxOptionWords = 6;  // ten bytes of options hold at most five words

// The file's word on the decoder's command line: its real spelling, never read as an option.
char fileWord[platform::pathCapacity + 2];

}  // namespace

Text searchDirList(Text name, Text list, bool programOnly) {
    if (counts(name, programOnly)) return name;
    const char listSep = platform::listSeparator();
    const char dirSep = platform::dirSeparator();
    std::size_t start = 0;
    if (list.empty()) return Text();
    for (;;) {
        std::size_t end = start;
        while (end < list.length() && list.at(end) != listSep) end++;
        Text candidate;
        if (end > start) {
            candidate.assign(list.c_str() + start, end - start);
            // A drive alone ("A:") stands for that drive's current directory: the name follows.
            const char last = candidate.at(candidate.length() - 1);
            if (last != dirSep && last != ':') candidate.append(dirSep);
        }
        candidate.append(name);
        if (counts(candidate, programOnly)) return candidate;
        if (end >= list.length()) break;
        start = end + 1;
    }
    return Text();
}

bool locateDecoder(Text list) {
    const char* name = platform::decoderFileName();
    BoundedString<79> found = searchDirList(name, list, true);
    if (found.empty()) {
        const char* path = platform::envValue("PATH");
        if (path != nullptr) found = searchDirList(name, path, true);
    }
    if (found.empty()) return true;
    runState.decoderPath = found;
    return false;
}

OutcomeCode runDecoder(Text fileName, bool extract) {
    Text path(runState.decoderPath);
    Text options(runState.decoderOptions);
    const char* argv[3 + maxOptionWords + 1];
    int argc = 0;
    argv[argc++] = path.c_str();
    if (platform::fileArgument(fileName.c_str(), fileWord, sizeof fileWord) != 0) {
        showMessage("Fehler beim Aufruf von 7PLUS");
        endProgram(1);
    }
    argv[argc++] = fileWord;
    if (extract) argv[argc++] = "-x";
    // Split the options at their blanks, in place.
    for (std::size_t i = 0; i < options.length() && argc < 3 + maxOptionWords;) {
        while (i < options.length() && options.data[i] == ' ') options.data[i++] = '\0';
        if (i >= options.length()) break;
        argv[argc++] = options.data + i;
        while (i < options.length() && options.data[i] != ' ') i++;
    }
    argv[argc] = nullptr;

    int err = platform::consoleFlush();
    if (err != 0) fatalError(err, "runDecoder");
    platform::ProgramResult result{};
    if (platform::runProgram(path.c_str(), argv, &result) != 0) {
        showMessage("Fehler beim Aufruf von 7PLUS");
        endProgram(1);
    }
    return static_cast<OutcomeCode>(result.kind * 256 + (result.exitCode & 0xFF));
}
