/* Runs a command in which only x86-64 programs may run: a seccomp filter,
 * which every process started under it inherits, kills a process at its
 * first 32-bit system call. So CI fails wherever a step runs an i386
 * program natively, on a machine whose kernel would run it as on one whose
 * kernel would not; under qemu, which is an x86-64 program, it still runs.
 *
 *   native-only COMMAND [ARG...]
 *
 * SPDX-License-Identifier: MIT */
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <unistd.h>

#ifndef __x86_64__
#error "native-only guards an x86-64 machine"
#endif

int main(int argc, char **argv)
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {sizeof filter / sizeof filter[0], filter};

    if (argc < 2) {
        fputs("usage: native-only COMMAND [ARG...]\n", stderr);
        return 2;
    }
    /* Root may install it without giving up set-user-id programs, which
     * sbuild's and autopkgtest's user namespaces need (newuidmap). */
    if ((geteuid() != 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        perror("native-only: the seccomp filter");
        return 2;
    }
    execvp(argv[1], argv + 1);
    perror(argv[1]);
    return 127;
}
