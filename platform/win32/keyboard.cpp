// The keyboard on Windows: one key at a time without echo, the break key seen by the control
// handler. No heap, no exceptions, no messages; a break or the end of input is reported, never
// acted on.
//
// On a console the key-down events of ReadConsoleInputW are read:
//   Esc (virtual key 27)            27, whatever character the event carries
//   Enter (virtual key 13)          13
//   a key with a character          the character's UTF-8 bytes, one reading each (a pair of
//                                   UTF-16 surrogates, in two events, is one character)
//   Shift, Ctrl, Alt, the Windows and lock keys alone    no reading
//   Ctrl-Break (virtual key 3), and Ctrl-C where the console hands it over as a key
//                                   the break key: noted, and the read ends with keyBreak
//   any other key                   0, then at the next read its PC scan code
//                                   (platform/common/scan_codes.h); else the scan code the
//                                   event carries
// A redirected input is read as bytes: every byte is a key, CR and LF read as Enter (13).
// The break key ends a wait on either.

#include <windows.h>

#include "platform/common/scan_codes.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

// Readings owed to the next calls: the rest of a character's bytes, or a scan code after 0.
int owed[4];
int owedCount = 0;
int owedPos = 0;
// The first half of a surrogate pair, waiting for its second.
wchar_t highSurrogate = 0;

void owe(int reading) { owed[owedCount++] = reading; }

// The scan code of a key without a character, by its virtual key.
int scanOf(WORD virtualKey, WORD scanCode) {
    struct KeyScan {
        WORD virtualKey;
        int code;
    };
    constexpr KeyScan keys[] = {{VK_F11, scan::f11},       {VK_F12, scan::f12},       {VK_HOME, scan::home},
                                {VK_UP, scan::up},         {VK_PRIOR, scan::pageUp},  {VK_LEFT, scan::left},
                                {VK_RIGHT, scan::right},   {VK_END, scan::end},       {VK_DOWN, scan::down},
                                {VK_NEXT, scan::pageDown}, {VK_INSERT, scan::insert}, {VK_DELETE, scan::del}};
    if (virtualKey >= VK_F1 && virtualKey <= VK_F10) return scan::f1 + (virtualKey - VK_F1);
    for (const KeyScan& k : keys) {
        if (k.virtualKey == virtualKey) return k.code;
    }
    return scanCode;
}

bool isModifier(WORD virtualKey) {
    constexpr WORD modifiers[] = {VK_SHIFT,    VK_CONTROL,  VK_MENU,    VK_LSHIFT, VK_RSHIFT,
                                  VK_LCONTROL, VK_RCONTROL, VK_LMENU,   VK_RMENU,  VK_LWIN,
                                  VK_RWIN,     VK_CAPITAL,  VK_NUMLOCK, VK_SCROLL};
    for (WORD modifier : modifiers) {
        if (modifier == virtualKey) return true;
    }
    return false;
}

// Puts the UTF-8 bytes of a code point into owed.
void oweCharacter(unsigned long c) {
    if (c < 0x80) {
        owe(static_cast<int>(c));
    } else if (c < 0x800) {
        owe(static_cast<int>(0xC0 | (c >> 6)));
        owe(static_cast<int>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        owe(static_cast<int>(0xE0 | (c >> 12)));
        owe(static_cast<int>(0x80 | ((c >> 6) & 0x3F)));
        owe(static_cast<int>(0x80 | (c & 0x3F)));
    } else {
        owe(static_cast<int>(0xF0 | (c >> 18)));
        owe(static_cast<int>(0x80 | ((c >> 12) & 0x3F)));
        owe(static_cast<int>(0x80 | ((c >> 6) & 0x3F)));
        owe(static_cast<int>(0x80 | (c & 0x3F)));
    }
}

// The break key as a key event: Ctrl-Break, or Ctrl-C that the console left unprocessed.
bool isBreakKey(const KEY_EVENT_RECORD& key) {
    const bool ctrl = (key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    return key.wVirtualKeyCode == VK_CANCEL || (ctrl && key.wVirtualKeyCode == 'C');
}

// Turns one key-down event into readings (owed); false when it gives none.
bool takeKey(const KEY_EVENT_RECORD& key) {
    const WORD vk = key.wVirtualKeyCode;
    const wchar_t ch = key.uChar.UnicodeChar;
    if (vk == VK_ESCAPE) {
        owe(27);
        return true;
    }
    if (vk == VK_RETURN) {
        owe(13);
        return true;
    }
    if (ch >= 0xD800 && ch <= 0xDBFF) {
        highSurrogate = ch;
        return false;
    }
    if (ch >= 0xDC00 && ch <= 0xDFFF) {
        if (highSurrogate == 0) return false;
        unsigned long c = 0x10000 + ((static_cast<unsigned long>(highSurrogate) - 0xD800) << 10) +
                          (static_cast<unsigned long>(ch) - 0xDC00);
        highSurrogate = 0;
        oweCharacter(c);
        return true;
    }
    highSurrogate = 0;
    if (ch != 0) {
        oweCharacter(ch);
        return true;
    }
    if (isModifier(vk)) return false;
    owe(0);
    owe(scanOf(vk, key.wVirtualScanCode));
    return true;
}

// Waits for a key on the console. keyOk with readings owed, keyBreak, or keyError.
int readConsoleKey(HANDLE input, int* code) {
    HANDLE waits[2] = {input, static_cast<HANDLE>(win32::breakEvent())};
    const DWORD count = waits[1] != nullptr ? 2 : 1;
    for (;;) {
        if (win32::breakNoted() || win32::stopNoted()) return keyBreak;
        DWORD woke = WaitForMultipleObjects(count, waits, FALSE, INFINITE);
        if (woke == WAIT_FAILED) {
            *code = static_cast<int>(GetLastError());
            return keyError;
        }
        if (woke != WAIT_OBJECT_0) continue;  // the break event: seen at the top
        INPUT_RECORD record{};
        DWORD got = 0;
        if (!ReadConsoleInputW(input, &record, 1, &got)) {
            *code = static_cast<int>(GetLastError());
            return keyError;
        }
        if (got != 1 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        if (isBreakKey(record.Event.KeyEvent)) {
            win32::noteBreak();
            return keyBreak;
        }
        if (takeKey(record.Event.KeyEvent)) return keyOk;
    }
}

// One byte of a redirected input. keyOk with the reading owed, keyEnd, keyBreak or keyError.
int readInputByte(HANDLE input, int* code) {
    if (win32::breakNoted() || win32::stopNoted()) return keyBreak;
    unsigned char byte = 0;
    DWORD got = 0;
    win32::byteWaitStarts();
    const BOOL read = win32::breakNoted() ? FALSE : ReadFile(input, &byte, 1, &got, nullptr);
    win32::byteWaitEnded();
    if (!read) {
        const DWORD err = GetLastError();
        if (win32::breakNoted() || win32::stopNoted()) return keyBreak;
        if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return keyEnd;
        *code = static_cast<int>(err);
        return keyError;
    }
    if (got == 0) return keyEnd;
    owe(byte == '\r' || byte == '\n' ? 13 : byte);
    return keyOk;
}

}  // namespace

namespace win32 {

bool keyWaiting(void* console) {
    HANDLE input = static_cast<HANDLE>(console);
    for (;;) {
        INPUT_RECORD record{};
        DWORD got = 0;
        if (!PeekConsoleInputW(input, &record, 1, &got) || got == 0) return false;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            !isModifier(record.Event.KeyEvent.wVirtualKeyCode)) {
            return true;
        }
        if (!ReadConsoleInputW(input, &record, 1, &got)) return false;
    }
}

}  // namespace win32

int readKey(int* code) {
    if (win32::breakNoted() || win32::stopNoted()) return keyBreak;
    if (owedPos < owedCount) {
        *code = owed[owedPos++];
        return keyOk;
    }
    owedCount = 0;
    owedPos = 0;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return keyEnd;
    DWORD mode = 0;
    int status = GetConsoleMode(input, &mode) ? readConsoleKey(input, code) : readInputByte(input, code);
    if (status != keyOk) return status;
    *code = owed[owedPos++];
    return keyOk;
}

}  // namespace platform
