// Pseudo-terminals: both sides opened, the slave side without output
// processing, and the master side read until the slave side is gone.
// SPDX-License-Identifier: MIT
#include "terminal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Both sides of a new pseudo-terminal; the slave side is -1, with errno
// saying why, where none can be had.
Terminal TryOpenTerminal()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return {-1, -1};
    const char *name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    const int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (slave < 0) {
        const int error = errno;
        close(master);
        errno = error;
        return {-1, -1};
    }
    return {master, slave};
}

} // namespace

Terminal OpenTerminal()
{
    const Terminal terminal = TryOpenTerminal();
    EXPECT_GE(terminal.Slave, 0) << std::strerror(errno);
    termios modes{};
    tcgetattr(terminal.Slave, &modes);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(terminal.Slave, TCSANOW, &modes);
    return terminal;
}

std::string DrainTerminal(Terminal terminal)
{
    // With the slave side closed everywhere, the master side gives what is
    // left and then EIO.
    close(terminal.Slave);
    std::string text;
    pollfd ready{terminal.Master, POLLIN, 0};
    char chunk[4096];
    while (poll(&ready, 1, 5000) > 0) {
        const ssize_t n = read(terminal.Master, chunk, sizeof chunk);
        if (n <= 0)
            break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(terminal.Master);
    return text;
}

std::string NoTerminal()
{
    const Terminal terminal = TryOpenTerminal();
    if (terminal.Slave < 0)
        return std::string("no pseudo-terminal here: ") + std::strerror(errno);
    close(terminal.Slave);
    close(terminal.Master);
    return "";
}
