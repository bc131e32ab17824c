// Which zone a sheet is for, on the real binary: the zone that the C
// library applied, or no sheet at all where it fell back to universal time
// for a zone that is there but could not be read or converted; never a
// false alarm where it was read, whatever errno says afterwards.
// SPDX-License-Identifier: MIT
#include "child.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

const char *const Kathmandu = "Asia/Kathmandu";
const char *const CannotOpen = "quillhour: cannot open the time zone: ";
const char *const CannotConvert = "quillhour: cannot convert the time to local time: ";

void PutBigEndian(std::string &out, unsigned long long value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift & 0xFF);
}

// A zone file in TZif version 2 of one zone type, +05:45 under the
// abbreviation "+0545", which the zone changes to the given number of
// times in the distant past, and whose closing rule, for the times after
// the last change, is rule. The C library reads the second of its two
// headers and data blocks; the first, kept short, it skips.
std::string ZoneFileOf(int changes, const std::string &rule)
{
    const std::string abbreviation("+0545", 6); // with its NUL
    const auto block = [&](int count, int width) {
        std::string data = "TZif2" + std::string(15, '\0');
        for (const int field : {0, 0, 0, count, 1, static_cast<int>(abbreviation.size())})
            PutBigEndian(data, static_cast<unsigned>(field), 4);
        for (int i = 0; i < count; ++i)
            PutBigEndian(data, static_cast<unsigned long long>(-(1LL << 40) + i * 60LL), width);
        data += std::string(static_cast<std::size_t>(count), '\0'); // each to type 0
        PutBigEndian(data, 5 * 3600 + 45 * 60, 4);
        data += std::string(2, '\0'); // not daylight saving; abbreviation 0
        return data + abbreviation;
    };
    const std::string path = TempPath();
    std::ofstream(path, std::ios::binary) << block(0, 4) << block(changes, 8) << '\n'
                                          << rule << '\n';
    return path;
}

// Each zone run with the tweak, and its twin run without it, must give
// the same sheet with status 0: a zone read is a zone read.
void ExpectTheSameSheetsWith(
    const Launch &tweak,
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> &twins)
{
    for (const auto &[zone, twin] : twins) {
        SCOPED_TRACE(zone.value_or("TZ unset"));
        Launch tweaked = tweak;
        tweaked.Tz = zone;
        const auto [run, plain] = WithinOneMinute([&] {
            return std::pair{RunQuillhour(tweaked), RunQuillhour({.Tz = twin})};
        });
        EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
        EXPECT_EQ(run.Out, plain.Out);
        ExpectWholeSheet(plain.Out);
    }
}

// glibc's allocator, told to ask for huge pages first, is refused them on
// a machine that has none, takes ordinary pages instead and succeeds, but
// leaves ENOMEM in errno. It asks so for blocks of 2 MiB and more: the
// zone file here is that big, and a dynamically linked program asks so
// for the zones of the system too.
TEST(ZoneFile, ReadDespiteTheAllocatorsErrno)
{
    const std::string big = ZoneFileOf(300'000, "<+0545>-5:45");
    ExpectTheSameSheetsWith({.Env = {"GLIBC_TUNABLES=glibc.malloc.hugetlb=2"}},
                            {{big, "QHT-05:45"},
                             {Kathmandu, "NPT-05:45"},
                             {"UTC", "UTC0"},
                             {std::nullopt, std::nullopt}});
    std::remove(big.c_str());
}

// With no room for data, the allocator of a dynamically linked program
// fails to grow the heap, maps memory instead, and leaves ENOMEM too; a
// static binary's leaves nothing behind there.
TEST(ZoneFile, ReadUnderASoftDataLimit)
{
    if (QUILLHOUR_STATIC_PROGRAM)
        GTEST_SKIP() << "a static binary's allocator leaves no error under a data limit";
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer cannot start under a data limit of 0";
#endif
    ExpectTheSameSheetsWith(
        {.SoftLimits = {{RLIMIT_DATA, 0}}},
        {{Kathmandu, "NPT-05:45"}, {"UTC", "UTC0"}, {std::nullopt, std::nullopt}});
}

// With every descriptor that the limit allows already open, the C library
// cannot open a zone file and falls back to universal time: there is no
// sheet then, for the system's zone and for UTC's own file too. A TZ that
// spells out a POSIX rule is applied all the same, once no file of its
// name can be opened. A dynamically linked binary cannot even load its
// libraries without a free descriptor, so there it is the loader that
// stops.
TEST(ZoneFile, WithNoDescriptorLeftThereIsNoSheet)
{
    const bool systemZone = access("/etc/localtime", F_OK) == 0;
    const struct {
        std::optional<std::string> Tz;
        int Limit;
        int Extra;
        bool Applied;     // the zone's sheet, status 0; else status 1
        std::string Twin; // what TZ gives its sheet with descriptors to spare
    } cases[] = {
        {Kathmandu, 3, 0, false, ""},
        {Kathmandu, 4, 1, false, ""},
        {"UTC", 3, 0, false, ""},
        {std::nullopt, 3, 0, !systemZone, "UTC0"},
        {"NPT-05:45", 3, 0, true, "NPT-05:45"},
        {Kathmandu, 16, 0, true, "NPT-05:45"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Tz.value_or("TZ unset") + ", limit " + std::to_string(c.Limit) + ", " +
                     std::to_string(c.Extra) + " more open");
        const auto [limited, twin] = WithinOneMinute([&] {
            return std::pair{
                RunQuillhour({.Tz = c.Tz, .DescriptorLimit = c.Limit, .ExtraDescriptors = c.Extra}),
                RunQuillhour({.Tz = c.Twin})};
        });
        if (c.Limit < 16 && !QUILLHOUR_STATIC_PROGRAM) {
            EXPECT_TRUE(ExitedWith(limited.Status, 127)) << limited.Status << limited.Err;
            EXPECT_EQ(limited.Out, "");
        } else if (c.Applied) {
            EXPECT_TRUE(ExitedWith(limited.Status, 0)) << limited.Status << limited.Err;
            EXPECT_EQ(limited.Out, twin.Out);
        } else {
            EXPECT_TRUE(ExitedWith(limited.Status, 1)) << limited.Status;
            EXPECT_EQ(limited.Out, "");
            EXPECT_EQ(limited.Err, std::string(CannotOpen) + "Too many open files\n");
        }
    }
}

// Zone files that are there but give no zone: one that may not be read,
// and one whose closing rule is malformed, which the C library would apply
// as universal time.
TEST(ZoneFile, ThereButUnusableGivesNoSheet)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(DropReadOverride() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ExitedWith(status, 0))
        GTEST_SKIP() << "root here cannot give up reading files that it may not read";

    const std::string unreadable = ZoneFileOf(1, "<+0545>-5:45");
    chmod(unreadable.c_str(), 0);
    const std::string malformed = ZoneFileOf(1, "<X>-5:45");
    const std::pair<std::string, std::string> cases[] = {
        {unreadable, std::string(CannotOpen) + "Permission denied\n"},
        {malformed, std::string(CannotConvert) + "Invalid argument\n"},
    };
    for (const auto &[zone, err] : cases) {
        SCOPED_TRACE(err);
        const Outcome run = RunQuillhour({.Tz = zone, .NoReadOverride = true});
        EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, err);
    }
    std::remove(unreadable.c_str());
    std::remove(malformed.c_str());
}

// A read of the zone file that fails on the device, injected by strace
// into reads of that file alone.
TEST(ZoneFile, AFailedReadGivesNoSheet)
{
    if (const std::string why = NoTracing(); !why.empty())
        GTEST_SKIP() << why;
    const std::string zone = ZoneFileOf(1, "<+0545>-5:45");
    const Outcome run = RunQuillhour({.Tz = zone,
                                      .Wrapper = {"strace", "-qq", "-o", "/dev/null", "-P", zone,
                                                  "-e", "inject=read:error=EIO"}});
    EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, std::string(CannotOpen) + "Input/output error\n");
    std::remove(zone.c_str());
}

// A zone file whose closing rule names an abbreviation so long that
// storing it needs a second large block, after the file's own: under a
// limit on the address space between the two, the C library reads the
// file, cannot store the name as it converts, and converts in universal
// time. The sweep of limits goes from where the program cannot even start
// to where it has shown the zone's sheet again and again; no run in it may
// show another zone's sheet, and some must have failed in the conversion.
TEST(ZoneFile, AClosingRuleThatCannotBeStoredGivesNoSheet)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
    const std::string zone = ZoneFileOf(1, "<" + std::string(140'000, 'N') + ">-5:45");
    struct Sweep {
        std::string Twin;
        std::vector<std::pair<rlim_t, Outcome>> Runs;
    };
    const Sweep sweep = WithinOneMinute([&] {
        Sweep s{RunQuillhour({.Tz = "QHT-05:45"}).Out, {}};
        constexpr rlim_t KiB = 1024;
        int shown = 0;
        for (rlim_t limit = 512 * KiB; shown < 16 && limit < 64 * 1024 * KiB; limit += 8 * KiB) {
            s.Runs.emplace_back(
                limit,
                RunQuillhour({.Tz = zone, .SoftLimits = {{RLIMIT_AS, limit}, {RLIMIT_CORE, 0}}}));
            shown += ExitedWith(s.Runs.back().second.Status, 0);
        }
        return s;
    });
    const std::string cannotOpen = std::string(CannotOpen) + "Cannot allocate memory\n";
    const std::string cannotConvert = std::string(CannotConvert) + "Cannot allocate memory\n";
    int failedConversions = 0;
    for (const auto &[limit, run] : sweep.Runs) {
        SCOPED_TRACE("address space " + std::to_string(limit / 1024) + " KiB");
        if (ExitedWith(run.Status, 0)) {
            EXPECT_EQ(run.Out, sweep.Twin);
            continue;
        }
        EXPECT_EQ(run.Out, "");
        if (ExitedWith(run.Status, 1)) {
            EXPECT_TRUE(run.Err == cannotOpen || run.Err == cannotConvert) << run.Err;
            failedConversions += run.Err == cannotConvert;
        }
    }
    EXPECT_GT(failedConversions, 0) << "no limit in the sweep let the file be read and the "
                                       "conversion fail";
    std::remove(zone.c_str());
}

} // namespace
