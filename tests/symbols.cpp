// ELF files read for their functions: the header, the section headers, the
// symbol table and its names, in either byte order and either width; and
// where a run with a fixed layout loads a position-independent program,
// from its entry point, read at its exec under ptrace.
// SPDX-License-Identifier: MIT
#include "symbols.h"

#include "byteorder.h"
#include "process.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int SectionSymbols = 2;  // SHT_SYMTAB
constexpr int SymbolFunction = 2;  // STT_FUNC
constexpr int SharedObject = 3;    // ET_DYN: position-independent
constexpr int MachineArm = 40;     // EM_ARM
constexpr unsigned long Entry = 9; // AT_ENTRY

// The numbers of a file, each read in the file's own byte order; one that
// would lie past its end reads as 0 and marks the file as cut short.
struct Reader {
    const std::string &Bytes;
    bool BigEndian;
    bool CutShort = false;

    std::uint64_t At(std::uint64_t at, int size)
    {
        if (at > Bytes.size() || Bytes.size() - at < static_cast<std::uint64_t>(size)) {
            CutShort = true;
            return 0;
        }
        return ReadNumber(reinterpret_cast<const unsigned char *>(Bytes.data()) + at, size,
                          BigEndian);
    }
};

std::string Hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// What must be added to an address of the file to give that address in a
// run with a fixed layout, for a position-independent program: where its
// entry point lies when the kernel has loaded it, less the file's. "" in
// why where it could be found.
std::uint64_t LoadBias(const std::string &path, std::uint64_t entry, std::string &why)
{
    if (const char *emulator = std::getenv("QUILLHOUR_EMULATOR"); emulator && *emulator) {
        why = "a position-independent program under an emulator, which loads it where it chooses";
        return 0;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        personality(ADDR_NO_RANDOMIZE);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execl(path.c_str(), path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // Stopped by the exec, the program is loaded and has not run yet.
    int status = 0;
    waitpid(pid, &status, 0);
    std::uint64_t loaded = 0;
    if (WIFSTOPPED(status)) {
        const std::string vector = ReadFile("/proc/" + std::to_string(pid) + "/auxv");
        unsigned long pair[2];
        for (std::size_t at = 0; at + sizeof pair <= vector.size(); at += sizeof pair) {
            vector.copy(reinterpret_cast<char *>(pair), sizeof pair, at);
            if (pair[0] == Entry)
                loaded = pair[1];
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    if (loaded == 0)
        why = "where the kernel loads " + path + " could not be found by ptrace: status " +
              std::to_string(status);
    return loaded - entry;
}

struct Function {
    std::string Name;
    std::uint64_t Start; // as the file gives it, less ARM's Thumb bit
    std::uint64_t Size;
};

// The functions of the program under test, its machine, and what makes
// their addresses those of a run with a fixed layout; or, in Why, why
// they cannot be had.
struct Program {
    std::vector<Function> Functions;
    std::uint64_t Bias = 0;
    std::uint64_t CodeBits = ~std::uint64_t{0}; // the bits of an address that name code
    std::string Why;
};

Program ReadProgram()
{
    Program program;
    const std::string path = ProgramPath();
    const std::string bytes = ReadFile(path);
    if (bytes.compare(0, 4,
                      "\x7F"
                      "ELF") != 0) {
        program.Why = path + " is no ELF file";
        return program;
    }
    const bool wide = bytes[4] == 2;
    const int word = wide ? 8 : 4;
    Reader file{bytes, bytes[5] == 2};
    const std::uint64_t type = file.At(16, 2);
    const std::uint64_t machine = file.At(18, 2);
    const std::uint64_t entry = file.At(24, word);
    const std::uint64_t sections = file.At(wide ? 40 : 32, word);
    const std::uint64_t sectionSize = file.At(wide ? 58 : 46, 2);
    const std::uint64_t sectionCount = file.At(wide ? 60 : 48, 2);
    // In ARM's Thumb code the lowest bit of a function's address, and of
    // an address to return to, says that it is Thumb code.
    if (machine == MachineArm)
        program.CodeBits = ~std::uint64_t{1};
    bool symbols = false;
    for (std::uint64_t i = 0; i < sectionCount && !file.CutShort; ++i) {
        const std::uint64_t section = sections + i * sectionSize;
        if (file.At(section + 4, 4) != SectionSymbols)
            continue;
        symbols = true;
        const std::uint64_t table = file.At(section + (wide ? 24 : 16), word);
        const std::uint64_t tableSize = file.At(section + (wide ? 32 : 20), word);
        const std::uint64_t namesSection =
            sections + file.At(section + (wide ? 40 : 24), 4) * sectionSize;
        const std::uint64_t names = file.At(namesSection + (wide ? 24 : 16), word);
        const std::uint64_t symbolSize = file.At(section + (wide ? 56 : 36), word);
        for (std::uint64_t at = table; symbolSize > 0 && at + symbolSize <= table + tableSize;
             at += symbolSize) {
            const std::uint64_t info = file.At(at + (wide ? 4 : 12), 1);
            const std::uint64_t name = names + file.At(at, 4);
            if ((info & 0xF) != SymbolFunction || name >= bytes.size())
                continue;
            program.Functions.push_back({std::string(bytes.c_str() + name),
                                         file.At(at + (wide ? 8 : 4), word) & program.CodeBits,
                                         file.At(at + (wide ? 16 : 8), word)});
        }
    }
    if (file.CutShort)
        program.Why = path + " is cut short";
    else if (!symbols)
        program.Why = path + " has no symbol table: it was stripped";
    else if (type == SharedObject)
        program.Bias = LoadBias(path, entry, program.Why);
    return program;
}

const Program &TheProgram()
{
    static const Program program = ReadProgram();
    return program;
}

} // namespace

std::string FunctionReturnedTo(std::uint64_t address)
{
    const Program &program = TheProgram();
    if (!program.Why.empty())
        return "[" + program.Why + "]";
    // A return address follows its call, which lies in the function: the
    // function's last call may return to the first byte past it.
    const std::uint64_t wanted = (address - program.Bias) & program.CodeBits;
    for (const Function &function : program.Functions)
        if (function.Start < wanted && wanted <= function.Start + function.Size)
            return function.Name;
    return "[no function of " + ProgramPath() + " holds a call that returns to " + Hex(address) +
           "]";
}

std::string NoFunctionNames()
{
    return TheProgram().Why;
}

bool HasFunction(const std::string &name)
{
    const std::vector<Function> &functions = TheProgram().Functions;
    return std::any_of(functions.begin(), functions.end(), [&](const Function &function) {
        return function.Name == name;
    });
}
