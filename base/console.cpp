// Console forms over the platform's console. Every write checks the break key first and every
// failure ends the program, so no caller needs to look at a result.

#include "base/console.h"

#include <cstring>

#include "base/end.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace {

// The break key noted while the program ran: "^C", a line end, status 255. Errors writing
// these last characters do not matter any more.
void actOnBreak() {
    platform::consoleWrite("^C", 2);
    platform::consoleLineEnd();
    endProgram(255);
}

void checkBreak() {
    if (platform::breakPending()) actOnBreak();
    writeDueHeading();
}

void check(int err, const char* place) {
    if (err != 0) fatalError(err, place);
}

}  // namespace

Text shownName(const char* name) {
    Text shown;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != '\0';) {
        const long code = platform::utf8Code(p);
        const std::size_t length = code < 0 ? 1 : platform::utf8Length(*p);
        const bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F);
        if (control) shown.append('?');
        else shown.append(reinterpret_cast<const char*>(p), length);
        p += length;
    }
    return shown;
}

void writeDueHeading() {
    WatchState& w = runState.watch;
    w.shown = true;
    if (!w.headingDue) return;
    w.headingDue = false;
    check(platform::consoleWrite(w.heading.c_str(), w.heading.length()), "writeText");
    check(platform::consoleLineEnd(), "writeText");
}

void writeText(const char* text) {
    checkBreak();
    const char* p = text;
    for (;;) {
        const char* pair = std::strstr(p, "\r\n");
        std::size_t n = pair ? static_cast<std::size_t>(pair - p) : std::strlen(p);
        if (n > 0) check(platform::consoleWrite(p, n), "writeText");
        if (!pair) break;
        check(platform::consoleLineEnd(), "writeText");
        p = pair + 2;
    }
}

void writeShownName(const char* name) {
    // Pieces end before a byte that starts a character, so a sequence is shown as a whole; a
    // run of stray continuation bytes is no character and may be parted anywhere.
    constexpr std::size_t piece = 200;
    for (const char* p = name; *p != '\0';) {
        std::size_t n = std::strlen(p);
        if (n > piece) {
            n = piece;
            for (std::size_t back = 0; back < 3 && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80; back++)
                n--;
        }
        Text part;
        part.assign(p, n);
        writeText(shownName(part.c_str()).c_str());
        p += n;
    }
}

void lineEnd() {
    checkBreak();
    check(platform::consoleLineEnd(), "lineEnd");
}

void writeLine(const char* text) {
    writeText(text);
    lineEnd();
}

void setIntensity(bool high) {
    checkBreak();
    check(platform::consoleIntensity(high), "setIntensity");
}

void showMessage(Text text) {
    setIntensity(true);
    lineEnd();
    writeLine(text.c_str());
    setIntensity(false);
}

void showPrompt(Text text) {
    setIntensity(true);
    lineEnd();
    writeText(text.c_str());
    setIntensity(false);
}

void drawRule() {
    for (int i = 0; i < 44; i++) writeText("═");
}

void showBanner() {
    constexpr std::size_t titleColumns = 44;
    Text title = fill(tr("Zwirbelhut - Version %s"), ZWIRB_VERSION);
    std::size_t columns = textColumns(title.c_str());
    if (columns > titleColumns) columns = titleColumns;
    std::size_t left = (titleColumns - columns) / 2;
    Text line = compose("║");
    for (std::size_t i = 0; i < left; i++) line.append(' ');
    line.append(title);
    for (std::size_t i = left + columns; i < titleColumns; i++) line.append(' ');
    line.append("║");
    writeText("╔");
    drawRule();
    writeLine("╗");
    writeLine(line.c_str());
    writeText("╚");
    drawRule();
    writeLine("╝");
}

int waitForKey() {
    checkBreak();
    stopIfRequested();
    check(platform::consoleFlush(), "waitForKey");
    int code = 0;
    switch (platform::readKey(&code)) {
        case platform::keyOk:
            break;
        case platform::keyError:
            fatalError(code, "waitForKey");
        default:  // the break key, or an input that has ended and will never answer
            stopIfRequested();
            actOnBreak();
    }
    return upper(code);
}
