// The keyboard on POSIX: standard input read one key at a time, the break key seen as SIGINT.
// No heap, no exceptions, no messages; a break or the end of input is reported, never acted on.
//
// Off a terminal every byte is a key and LF reads as Enter (13). On a terminal the bytes are
// decoded into the key readings a PC keyboard gives:
//   CR or LF                   13 (Enter)
//   ESC and nothing within escWaitMs   27 (Esc)
//   ESC O x                    x: P Q R S = F1..F4; A B C D = Up Down Right Left; H F = Home End
//                              (digits and ';' before x, a modifier, are skipped)
//   ESC [ params final         final '~' by the first parameter: 1 or 7 Home, 2 Ins, 3 Del,
//                              4 or 8 End, 5 PgUp, 6 PgDn, 11..15 F1..F5, 17..21 F6..F10,
//                              23 F11, 24 F12; final A B C D H F as after ESC O, and P Q R S
//                              F1..F4; further parameters (";5" for Ctrl) are ignored
//   ESC [ [ x                  Linux console: x = A..E are F1..F5
// A special key reads as 0 and then, at the next call, its scan code (platform/common/scan_codes.h).
// Any other escape sequence, Alt+key (ESC and a key) among them, is swallowed whole and reads
// as 0 then 0, which answers no question; ESC and a control byte (ESC, CR) read as 27 and that
// key. A UTF-8 character reads as its code point; a cut-off one as its first byte (so a Latin-1
// terminal still gives its letters), an overlong or surrogate one as U+FFFD.

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include <pthread.h>
#include <signal.h>
#include <sys/select.h>
#include <unistd.h>

#include "platform/common/scan_codes.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/text.h"

namespace platform {

namespace {

// Standard input.
constexpr int keyboardFd = 0;

// How long a byte after ESC may take to count as part of a sequence rather than a lone Esc.
constexpr int escWaitMs = 50;
// A time-out of nextByte meaning no limit.
constexpr int waitForever = -1;

// No scan code owed.
constexpr int scanNone = -1;

// The scan code owed to the next call after a 0 was read.
int pendingScan = scanNone;
// A byte read too far (the start of the next key), given out before reading again.
int pushedByte = -1;

// What waiting for one byte came to.
enum Wait { gotByte, timedOut, gotBreak, gotEnd, gotError };

// Waits for one byte at most timeoutMs (waitForever: no limit). SIGINT is blocked except inside
// pselect, so a break that comes just before the wait cannot be missed.
Wait nextByte(int timeoutMs, unsigned char* byte, int* err) {
    if (pushedByte >= 0) {
        *byte = static_cast<unsigned char>(pushedByte);
        pushedByte = -1;
        return gotByte;
    }
    sigset_t breakOnly;
    sigset_t before;
    sigemptyset(&breakOnly);
    // In stop mode every signal that asks for a stop ends the wait as the break key does.
    if (posix::stopMode()) posix::stopSignals(&breakOnly);
    sigaddset(&breakOnly, SIGINT);
    pthread_sigmask(SIG_BLOCK, &breakOnly, &before);
    sigset_t during = before;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        if (sigismember(&breakOnly, sig) == 1) sigdelset(&during, sig);
    }
    Wait result = gotError;
    for (;;) {
        if (posix::breakNoted() || posix::stopNoted()) {
            result = gotBreak;
            break;
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(keyboardFd, &readable);
        struct timespec limit {};
        limit.tv_sec = timeoutMs / 1000;
        limit.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
        int ready = pselect(keyboardFd + 1, &readable, nullptr, nullptr,
                            timeoutMs == waitForever ? nullptr : &limit, &during);
        if (ready < 0) {
            if (errno == EINTR) continue;
            *err = errno;
            break;
        }
        if (ready == 0) {
            result = timedOut;
            break;
        }
        // One byte per read: the rest of the input stays for the decoder, which shares it.
        ssize_t got = read(keyboardFd, byte, 1);
        if (got == 1) {
            result = gotByte;
            break;
        }
        if (got == 0) {
            result = gotEnd;
            break;
        }
        if (errno == EINTR || errno == EAGAIN) continue;
        *err = errno;
        break;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return result;
}

// What one decoding step found: a reading, a special key (scan code), or a status.
struct Decoded {
    int status;  // KeyStatus
    int value;   // the reading, or the scan code when special
    bool special;
};

// A reading given as it is, and a special key given as 0 and then its scan code.
Decoded plain(int value) { return Decoded{keyOk, value, false}; }
Decoded special(int code) { return Decoded{keyOk, code, true}; }

// A key of a sequence and the scan code it reads as.
struct KeyScan {
    int key;
    int code;
};
// The final letters of ESC O x and ESC [ ... x.
constexpr KeyScan finals[] = {
    {'A', scan::up},  {'B', scan::down}, {'C', scan::right},  {'D', scan::left},   {'H', scan::home},
    {'F', scan::end}, {'P', scan::f1},   {'Q', scan::f1 + 1}, {'R', scan::f1 + 2}, {'S', scan::f1 + 3}};
// The numbers of ESC [ number ~ but for the function keys.
constexpr KeyScan tildes[] = {{1, scan::home}, {7, scan::home}, {2, scan::insert}, {3, scan::del},
                              {4, scan::end},  {8, scan::end},  {5, scan::pageUp}, {6, scan::pageDown},
                              {23, scan::f11}, {24, scan::f12}};

template <std::size_t N>
int scanOf(const KeyScan (&table)[N], int key) {
    for (const KeyScan& k : table) {
        if (k.key == key) return k.code;
    }
    return scan::unknown;
}

// The scan code for ESC [ number ~: 11 to 15 are F1 to F5, 17 to 21 F6 to F10.
int tildeScan(int number) {
    if (number >= 11 && number <= 15) return scan::f1 + (number - 11);
    if (number >= 17 && number <= 21) return scan::f1 + 5 + (number - 17);
    return scanOf(tildes, number);
}

// A sequence that stopped early: a byte that cannot belong to it is kept for the next key.
Decoded brokenSequence(Wait wait, unsigned char byte, int err) {
    if (wait == gotBreak) return Decoded{keyBreak, 0, false};
    if (wait == gotError) return Decoded{keyError, err, false};
    if (wait == gotByte) pushedByte = byte;
    return special(scan::unknown);
}

// After ESC [ : parameters 0x30..0x3F, intermediates 0x20..0x2F, one final byte 0x40..0x7E.
Decoded readCsi() {
    unsigned char byte = 0;
    int err = 0;
    Wait wait = nextByte(escWaitMs, &byte, &err);
    if (wait != gotByte) return brokenSequence(wait, byte, err);
    if (byte == '[') {
        wait = nextByte(escWaitMs, &byte, &err);
        if (wait != gotByte) return brokenSequence(wait, byte, err);
        return special(byte >= 'A' && byte <= 'E' ? scan::f1 + (byte - 'A') : scan::unknown);
    }
    int first = 0;
    bool inFirst = true;
    for (;;) {
        if (byte >= '0' && byte <= '9') {
            if (inFirst && first < 1000) first = first * 10 + (byte - '0');
        } else if (byte >= 0x30 && byte <= 0x3F) {
            inFirst = false;
        } else if (byte >= 0x20 && byte <= 0x2F) {
            inFirst = false;
        } else if (byte >= 0x40 && byte <= 0x7E) {
            return special(byte == '~' ? tildeScan(first) : scanOf(finals, byte));
        } else {
            return brokenSequence(gotByte, byte, 0);
        }
        wait = nextByte(escWaitMs, &byte, &err);
        if (wait != gotByte) return brokenSequence(wait, byte, err);
    }
}

// After ESC O : an optional modifier (digits, ';') and one final byte.
Decoded readSs3() {
    unsigned char byte = 0;
    int err = 0;
    for (;;) {
        Wait wait = nextByte(escWaitMs, &byte, &err);
        if (wait != gotByte) return brokenSequence(wait, byte, err);
        if ((byte >= '0' && byte <= '9') || byte == ';') continue;
        if (byte >= 0x40 && byte <= 0x7E) return special(scanOf(finals, byte));
        return brokenSequence(gotByte, byte, 0);
    }
}

// The rest of a UTF-8 character whose first byte is lead.
Decoded readUtf8(unsigned char lead) {
    unsigned char bytes[4] = {lead, 0, 0, 0};
    const std::size_t length = utf8Length(lead);
    if (length < 2) return plain(lead);
    for (std::size_t i = 1; i < length; i++) {
        int err = 0;
        Wait wait = nextByte(escWaitMs, &bytes[i], &err);
        if (wait == gotBreak) return Decoded{keyBreak, 0, false};
        if (wait == gotError) return Decoded{keyError, err, false};
        if (wait != gotByte) return plain(lead);
        if (!continuesUtf8(bytes[i])) {
            pushedByte = bytes[i];
            return plain(lead);
        }
    }
    const long code = utf8Code(bytes);
    return plain(code < 0 ? 0xFFFD : static_cast<int>(code));
}

// After ESC: a lone Esc, a sequence, or Alt and a key.
Decoded readEscape() {
    unsigned char byte = 0;
    int err = 0;
    Wait wait = nextByte(escWaitMs, &byte, &err);
    if (wait == gotBreak) return Decoded{keyBreak, 0, false};
    if (wait == gotError) return Decoded{keyError, err, false};
    if (wait != gotByte) return plain(27);
    if (byte == '[') return readCsi();
    if (byte == 'O') return readSs3();
    if (byte < 0x20 || byte == 0x7F) {
        // Esc and then another control key (Esc again, Enter) quickly: a lone Esc, and the
        // next key starts anew.
        pushedByte = byte;
        return plain(27);
    }
    if (byte >= 0xC0) {
        Decoded rest = readUtf8(byte);
        if (rest.status != keyOk) return rest;
    }
    return special(scan::unknown);
}

// One key: from a terminal decoded as the file header says; off a terminal a byte, LF read as
// Enter.
Decoded readOneKey(bool terminal) {
    unsigned char byte = 0;
    int err = 0;
    Wait wait = nextByte(waitForever, &byte, &err);
    if (wait == gotBreak) return Decoded{keyBreak, 0, false};
    if (wait == gotEnd) return Decoded{keyEnd, 0, false};
    if (wait != gotByte) return Decoded{keyError, err, false};
    if (byte == '\r' || byte == '\n') return plain(13);
    if (!terminal) return plain(byte);
    if (byte == 27) return readEscape();
    if (byte >= 0x80) return readUtf8(byte);
    return plain(byte);
}

}  // namespace

int readKey(int* code) {
    if (posix::breakNoted() || posix::stopNoted()) return keyBreak;
    if (pendingScan != scanNone) {
        *code = pendingScan;
        pendingScan = scanNone;
        return keyOk;
    }
    // Decided at every read: the mode found now is the one given back right after.
    bool terminal = posix::terminalEnterKeyMode() == 0;
    Decoded key = readOneKey(terminal);
    posix::terminalRestore();
    if (key.status == keyError) {
        *code = key.value;
        return keyError;
    }
    if (key.status != keyOk) return key.status;
    if (key.special) {
        pendingScan = key.value;
        *code = 0;
    } else {
        *code = key.value;
    }
    return keyOk;
}

}  // namespace platform
