/*
 * Builds the CP949 text of a move-time record from a time-record reply, names its file from a date
 * and slot, and writes it with retries. MoveTimeText turns consecutive server stamps into per-move
 * durations with Span, which undoes the stamps' wrap. The lunch break is left out of the move
 * played after it.
 */
#include "client/game/MoveTimeRecord.h"

#include "platform/core/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace {

// The server's stamps wrap at this span, not at 2^32.
constexpr int64_t kStampWrap = 4294080;

// Example: from 4294000 to 20 gives -4293980, plus 4294080 is 100.
int64_t Span(int32_t from, int32_t to)
{
    int64_t d = int64_t(to) - int64_t(from);
    if (d < 0) d += kStampWrap;
    return d;
}

}  // namespace

std::string MoveTimeText(const TTimeRecordPacket& reply, std::string_view title,
    std::string_view black, std::string_view white)
{
    const std::string crlf = "\r\n";
    std::string out;
    out += title;
    out += crlf;
    out += Utf8ToCp949("흑 : ");
    out += black;
    out += Utf8ToCp949("    백 : ");
    out += white;
    out += crlf;

    // Never reads more stamps than the packet's array holds; a Count of 0 or less gives no move
    // lines and a total of 0.
    const int m = std::min<int>(reply.Count, int(kMaxTimeStamps));
    const int32_t lunchMove = reply.LunchAfterMove;
    int64_t total = 0;
    auto stamp = [&](int k) { return reply.Stamps[size_t(k - 1)]; };
    for (int n = 1; n <= m; ++n) {
        int64_t t;
        // Move 1 runs from StartStamp; this branch is checked before the lunch one.
        if (n == 1)
            t = Span(reply.StartStamp, stamp(1));
        else if (int64_t(n) == int64_t(lunchMove) + 1)
            t = Span(stamp(n - 1), reply.LunchStart) + Span(reply.LunchEnd, stamp(n));
        else
            t = Span(stamp(n - 1), stamp(n));
        total += t;
        char line[64];
        // Each line is number, minutes, seconds: 125 seconds for move 3 gives "3,2 : 5", with
        // seconds not zero-padded.
        std::snprintf(
            line, sizeof line, "%d,%lld : %lld", n, (long long)(t / 60), (long long)(t % 60));
        out += line;
        out += crlf;
    }
    out += Utf8ToCp949("봉수 : ") + std::to_string(lunchMove) + crlf;
    char line[64];
    std::snprintf(line, sizeof line, " : %lld", (long long)(total % 60));
    out += Utf8ToCp949("총사용시간 : ") + std::to_string(total / 60) + line + crlf;
    return out;
}

std::string MoveTimeFileName(std::string_view folder, std::string_view shortDate, int slot)
{
    std::string date(shortDate);
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    std::string name(folder);
    // An empty folder yields a bare file name; slot is 0-based, so slot 0 is written as 1.
    if (!name.empty() && name.back() != '/') name += '/';
    name += date + "_" + std::to_string(slot + 1) + "(착수시간).txt";
    return name;
}

bool WriteMoveTimeFile(const std::string& path, std::string_view bytes, int attempts)
{
    // At least one attempt is made even when attempts is 0 or less. Each retry follows at once,
    // and success is judged after close, so a failed flush counts as a failure.
    for (int i = 0; i < std::max(1, attempts); ++i) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        if (!f) continue;
        f.write(bytes.data(), std::streamsize(bytes.size()));
        f.close();
        if (f) return true;
    }
    return false;
}
