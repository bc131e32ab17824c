// Prints the seconds since the epoch that the real-time clock gives this
// process. Built as the tests are, with the binary's width of time_t, it
// shows whether libfaketime can move a clock read the way the binary reads
// its own.
// SPDX-License-Identifier: MIT
#include <cstdio>
#include <ctime>

int main()
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return 1;
    std::printf("%lld\n", static_cast<long long>(now.tv_sec));
    return 0;
}
