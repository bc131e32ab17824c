// strace's command line, a probe of it, and its log of writes read back.
// SPDX-License-Identifier: MIT
#include "strace.h"

#include "process.h"

#include <fstream>

// Builds strace's command line, tries it once on the program, and turns its log back into bytes.
// The reader depends on the builder's options: -xx makes each logged byte a \x escape, the form
// that WritesToStdout decodes.
std::vector<std::string> Strace(const std::string &log, const std::vector<std::string> &faults,
                                const std::string &path)
{
    // strace injects a fault only into a syscall that it traces.
    std::string traced = "trace=write,close";
    // The syscall is what stands before the first colon: "openat:error=EIO" adds ",openat", while
    // "write:error=EIO:when=3" adds nothing, as write is traced already.
    for (const std::string &fault : faults)
        if (const std::string call = fault.substr(0, fault.find(':'));
            call != "write" && call != "close")
            traced += "," + call;
    std::vector<std::string> words = {
        "strace", "-qq", "-xx", "-s", "4096", "-o", log.empty() ? "/dev/null" : log, "-e", traced};
    for (const std::string &fault : faults) {
        words.push_back("-e");
        words.push_back("inject=" + fault);
    }
    if (!path.empty()) {
        words.push_back("-P");
        words.push_back(path);
    }
    return words;
}

std::string NoTracing()
{
    // Being static, the probe runs at the first call alone, and later calls give the same answer.
    static const std::string why = [] {
        const Outcome run = RunProgram({.Wrapper = Strace()});
        if (ExitedWith(run.Status, 0))
            return std::string();
        return "strace cannot trace here: " + (run.Err.empty() ? "it does not start" : run.Err);
    }();
    return why;
}

std::vector<std::string> WritesToStdout(const std::string &logPath)
{
    std::vector<std::string> writes;
    std::ifstream log(logPath);
    const std::string lead = "write(1, \"";
    for (std::string line; std::getline(log, line);) {
        if (!line.starts_with(lead))
            continue;
        std::string bytes;
        // A byte takes four characters, so "\x41\x0a" gives "A\n"; the closing quote is no escape
        // and ends the loop.
        for (std::size_t at = lead.size(); line.compare(at, 2, "\\x") == 0; at += 4)
            bytes += static_cast<char>(std::stoi(line.substr(at + 2, 2), nullptr, 16));
        writes.push_back(bytes);
    }
    return writes;
}
