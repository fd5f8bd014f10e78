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
// A special key reads as 0 and then, at the next call, its scan code: F1..F10 59..68, F11 133,
// F12 134, Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82, Del 83.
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

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {

namespace {

// Standard input.
constexpr int keyboardFd = 0;

// How long a byte after ESC may take to count as part of a sequence rather than a lone Esc.
constexpr int escWaitMs = 50;
// A time-out of nextByte meaning no limit.
constexpr int waitForever = -1;

// No scan code owed; the scan code of a key that answers no question.
constexpr int scanNone = -1;
constexpr int scanUnknown = 0;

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
Decoded special(int scan) { return Decoded{keyOk, scan, true}; }

// The scan code for the final byte of ESC O x or ESC [ ... x (letters only).
int cursorScan(unsigned char final) {
    switch (final) {
        case 'A':
            return 72;
        case 'B':
            return 80;
        case 'C':
            return 77;
        case 'D':
            return 75;
        case 'H':
            return 71;
        case 'F':
            return 79;
        case 'P':
            return 59;
        case 'Q':
            return 60;
        case 'R':
            return 61;
        case 'S':
            return 62;
        default:
            return scanUnknown;
    }
}

// The scan code for ESC [ number ~.
int tildeScan(int number) {
    switch (number) {
        case 1:
        case 7:
            return 71;
        case 2:
            return 82;
        case 3:
            return 83;
        case 4:
        case 8:
            return 79;
        case 5:
            return 73;
        case 6:
            return 81;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return 59 + (number - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return 64 + (number - 17);
        case 23:
            return 133;
        case 24:
            return 134;
        default:
            return scanUnknown;
    }
}

// A sequence that stopped early: a byte that cannot belong to it is kept for the next key.
Decoded brokenSequence(Wait wait, unsigned char byte, int err) {
    if (wait == gotBreak) return Decoded{keyBreak, 0, false};
    if (wait == gotError) return Decoded{keyError, err, false};
    if (wait == gotByte) pushedByte = byte;
    return special(scanUnknown);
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
        return special(byte >= 'A' && byte <= 'E' ? 59 + (byte - 'A') : scanUnknown);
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
            return special(byte == '~' ? tildeScan(first) : cursorScan(byte));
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
        if (byte >= 0x40 && byte <= 0x7E) return special(cursorScan(byte));
        return brokenSequence(gotByte, byte, 0);
    }
}

// The rest of a UTF-8 character whose first byte is lead.
Decoded readUtf8(unsigned char lead) {
    int more = 0;
    int value = 0;
    int least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3, value = lead & 0x07, least = 0x10000;
    } else {
        return plain(lead);
    }
    for (int i = 0; i < more; i++) {
        unsigned char byte = 0;
        int err = 0;
        Wait wait = nextByte(escWaitMs, &byte, &err);
        if (wait == gotBreak) return Decoded{keyBreak, 0, false};
        if (wait == gotError) return Decoded{keyError, err, false};
        if (wait != gotByte) return plain(lead);
        if ((byte & 0xC0) != 0x80) {
            pushedByte = byte;
            return plain(lead);
        }
        value = (value << 6) | (byte & 0x3F);
    }
    bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < least || value > 0x10FFFF || surrogate) return plain(0xFFFD);
    return plain(value);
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
    return special(scanUnknown);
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
