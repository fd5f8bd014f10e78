// Stamps of the clock and of files, and the age test.

#include "select/stamp.h"

#include "run/console.h"
#include "run/end.h"
#include "run/run_state.h"

namespace {

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && isLeapYear(y)) ? 29 : days[m - 1];
}

// Orders two date-times field by field; negative, zero or positive.
int compareDateTime(const platform::DateTime& a, const platform::DateTime& b) {
    const int fa[6] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int fb[6] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    for (int i = 0; i < 6; i++) {
        if (fa[i] != fb[i]) return fa[i] < fb[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace

PackedStamp packStamp(const platform::DateTime& when) {
    static const platform::DateTime first{1980, 1, 1, 0, 0, 0, 0};
    static const platform::DateTime last{2107, 12, 31, 23, 59, 58, 0};
    const platform::DateTime& t =
        compareDateTime(when, first) < 0 ? first : (compareDateTime(when, last) > 0 ? last : when);
    auto field = [](int v) { return static_cast<PackedStamp>(v); };
    PackedStamp date = field(t.year - 1980) << 9 | field(t.month) << 5 | field(t.day);
    PackedStamp time = field(t.hour) << 11 | field(t.minute) << 5 | field(t.second / 2);
    return date << 16 | time;
}

platform::DateTime minutesBefore(const platform::DateTime& when, int minutes) {
    platform::DateTime t = when;
    t.minute -= minutes;
    while (t.minute < 0) {
        t.minute += 60;
        if (--t.hour >= 0) continue;
        t.hour += 24;
        if (--t.day >= 1) continue;
        if (--t.month < 1) {
            t.month = 12;
            t.year--;
        }
        t.day = daysInMonth(t.year, t.month);
    }
    return t;
}

void takeStartStamp() {
    platform::DateTime now{};
    platform::clockNow(&now);
    runState.startStamp = packStamp(now);
    runState.cutoffStamp =
        runState.flags.recentOnly ? packStamp(minutesBefore(now, recentMinutes)) : runState.startStamp;
}

bool isFileNewer(Text name, StampChoice choice) {
    platform::TextFile file{};
    if (platform::textOpen(name.c_str(), &file) != 0) {
        showMessage(compose("Fehler beim Öffnen von ", name));
        return false;
    }
    platform::DateTime lastWrite{};
    PackedStamp stamp = platform::textStamp(&file, &lastWrite) == 0 ? packStamp(lastWrite) : 0;
    int err = platform::textClose(&file);
    if (err != 0) fatalError(err, "isFileNewer");
    // Unsigned, so stamps from 2044 on (year field 64 and more) are not taken for old ones.
    return stamp >= (choice == againstStart ? runState.startStamp : runState.cutoffStamp);
}
