// The rate meter of a running download and how sizes, rates and times read; the clock's
// readings are fed in, so nothing here waits.
#include "qstring_printer.h"
#include "update/transfer_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace qor;

namespace {

constexpr qint64 kTick = 50; // the update window's sampling

} // namespace

TEST(TransferRate, ASteadyFeedGivesItsRateAndTheTimeLeft) {
    TransferRate meter;
    EXPECT_FALSE(meter.bytesPerSecond());
    EXPECT_FALSE(meter.secondsLeft(1000));
    // 1 MB/s from 10 MB already done; the clock does not start at 0.
    qint64 done = 10'000'000;
    for (qint64 ms = 7000; ms <= 12000; ms += kTick, done += 50'000) {
        meter.add(ms, done);
        const std::optional<double> rate = meter.bytesPerSecond();
        if (ms - 7000 < TransferRate::kMinSpanMs) {
            EXPECT_FALSE(rate) << ms; // a first second says little
            continue;
        }
        ASSERT_TRUE(rate) << ms;
        EXPECT_DOUBLE_EQ(*rate, 1'000'000);
    }
    EXPECT_EQ(meter.secondsLeft(35'000'000), 35);
    EXPECT_EQ(meter.secondsLeft(35'000'001), 36); // rounded up: never "0:00" while bytes are left
    EXPECT_EQ(meter.secondsLeft(0), 0);
    EXPECT_EQ(meter.secondsLeft(-5), 0);
    EXPECT_FALSE(meter.secondsLeft(std::numeric_limits<qint64>::max())); // beyond any use

    // The bytes stop: the rate falls to 0 once the window holds no progress, and a time left
    // is no longer given.
    done -= 50'000;
    for (qint64 ms = 12050; ms <= 16000; ms += kTick)
        meter.add(ms, done);
    ASSERT_TRUE(meter.bytesPerSecond());
    EXPECT_EQ(*meter.bytesPerSecond(), 0);
    EXPECT_FALSE(meter.secondsLeft(1000));
}

TEST(TransferRate, AStartOverNeverGivesANegativeOrBorrowedRate) {
    // 2 MB/s for four seconds, then what a download does when it starts again; afterwards the
    // bytes grow at 100 KB/s, which the meter must never exceed (no rate from the bytes before
    // the restart, nor from bytes found in the file) nor fall below 0.
    const struct {
        const char* what;
        qint64 restartMs; // the clock's reading at the restart
        qint64 restartDone;
        qint64 growsFrom; // bytes after the restart's sample
    } cases[] = {
        {"a new transfer counts from 0, then finds 50 MB in the file", 4000, 0, 50'000'000},
        {"a new transfer counts from 0, then from 0", 4000, 0, 0},
        {"the server sends the file again from its start", 4000, 3000, 3000},
        {"the clock reads earlier", 1000, 9'000'000, 9'000'000},
        {"a count below 0", 4000, -7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransferRate meter;
        qint64 ms = 0;
        for (qint64 done = 1; ms < 4000; ms += kTick, done += 100'000)
            meter.add(ms, done);
        ASSERT_TRUE(meter.bytesPerSecond());
        EXPECT_NEAR(*meter.bytesPerSecond(), 2'000'000, 1);

        ms = c.restartMs;
        meter.add(ms, c.restartDone);
        int known = 0;
        for (qint64 done = c.growsFrom + 1; done < c.growsFrom + 600'000; done += 5'000) {
            ms += kTick;
            meter.add(ms, done);
            if (const std::optional<double> rate = meter.bytesPerSecond()) {
                ++known;
                EXPECT_GE(*rate, 0) << ms;
                EXPECT_LE(*rate, 100'000 + 1e-6) << ms;
            }
        }
        EXPECT_GT(known, 20); // and it does measure the new rate
    }

    // Clock readings as far apart as they can be.
    TransferRate meter;
    meter.add(std::numeric_limits<qint64>::min(), 5);
    meter.add(std::numeric_limits<qint64>::max(), 10);
    ASSERT_TRUE(meter.bytesPerSecond());
    EXPECT_GE(*meter.bytesPerSecond(), 0);
    EXPECT_LT(*meter.bytesPerSecond(), 1);
}

TEST(TransferRate, UnevenArrivalsAndAnUnevenClockGiveAStableRate) {
    // 1 MB/s on average, sampled with up to 15 ms of lateness: the rate stays near it and
    // moves little from one sample to the next, as a player reads it.
    const struct {
        const char* what;
        qint64 (*doneAt)(qint64 ms, unsigned noise);
    } cases[] = {
        {"bursts of 150 KB every 150 ms",
         [](qint64 ms, unsigned) { return (ms / 150 + 1) * 150'000; }},
        {"a count that moves every 100 ms",
         [](qint64 ms, unsigned) { return ms / 100 * 100'000 + 1; }},
        {"a count 25 KB ahead or behind",
         [](qint64 ms, unsigned noise) { return ms * 1000 + qint64(noise % 50'000) - 25'000; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransferRate meter;
        std::optional<double> previous;
        unsigned noise = 12345;
        qint64 done = 0;
        for (qint64 tick = 0; tick < 300; ++tick) {
            noise = noise * 1103515245u + 12345u;
            const qint64 ms = tick * kTick + qint64(noise >> 16) % 16;
            done = std::max(done, c.doneAt(ms, noise >> 8));
            meter.add(ms, done);
            const std::optional<double> rate = meter.bytesPerSecond();
            if (ms < TransferRate::kWindowMs + 1000)
                continue;
            ASSERT_TRUE(rate);
            EXPECT_NEAR(*rate, 1'000'000, 150'000) << ms;
            if (previous) {
                EXPECT_NEAR(*rate, *previous, 0.06 * *previous) << ms;
            }
            previous = rate;
        }
    }
}

TEST(TransferRate, SizesRatesAndTimesReadAsThePlayerExpects) {
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {
        {0, "0.0 KB"},
        {-5, "0.0 KB"}, // never below nothing
        {49, "0.0 KB"},
        {999, "1.0 KB"},
        {12'345, "12.3 KB"},
        {999'949, "999.9 KB"},
        {999'950, "1.0 MB"}, // never "1000.0 KB"
        {12'300'000, "12.3 MB"},
        {88'000'000, "88.0 MB"},
        {5'368'709'120, "5368.7 MB"}, // beyond 4 GiB
        {std::numeric_limits<qint64>::max(), "9223372036854.7 MB"},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(formatBytes(c.bytes), QString::fromUtf8(c.text)) << c.bytes;

    const struct {
        double rate;
        const char* text;
    } rates[] = {
        {2'500'000, "2.5 MB/s"},
        {61'440, "61.4 KB/s"},
        {0.4, "0.0 KB/s"},
        {0, "0.0 KB/s"},
        {-3, "0.0 KB/s"},
        {std::nan(""), "0.0 KB/s"},
        {std::numeric_limits<double>::infinity(), "1000000000000.0 MB/s"},
    };
    for (const auto& c : rates)
        EXPECT_EQ(formatRate(c.rate), QString::fromUtf8(c.text)) << c.rate;

    const struct {
        qint64 seconds;
        const char* text;
    } times[] = {
        {0, "0:00"},          {-1, "0:00"},
        {35, "0:35"},         {60, "1:00"},
        {725, "12:05"},       {3599, "59:59"},
        {3600, "1:00:00"},    {3723, "1:02:03"},
        {36'000, "10:00:00"}, {TransferRate::kMaxSecondsLeft, "99:59:59"},
    };
    for (const auto& c : times)
        EXPECT_EQ(formatTimeLeft(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}
