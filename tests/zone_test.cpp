// Which zone a sheet is for, on the real binary: the zone that TZ names,
// or the system's, where the C library applied it; universal time where
// that was named or the system names no zone; else no sheet and one line
// that says which zone and why. Each outcome in every form of TZ, a corpus
// of names and rules against date(1), and the limits on descriptors and
// memory, under which a zone read is still a zone read.
// SPDX-License-Identifier: MIT
#include "child.h"
#include "rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const char *const Kathmandu = "Asia/Kathmandu";

// The reasons that the program gives where it opens and reads the file
// itself, beside the system's own error texts.
const std::string NoSuchZone = "no such zone, nor a rule that the C library could apply";
const std::string NotAZone = "not a zone file";
const std::string Unusable = "a zone file that the C library could not use";

// The one line for a TZ that was not applied. TZ unset names
// /etc/localtime.
std::string ZoneLine(const std::optional<std::string> &tz, const std::string &reason)
{
    return "quillhour: cannot use the time zone " +
           (tz ? ShownZone(*tz) : std::string("/etc/localtime")) + ": " + reason + "\n";
}

// Why the program cannot be run here without root's power to read
// whatever file modes say, or "" where it can. Root may not give that
// power up in some containers; and where an emulator in user mode opens
// the program after exec, as qemu's does, the folders on the way to it
// may be closed to it then, which a run of the program shows.
std::string NoRunWithoutReadOverride()
{
    static const std::string why = [] {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(DropReadOverride() ? 0 : 1);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!ExitedWith(status, 0))
            return std::string("root here cannot give up reading files that it may not read");
        const Outcome run = RunQuillhour({.Tz = "UTC0", .NoReadOverride = true});
        if (ExitedWith(run.Status, 0))
            return std::string();
        return "without root's power to read whatever file modes say, the program does not "
               "start here, as where an emulator opens it after exec: status " +
               std::to_string(run.Status) + ", \"" + run.Err + "\"";
    }();
    return why;
}

void PutBigEndian(std::string &out, unsigned long long value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift & 0xFF);
}

// A zone file in TZif version 2 of one zone type, +05:45 under the
// abbreviation "+0545", which the zone changes to the given number of
// times in the distant past, and whose closing rule, for the times after
// the last change, is rule. The C library reads the second of its two
// headers and data blocks; the first, kept short, it skips. Padding puts
// that many more bytes, which no zone type names, after the abbreviation
// in the second block.
std::string ZoneFileOf(int changes, const std::string &rule, std::size_t padding = 0)
{
    const std::string abbreviation("+0545", 6); // with its NUL
    const auto block = [&](int count, int width, std::size_t pad) {
        std::string data = "TZif2" + std::string(15, '\0');
        for (const int field : {0, 0, 0, count, 1, static_cast<int>(abbreviation.size() + pad)})
            PutBigEndian(data, static_cast<unsigned>(field), 4);
        for (int i = 0; i < count; ++i)
            PutBigEndian(data, static_cast<unsigned long long>(-(1LL << 40) + i * 60LL), width);
        data += std::string(static_cast<std::size_t>(count), '\0'); // each to type 0
        PutBigEndian(data, 5 * 3600 + 45 * 60, 4);
        data += std::string(2, '\0'); // not daylight saving; abbreviation 0
        return data + abbreviation + std::string(pad, 'N');
    };
    const std::string path = TempPath();
    std::ofstream(path, std::ios::binary) << block(0, 4, 0) << block(changes, 8, padding) << '\n'
                                          << rule << '\n';
    return path;
}

// Each zone run with the tweak, and its twin run without it, must give
// the same sheet with status 0: a zone read is a zone read.
void ExpectTheSameSheetsWith(
    const Launch &tweak,
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> &twins)
{
    for (const auto &zone : twins) {
        SCOPED_TRACE(zone.first.value_or("TZ unset"));
        Launch tweaked = tweak;
        tweaked.Tz = zone.first;
        const auto [run, plain] = WithinOneMinute([&] {
            return std::pair{RunQuillhour(tweaked), RunQuillhour({.Tz = zone.second})};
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
    if (const std::string why = NoMemoryLimit(RLIMIT_DATA); !why.empty())
        GTEST_SKIP() << why;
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
// stops. Where a limit this tight stops programs before their loader,
// as an emulator in user mode does, which opens the program itself,
// another program of this build shows it: the rows under that limit
// cannot speak for the program then, and the test skips once the others
// have run.
TEST(ZoneFile, WithNoDescriptorLeftThereIsNoSheet)
{
    const bool systemZone = access("/etc/localtime", F_OK) == 0;
    std::string stoppedFirst;
    const Outcome probe = RunQuillhour({.DescriptorLimit = 3, .Program = QUILLHOUR_CLOCK_PROBE});
    if (!ExitedWith(probe.Status, 0) && !ExitedWith(probe.Status, 127))
        stoppedFirst = "with no descriptor left, a program of this build is stopped here before "
                       "it or its loader runs, as under an emulator in user mode: status " +
                       std::to_string(probe.Status) + ", \"" + probe.Err + "\"";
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
        if (c.Limit < 16 && !stoppedFirst.empty())
            continue;
        const bool loaderStops = c.Limit < 16 && !QUILLHOUR_STATIC_PROGRAM;
        SCOPED_TRACE(c.Tz.value_or("TZ unset") + ", limit " + std::to_string(c.Limit) + ", " +
                     std::to_string(c.Extra) + " more open");
        const auto [limited, twin] = WithinOneMinute([&] {
            return std::pair{
                RunQuillhour({.Tz = c.Tz, .DescriptorLimit = c.Limit, .ExtraDescriptors = c.Extra}),
                RunQuillhour({.Tz = c.Twin})};
        });
        if (loaderStops) {
            EXPECT_TRUE(ExitedWith(limited.Status, 127)) << limited.Status << limited.Err;
            EXPECT_EQ(limited.Out, "");
        } else if (c.Applied) {
            EXPECT_TRUE(ExitedWith(limited.Status, 0)) << limited.Status << limited.Err;
            EXPECT_EQ(limited.Out, twin.Out);
        } else {
            EXPECT_TRUE(ExitedWith(limited.Status, 1)) << limited.Status;
            EXPECT_EQ(limited.Out, "");
            EXPECT_EQ(limited.Err, ZoneLine(c.Tz, "Too many open files"));
        }
    }
    if (!stoppedFirst.empty())
        GTEST_SKIP() << stoppedFirst;
}

// Zone files that are there but give no zone: one that may not be read,
// and one whose closing rule is malformed, which the C library would apply
// as universal time.
TEST(ZoneFile, ThereButUnusableGivesNoSheet)
{
    if (const std::string why = NoRunWithoutReadOverride(); !why.empty())
        GTEST_SKIP() << why;

    const std::string unreadable = ZoneFileOf(1, "<+0545>-5:45");
    chmod(unreadable.c_str(), 0);
    const std::string malformed = ZoneFileOf(1, "<X>-5:45");
    const std::pair<std::string, std::string> cases[] = {
        {unreadable, ZoneLine(unreadable, "Permission denied")},
        {malformed, ZoneLine(malformed, Unusable)},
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
    EXPECT_EQ(run.Err, ZoneLine(zone, "Input/output error"));
    std::remove(zone.c_str());
}

// A zone file whose closing rule names an abbreviation so long that
// storing it needs a second large block, after the file's own: under a
// limit on the address space between the two, the C library reads the
// file, cannot store the name as it converts, and converts in universal
// time. The sweep of limits goes from where the program cannot even start
// to where it has shown the zone's sheet again and again; no run in it may
// show another zone's sheet. A zone file of the same size whose closing
// rule is short shows its sheet from a lower limit on: runs below that
// failed in the reading, runs from there on in the conversion, and some
// must have.
TEST(ZoneFile, AClosingRuleThatCannotBeStoredGivesNoSheet)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
    if (const std::string why = NoMemoryLimit(RLIMIT_AS); !why.empty())
        GTEST_SKIP() << why;
    const std::string longName(140'000, 'N');
    const std::string zone = ZoneFileOf(1, "<" + longName + ">-5:45");
    // As big, but the long bytes are among the abbreviations, unused.
    const std::string control = ZoneFileOf(1, "<+0545>-5:45", longName.size() - 4);
    struct Sweep {
        std::string Twin;
        std::vector<std::pair<rlim_t, Outcome>> Runs;
        rlim_t ControlShown = 0;
    };
    const Sweep sweep = WithinOneMinute([&] {
        Sweep s{RunQuillhour({.Tz = "QHT-05:45"}).Out, {}};
        constexpr rlim_t KiB = 1024;
        int shown = 0;
        for (rlim_t limit = 512 * KiB; shown < 16 && limit < 64 * 1024 * KiB; limit += 8 * KiB) {
            const std::vector<std::pair<int, rlim_t>> limits = {{RLIMIT_AS, limit},
                                                                {RLIMIT_CORE, 0}};
            s.Runs.emplace_back(limit, RunQuillhour({.Tz = zone, .SoftLimits = limits}));
            shown += ExitedWith(s.Runs.back().second.Status, 0);
            if (s.ControlShown == 0 &&
                ExitedWith(RunQuillhour({.Tz = control, .SoftLimits = limits}).Status, 0))
                s.ControlShown = limit;
        }
        return s;
    });
    const std::string reason = ZoneLine(zone, Unusable);
    int failedConversions = 0;
    for (const auto &[limit, run] : sweep.Runs) {
        SCOPED_TRACE("address space " + std::to_string(limit / 1024) + " KiB");
        if (ExitedWith(run.Status, 0)) {
            EXPECT_EQ(run.Out, sweep.Twin);
            continue;
        }
        EXPECT_EQ(run.Out, "");
        if (ExitedWith(run.Status, 1)) {
            EXPECT_EQ(run.Err, reason);
            failedConversions += sweep.ControlShown != 0 && limit >= sweep.ControlShown;
        }
    }
    EXPECT_GT(failedConversions, 0) << "no limit in the sweep let the file be read and the "
                                       "conversion fail";
    std::remove(zone.c_str());
    std::remove(control.c_str());
}

// The sheet that date(1) would give in the same setting: its hour and
// minute, read in the same minute as the run.
std::string SheetOfDate(const std::string &hourMinute)
{
    static std::map<std::string, std::string> sheets;
    auto &sheet = sheets[hourMinute];
    if (sheet.empty() && hourMinute.size() == 6 && hourMinute[2] == ':')
        sheet = SheetAt({static_cast<std::uint16_t>(std::stoi(hourMinute.substr(0, 2))),
                         static_cast<std::uint16_t>(std::stoi(hourMinute.substr(3, 2)))});
    return sheet;
}

// "HH:MM\n" at when, offset seconds east of universal time, as date
// prints it.
std::string HourMinute(std::time_t when, long offset)
{
    const long second = static_cast<long>(((when + offset) % 86400 + 86400) % 86400);
    char text[8];
    std::snprintf(text, sizeof text, "%02ld:%02ld\n", second / 3600, second / 60 % 60);
    return text;
}

// The run, and date's "HH:MM\n" in the same setting and the same minute.
std::pair<Outcome, Outcome> RunBesideDate(const Launch &launch)
{
    Launch date = launch;
    date.Program = "date";
    date.Args = {"+%H:%M"};
    date.NoReadOverride = false;
    return WithinOneMinute([&] { return std::pair{RunQuillhour(launch), RunQuillhour(date)}; });
}

// A zone's sheet, as date shows that zone's time; or no sheet and the
// line, where line is given.
void ExpectOutcome(const Launch &launch, const std::optional<std::string> &line)
{
    if (line) {
        const Outcome run = RunQuillhour(launch);
        EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status << run.Out;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, *line);
        return;
    }
    const auto [run, date] = RunBesideDate(launch);
    EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
    EXPECT_EQ(run.Err, "");
    ASSERT_TRUE(ExitedWith(date.Status, 0)) << date.Err;
    EXPECT_EQ(run.Out, SheetOfDate(date.Out)) << "date shows " << date.Out;
}

// A folder of zones of the test's own, for TZDIR and for absolute paths:
// a zone, zones that zic and this test made, and files that give none.
class ZoneRule : public testing::Test {
  protected:
    // A TMPDIR whose path comes within a few names of the longest that
    // Linux opens has no room for the folder's own names.
    static void SetUpTestSuite()
    {
        try {
            MakeFolder();
        } catch (const std::filesystem::filesystem_error &error) {
            if (error.code() != std::errc::filename_too_long)
                throw;
            NoRoom = std::string("TMPDIR's path leaves no room for the test's zone folder: ") +
                     error.what();
        }
    }

    void SetUp() override
    {
        if (!NoRoom.empty())
            GTEST_SKIP() << NoRoom;
    }

    static void MakeFolder()
    {
        unsetenv("TZDIR"); // the forms without it must not inherit one
        Folder = TempPath();
        std::filesystem::remove(Folder);
        std::filesystem::create_directories(Folder + "/Asia");
        std::filesystem::create_directories(Folder + "/Test");
        std::filesystem::create_directories(Folder + "/folder");
        std::filesystem::copy_file("/usr/share/zoneinfo/Asia/Kathmandu",
                                   Folder + "/Asia/Kathmandu");
        std::filesystem::rename(ZoneFileOf(1, "<+0545>-5:45"), Folder + "/Test/Closing");
        std::filesystem::rename(ZoneFileOf(1, "<X>-5:45"), Folder + "/Test/BadRule");
        std::filesystem::copy_file(Folder + "/Test/Closing", Folder + "/unreadable");
        chmod((Folder + "/unreadable").c_str(), 0);
        std::ofstream(Folder + "/notzone.tab") << "NP\t+2743+08519\tAsia/Kathmandu\n";
        std::ofstream(Folder + "/empty");
        std::string corrupt = "TZif2" + std::string(15, '\0') + std::string(12, '\0') +
                              std::string(4, '\x7F') + std::string(8, '\0');
        std::ofstream(Folder + "/corrupt", std::ios::binary) << corrupt;
        std::ifstream whole("/usr/share/zoneinfo/Asia/Kathmandu", std::ios::binary);
        std::string head(60, '\0');
        whole.read(head.data(), 60);
        std::ofstream(Folder + "/truncated", std::ios::binary) << head;
        std::filesystem::create_symlink("loop", Folder + "/loop");
        std::filesystem::create_symlink("nothing", Folder + "/dangling");
        // Zones whose daylight-saving or standard-time abbreviation is
        // empty, as zic makes them without a warning. With its table of
        // changes written out to 2037 ("fat"): a slim file, newer zic's
        // default, leaves today to the closing rule, which cannot name an
        // empty abbreviation, and no C library can apply it.
        const std::string source = Folder + "/empty-dst.zi";
        std::ofstream(source) << "Rule Q 2020 max - Mar lastSun 1:00u 1:00 -\n"
                                 "Rule Q 2020 max - Oct lastSun 1:00u 0 S\n"
                                 "Zone Test/EmptyDst 5:45 Q %s\n"
                                 "Rule R 2020 max - Mar lastSun 1:00u 1:00 D\n"
                                 "Rule R 2020 max - Oct lastSun 1:00u 0 -\n"
                                 "Zone Test/EmptyStd 0 R %s\n";
        const Outcome zic =
            RunQuillhour({.Args = {"-b", "fat", "-d", Folder, source}, .Program = Zic});
        EXPECT_TRUE(ExitedWith(zic.Status, 0)) << zic.Err;
        std::filesystem::remove(source);
    }

    static void TearDownTestSuite()
    {
        std::filesystem::remove_all(Folder);
    }

    // What the line says for TZ's value, where the outcome is no sheet.
    static std::optional<std::string> Fails(const std::string &tz, const std::string &reason)
    {
        return ZoneLine(tz, reason);
    }

    static inline std::string Folder;
    static inline std::string NoRoom; // why the folder could not be made
    static constexpr const char *Zic = "/usr/sbin/zic";
};

// Every file that TZ can name, and each outcome, in every form: a name
// under TZDIR (set, empty, or pointing to a folder without the name), with
// and without a leading ':', and as an absolute path.
TEST_F(ZoneRule, EveryFormOfAFileName)
{
    const bool noOverride = NoRunWithoutReadOverride().empty();
    const std::string system = "/usr/share/zoneinfo";
    const std::string sheet;
    const std::string notADirectory = std::strerror(ENOTDIR);
    const struct {
        std::string Name;
        std::string InFolder; // the outcome under the test's folder: "" is a sheet
        std::string InSystem; // under the system's
    } names[] = {
        {"Asia/Kathmandu", sheet, sheet},
        {"UTC", NoSuchZone, sheet},
        {"Test/EmptyDst", sheet, NoSuchZone},
        {"Test/EmptyStd", sheet, NoSuchZone},
        {"Test/Closing", sheet, NoSuchZone},
        {"Test/BadRule", Unusable, NoSuchZone},
        {"notzone.tab", NotAZone, NoSuchZone},
        {"zone.tab", NoSuchZone, NotAZone},
        {"empty", NotAZone, NoSuchZone},
        {"corrupt", Unusable, NoSuchZone},
        {"truncated", Unusable, NoSuchZone},
        {"loop", std::strerror(ELOOP), NoSuchZone},
        {"dangling", NoSuchZone, NoSuchZone},
        {"Europe/Brelin", NoSuchZone, NoSuchZone},
        {"Asia", std::strerror(EISDIR), std::strerror(EISDIR)},
        {"folder", std::strerror(EISDIR), NoSuchZone},
        {"notzone.tab/x", notADirectory, NoSuchZone},
        {"zone.tab/x", NoSuchZone, notADirectory},
        {"unreadable", std::strerror(EACCES), NoSuchZone},
    };
    for (const auto &n : names) {
        if (n.Name == "unreadable" && !noOverride)
            continue; // its mode cannot keep it from the program here
        const struct {
            std::string Tz;
            std::optional<std::string> TzDir;
            const std::string &Expected;
        } forms[] = {
            {n.Name, Folder, n.InFolder},
            {":" + n.Name, Folder, n.InFolder},
            {Folder + "/" + n.Name, std::nullopt, n.InFolder},
            {":" + Folder + "/" + n.Name, system, n.InFolder},
            {n.Name, std::nullopt, n.InSystem},
            {n.Name, "", n.InSystem},
            {":" + n.Name, "", n.InSystem},
            {system + "/" + n.Name, Folder, n.InSystem},
        };
        for (const auto &f : forms) {
            SCOPED_TRACE("TZ=" + f.Tz + (f.TzDir ? " TZDIR=" + *f.TzDir : ""));
            Launch launch{.Tz = f.Tz, .NoReadOverride = noOverride};
            if (f.TzDir)
                launch.Env = {"TZDIR=" + *f.TzDir};
            ExpectOutcome(launch, f.Expected.empty() ? std::nullopt : Fails(f.Tz, f.Expected));
        }
    }
}

// What TZ holds besides file names: universal time itself, POSIX rules
// (one that needs posixrules or the C library's own rules among them),
// and texts that are no rule. A rule whose daylight-saving name cannot be
// read is no rule either, though date shows its standard time.
TEST_F(ZoneRule, EveryKindOfValue)
{
    const struct {
        std::string Tz;
        std::optional<std::string> TzDir;
        std::optional<std::string> Line; // absent: the zone's sheet
    } cases[] = {
        {"", std::nullopt, std::nullopt},
        {"", Folder, std::nullopt}, // no "Universal" there: still universal time
        {":", std::nullopt, std::nullopt},
        {"NPT-05:45", std::nullopt, std::nullopt},
        {":NPT-05:45", Folder, std::nullopt},
        {"<+0545>-5:45", std::nullopt, std::nullopt},
        {"QHT5QDT", std::nullopt, std::nullopt},
        {"QHT5QDT", Folder, std::nullopt}, // no posixrules there: the built-in rules
        {"QHT-5:45QDT,M3.5.0,M10.5.0/3", std::nullopt, std::nullopt},
        {"QAB", std::nullopt, Fails("QAB", NoSuchZone)},
        {"<X>5", std::nullopt, Fails("<X>5", NoSuchZone)},
        {"QA5", std::nullopt, Fails("QA5", NoSuchZone)},
        {"QAB5QD,M3.2.0,M11.1.0", std::nullopt,
         Fails("QAB5QD,M3.2.0,M11.1.0", "not a POSIX rule: \"QD,M3.2.0,M11.1.0\" after \"QAB5\"")},
        {"/dev/null", std::nullopt, Fails("/dev/null", NotAZone)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("TZ=" + c.Tz + (c.TzDir ? " TZDIR=" + *c.TzDir : ""));
        Launch launch{.Tz = c.Tz};
        if (c.TzDir)
            launch.Env = {"TZDIR=" + *c.TzDir};
        ExpectOutcome(launch, c.Line);
    }
}

// The line shows any value of TZ on one line, readably, and within bounds:
// letters outside ASCII as they are; every byte of what is no UTF-8, of a
// control character, or of a character that breaks the line or turns its
// direction, as \xHH; a quote and a backslash escaped. Of a value longer
// than 96 bytes it shows the first 32 and the last 64, where a path names
// its zone, each in quotes with "..." between them; no character is cut in
// two.
TEST(ZoneLine, ShowsAnyValueReadablyOnOneLine)
{
    const auto cut = [](const std::string &tz) {
        return '"' + tz.substr(0, 32) + "\"...\"" + tz.substr(tz.size() - 64) + '"';
    };
    const std::string path = "/" + std::string(120, 'a') + "/Europe/Brelin";
    const std::string letters = std::string(31, 'x') + "\xC3\xA4" + std::string(40, 'y') +
                                "\xC3\xBC" + std::string(63, 'z'); // \xBC at 74
    std::string controls;
    for (int i = 0; i < 32; ++i)
        controls += "\\x01";
    const struct {
        std::string Tz;
        std::string Shown;
        std::string Reason;
    } cases[] = {
        {"Europe/Z\xC3\xBCrich", "\"Europe/Z\xC3\xBCrich\"", NoSuchZone},
        {"Asia/\nKath\"man\\du\xC3\xA9", "\"Asia/\\x0aKath\\\"man\\\\du\xC3\xA9\"", NoSuchZone},
        // ESC, DEL, NEL (a C1 control), the line separator, right-to-left
        // override, Arabic letter mark; a clock face beyond the BMP
        {"Q\x1B[31mZ\x7F\xC2\x85\xE2\x80\xA8\xE2\x80\xAE\xD8\x9C\xF0\x9F\x95\x90",
         "\"Q\\x1b[31mZ\\x7f\\xc2\\x85\\xe2\\x80\\xa8\\xe2\\x80\\xae\\xd8\\x9c\xF0\x9F\x95\x90\"",
         NoSuchZone},
        // no UTF-8: a byte that never is, an overlong '/', a surrogate, past
        // U+10FFFF, a character cut short
        {"\xFF\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82Z",
         "\"\\xff\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80\\xe2\\x82Z\"", NoSuchZone},
        {std::string(96, 'x'), '"' + std::string(96, 'x') + '"', NoSuchZone},
        {std::string(97, 'x'), cut(std::string(97, 'x')), NoSuchZone},
        {path, cut(path), NoSuchZone},
        {letters, '"' + std::string(31, 'x') + "\"...\"" + std::string(63, 'z') + '"', NoSuchZone},
        {std::string(100'000, '\x01'), '"' + controls + "\"...\"" + controls + controls + '"',
         std::strerror(ENAMETOOLONG)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("TZ=" + c.Tz.substr(0, 200));
        const Outcome run = RunQuillhour({.Tz = c.Tz});
        EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err,
                  "quillhour: cannot use the time zone " + c.Shown + ": " + c.Reason + "\n");
        EXPECT_EQ(ShownZone(c.Tz), c.Shown) << "the tests' own rule for the line";
    }
}

// Runs the child in a mount namespace of its own where /etc is a copy of
// the real one, each entry a link to it, but for /etc/localtime: a link to
// target, or none where target is empty. Ends the child with status 120
// where the namespace cannot be made, 121 where a path under realEtc is
// too long for Linux, as under a TMPDIR of nearly the longest path.
void WithSystemZone(const std::string &target, const std::string &realEtc)
{
    const auto fail = [] {
        _exit(errno == ENAMETOOLONG ? 121 : 120);
    };
    if (unshare(CLONE_NEWNS) != 0) {
        // Not root: a user namespace of its own may make one.
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            _exit(120);
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("/etc", realEtc.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
        mount("tmpfs", "/etc", "tmpfs", 0, "mode=755") != 0)
        fail();
    for (const auto &entry : std::filesystem::directory_iterator(realEtc)) {
        const std::string name = entry.path().filename();
        if (name != "localtime" && symlink(entry.path().c_str(), ("/etc/" + name).c_str()) != 0)
            fail();
    }
    if (!target.empty() && symlink(target.c_str(), "/etc/localtime") != 0)
        fail();
}

// TZ unset: the system's zone, /etc/localtime, read; missing, or a link to
// nothing, which is universal time; or there but unusable, which gives no
// sheet and names /etc/localtime. TZDIR plays no part.
TEST_F(ZoneRule, TheSystemZone)
{
    const std::string realEtc = Folder + "/real-etc";
    std::filesystem::create_directory(realEtc);
    const auto probe = RunQuillhour({.Program = "true", .Prepare = [&] {
                                         WithSystemZone("", realEtc);
                                     }});
    if (ExitedWith(probe.Status, 121))
        GTEST_SKIP() << "TMPDIR's path leaves no room for links to the entries of /etc under "
                     << realEtc;
    if (!ExitedWith(probe.Status, 0))
        GTEST_SKIP() << "no mount namespace of its own here, as root or in a user namespace";
    const struct {
        std::string Target; // "": no /etc/localtime
        std::optional<std::string> TzDir;
        std::optional<std::string> Reason; // absent: the zone's sheet
    } cases[] = {
        {Folder + "/Asia/Kathmandu", std::nullopt, std::nullopt},
        {Folder + "/Asia/Kathmandu", "/nowhere", std::nullopt},
        {Folder + "/Test/EmptyDst", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {Folder + "/dangling", std::nullopt, std::nullopt},
        {"/etc/localtime", std::nullopt, std::strerror(ELOOP)},
        {Folder + "/folder", std::nullopt, std::strerror(EISDIR)},
        {Folder + "/notzone.tab", std::nullopt, NotAZone},
        {Folder + "/empty", std::nullopt, NotAZone},
        {Folder + "/corrupt", std::nullopt, Unusable},
        {Folder + "/Test/BadRule", std::nullopt, Unusable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("/etc/localtime -> " + (c.Target.empty() ? "none" : c.Target));
        Launch launch{.Prepare = [&] {
            WithSystemZone(c.Target, realEtc);
        }};
        if (c.TzDir)
            launch.Env = {"TZDIR=" + *c.TzDir};
        ExpectOutcome(launch,
                      c.Reason ? std::optional(ZoneLine(std::nullopt, *c.Reason)) : std::nullopt);
    }

    // No /etc/localtime, and no descriptor left to open one with: still
    // universal time, as the system names no zone. A dynamically linked
    // binary's loader stops first.
    const auto [limited, universal] = WithinOneMinute([&] {
        return std::pair{RunQuillhour({.Prepare =
                                           [&] {
                                               WithSystemZone("", realEtc);
                                               LimitDescriptors(3, 0);
                                           }}),
                         RunQuillhour({.Tz = "UTC0"})};
    });
    SCOPED_TRACE("no /etc/localtime, no descriptor left");
    if (QUILLHOUR_STATIC_PROGRAM) {
        EXPECT_TRUE(ExitedWith(limited.Status, 0)) << limited.Status << limited.Err;
        EXPECT_EQ(limited.Out, universal.Out);
    } else {
        EXPECT_TRUE(ExitedWith(limited.Status, 127)) << limited.Status << limited.Err;
    }
}

// A value that the C library cannot read as a rule, and that names no
// file: one of the ways to spoil a rule's standard-time name or offset.
std::string SpoiltFrom(std::mt19937 &random)
{
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const std::string letters = "Q" + std::string(1, static_cast<char>('A' + pick(0, 25)));
    const std::string hours = std::to_string(pick(0, 24));
    switch (pick(0, 6)) {
    case 0:
        return letters + hours; // a name of two letters
    case 1:
        return letters + "Z"; // no offset
    case 2:
        return "<" + letters + ">" + hours; // two in brackets
    case 3:
        return "<" + letters + "Z" + hours; // no closing bracket
    case 4:
        return hours + letters + "Z"; // the offset first
    case 5:
        return "<" + letters + "_Z>" + hours; // a byte that brackets do not take
    default:
        return letters + static_cast<char>(pick(1, 31)) + "Z" + hours; // a control byte
    }
}

// Every file name under the zone folder (a sample of them, as the seed
// decides, to stay quick), generated rules and spoilt ones, each against
// date. Where date shows another time than universal time, the sheet must
// show date's time. Elsewhere the rule decides: a zone file, a rule, or an
// empty TZ gives universal time; anything else no sheet and the line. A
// rule with dates, which date gets wrong where a change crosses into
// another year, shows the time that the calendar gives the long way. The
// seed is printed on failure; QUILLHOUR_SEED sets it, to replay a run.
TEST(ZoneCorpus, AgreesWithDate)
{
    std::string seed;
    std::mt19937 random = SeededRandom(seed);
    SCOPED_TRACE(seed);

    const std::string system = "/usr/share/zoneinfo";
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(system))
        files.push_back(entry.path().string().substr(system.size() + 1));
    std::sort(files.begin(), files.end());
    std::shuffle(files.begin(), files.end(), random);
    // A program under AddressSanitizer starts some ten times slower.
#ifdef __SANITIZE_ADDRESS__
    constexpr std::size_t Files = 20;
    constexpr int Rules = 20;
    constexpr int Spoilt = 8;
#else
    constexpr std::size_t Files = 60;
    constexpr int Rules = 60;
    constexpr int Spoilt = 20;
#endif
    files.resize(std::min(files.size(), Files));

    struct Case {
        std::string Tz;
        std::string Reason; // where date shows universal time: "" is a sheet
    };
    std::vector<Case> cases;
    for (const std::string &file : files) {
        std::string reason;
        if (std::filesystem::is_directory(system + "/" + file)) {
            reason = std::strerror(EISDIR);
        } else {
            std::ifstream zone(system + "/" + file, std::ios::binary);
            std::string magic(4, '\0');
            zone.read(magic.data(), 4);
            if (magic != "TZif")
                reason = NotAZone;
        }
        cases.push_back({(random() % 2 == 0 ? ":" : "") + file, reason});
    }
    for (int i = 0; i < Rules; ++i)
        cases.push_back({RuleFrom(random), ""});
    for (int i = 0; i < Spoilt; ++i)
        cases.push_back({SpoiltFrom(random), NoSuchZone});

    for (const Case &c : cases) {
        SCOPED_TRACE("TZ=" + c.Tz);
        struct Runs {
            Outcome Run;
            Outcome Date;
            std::string Universal; // "HH:MM\n" in the minute that both saw
            std::string ByRule;    // the same for a rule with dates
        };
        const RuleReading rule = ReadRule(c.Tz.c_str());
        const Runs runs = WithinOneMinute([&] {
            Launch date{.Tz = c.Tz, .Args = {"+%H:%M"}, .Program = "date"};
            Runs r{RunQuillhour({.Tz = c.Tz}), RunQuillhour(date), "", ""};
            const std::time_t now = std::time(nullptr);
            r.Universal = HourMinute(now, 0);
            if (rule.Stop == nullptr && rule.Dated)
                r.ByRule = HourMinute(now, OffsetByCalendar(rule, now));
            return r;
        });
        const Outcome &run = runs.Run;
        const Outcome &date = runs.Date;
        ASSERT_TRUE(ExitedWith(date.Status, 0)) << date.Err;
        if (!runs.ByRule.empty()) {
            EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
            EXPECT_EQ(run.Out, SheetOfDate(runs.ByRule)) << "the rule gives " << runs.ByRule;
        } else if (date.Out != runs.Universal || c.Reason.empty()) {
            EXPECT_TRUE(ExitedWith(run.Status, 0)) << run.Status << run.Err;
            EXPECT_EQ(run.Out, SheetOfDate(date.Out)) << "date shows " << date.Out;
        } else {
            EXPECT_TRUE(ExitedWith(run.Status, 1)) << run.Status;
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(run.Err, ZoneLine(c.Tz, c.Reason));
        }
    }
}

} // namespace
