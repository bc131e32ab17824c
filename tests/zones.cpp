// Zones for the tests, and the folder that several tests share.
// SPDX-License-Identifier: MIT
#include "zones.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

void PutBigEndian(std::string &out, unsigned long long value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift & 0xFF);
}

void MakeFolder(const std::string &folder)
{
    std::filesystem::create_directories(folder + "/Asia");
    std::filesystem::create_directories(folder + "/Test");
    std::filesystem::create_directories(folder + "/folder");
    std::filesystem::copy_file("/usr/share/zoneinfo/Asia/Kathmandu", folder + "/Asia/Kathmandu");
    // A zone file whose name is a whole rule with dates too.
    std::filesystem::copy_file(folder + "/Asia/Kathmandu", folder + "/QHT5QDT,M3.2.0,M11.1.0");
    std::filesystem::rename(ZoneFileOf("<+0545>-5:45"), folder + "/Test/Closing");
    std::filesystem::rename(ZoneFileOf("<X>-5:45"), folder + "/Test/BadRule");
    std::filesystem::copy_file(folder + "/Test/Closing", folder + "/unreadable");
    chmod((folder + "/unreadable").c_str(), 0);
    std::ofstream(folder + "/notzone.tab") << "NP\t+2743+08519\tAsia/Kathmandu\n";
    std::ofstream(folder + "/empty");
    std::string corrupt = "TZif2" + std::string(15, '\0') + std::string(12, '\0') +
                          std::string(4, '\x7F') + std::string(8, '\0');
    std::ofstream(folder + "/corrupt", std::ios::binary) << corrupt;
    std::ifstream whole("/usr/share/zoneinfo/Asia/Kathmandu", std::ios::binary);
    std::string head(60, '\0');
    whole.read(head.data(), 60);
    std::ofstream(folder + "/truncated", std::ios::binary) << head;
    std::filesystem::create_symlink("loop", folder + "/loop");
    std::filesystem::create_symlink("nothing", folder + "/dangling");
    // Zones whose daylight-saving or standard-time abbreviation is empty,
    // as zic makes them without a warning. With its table of changes
    // written out to 2037 ("fat"): a slim file, newer zic's default, leaves
    // today to the closing rule, which cannot name an empty abbreviation,
    // and no C library can apply it.
    const Outcome zic = Zic(folder,
                            "Rule Q 2020 max - Mar lastSun 1:00u 1:00 -\n"
                            "Rule Q 2020 max - Oct lastSun 1:00u 0 S\n"
                            "Zone Test/EmptyDst 5:45 Q %s\n"
                            "Rule R 2020 max - Mar lastSun 1:00u 1:00 D\n"
                            "Rule R 2020 max - Oct lastSun 1:00u 0 -\n"
                            "Zone Test/EmptyStd 0 R %s\n",
                            "fat");
    EXPECT_TRUE(ExitedWith(zic.Status, 0)) << zic.Err;
}

} // namespace

std::string TzifBytes(const TzifParts &parts)
{
    const auto block = [&](int width) {
        std::string data = "TZif" + std::string(1, parts.Version) + std::string(15, '\0');
        const std::size_t types = parts.Types.size();
        for (const std::size_t field : {types, types, parts.Leaps.size(), parts.Times.size(), types,
                                        parts.Abbreviations.size()})
            PutBigEndian(data, field, 4);
        for (const long long time : parts.Times)
            PutBigEndian(data, static_cast<unsigned long long>(time), width);
        for (const int type : parts.TimeTypes)
            data += static_cast<char>(type);
        for (const TzifParts::Type &type : parts.Types) {
            PutBigEndian(data, static_cast<unsigned long long>(type.Offset), 4);
            data += static_cast<char>(type.Daylight);
            data += static_cast<char>(type.Abbreviation);
        }
        data += parts.Abbreviations;
        for (const auto &[at, correction] : parts.Leaps) {
            PutBigEndian(data, static_cast<unsigned long long>(at), width);
            PutBigEndian(data, static_cast<unsigned long long>(correction), 4);
        }
        return data + std::string(2 * types, '\0'); // standard and local indicators
    };
    if (parts.Version == '\0')
        return block(4) + parts.Footer;
    return block(4) + block(8) + parts.Footer;
}

std::string TempFileOf(const std::string &bytes)
{
    const std::string path = TempPath();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string ZoneFileOf(const std::string &rule)
{
    return TempFileOf(TzifBytes({.Times = {-(1LL << 40)},
                                 .TimeTypes = {0},
                                 .Types = {{5 * 3600 + 45 * 60, 0, 0}},
                                 .Abbreviations = std::string("+0545", 6),
                                 .Footer = "\n" + rule + "\n"}));
}

Outcome Zic(const std::string &folder, const std::string &source, const char *size)
{
    const std::string file = TempPath();
    std::ofstream(file) << source;
    const Outcome zic =
        RunProgram({.Args = {"-b", size, "-d", folder, file}, .Program = "/usr/sbin/zic"});
    std::filesystem::remove(file);
    return zic;
}

void ZoneFolder::SetUpTestSuite()
{
    unsetenv("TZDIR"); // the forms without it must not inherit one
    try {
        Folder = TempFolder();
        MakeFolder(Folder);
    } catch (const std::filesystem::filesystem_error &error) {
        if (error.code() != std::errc::filename_too_long)
            throw;
        NoRoom =
            std::string("TMPDIR's path leaves no room for the test's zone folder: ") + error.what();
    }
}

void ZoneFolder::TearDownTestSuite()
{
    std::filesystem::remove_all(Folder);
}

void ZoneFolder::SetUp()
{
    if (!NoRoom.empty())
        GTEST_SKIP() << NoRoom;
}
