/* Preloaded into the editor by the fault runs: kills the process (SIGKILL) at the KILL_STEP-th
 * file system step its background threads take under a path holding KILL_PATH (".autosave" when
 * unset): a temporary file made, a flush, a link, a rename, a removal, a folder made or removed,
 * and, with KILL_WRITES=1, each write. The kill comes just before that step when KILL_BEFORE=1,
 * else just after it. So every kill lands at a chosen point of an autosave or a save, however
 * short it is. The step is written first to the file KILL_MARK, if set. Steps of the frame's
 * thread (the start-up's checks, the autosave on quitting, a save in the frame) are not counted. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static atomic_int steps;

static int counted(const char *path)
{
    const char *wanted = getenv("KILL_PATH");
    return path && strstr(path, wanted && wanted[0] ? wanted : ".autosave") && syscall(SYS_gettid) != getpid();
}

static int writesCounted(void)
{
    const char *writes = getenv("KILL_WRITES");
    return writes && writes[0] == '1';
}

static int fdCounted(int fd, char *path, size_t room)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, room - 1);
    if (n <= 0)
        return 0;
    path[n] = 0;
    return counted(path);
}

/* Called around a counted step: `before` is 1 before it runs, 0 after it. */
static void step(const char *what, const char *path, int before)
{
    const char *at = getenv("KILL_STEP");
    const char *when = getenv("KILL_BEFORE");
    const int target = at ? atoi(at) : 0;
    const int killBefore = when && when[0] == '1';
    if (target <= 0 || before != killBefore)
        return;
    if (atomic_fetch_add(&steps, 1) + 1 != target)
        return;
    const char *mark = getenv("KILL_MARK");
    if (mark) {
        FILE *out = fopen(mark, "w");
        if (out) {
            fprintf(out, "%s %s %s\n", before ? "before" : "after", what, path);
            fclose(out);
        }
    }
    kill(getpid(), SIGKILL);
}

#define REAL(name) static __typeof__(name) *real_##name; if (!real_##name) real_##name = dlsym(RTLD_NEXT, #name)

int mkstemp(char *pattern)
{
    REAL(mkstemp);
    const int on = counted(pattern);
    if (on) step("mkstemp", pattern, 1);
    const int fd = real_mkstemp(pattern);
    if (on) step("mkstemp", pattern, 0);
    return fd;
}

ssize_t write(int fd, const void *data, size_t size)
{
    REAL(write);
    char path[4096];
    const int on = fd > 2 && writesCounted() && fdCounted(fd, path, sizeof path);
    if (on) step("write", path, 1);
    const ssize_t n = real_write(fd, data, size);
    if (on) step("write", path, 0);
    return n;
}

int fsync(int fd)
{
    REAL(fsync);
    char path[4096];
    const int on = fdCounted(fd, path, sizeof path);
    if (on) step("fsync", path, 1);
    const int r = real_fsync(fd);
    if (on) step("fsync", path, 0);
    return r;
}

int rename(const char *from, const char *to)
{
    REAL(rename);
    const int on = counted(from) || counted(to);
    if (on) step("rename", to, 1);
    const int r = real_rename(from, to);
    if (on) step("rename", to, 0);
    return r;
}

int link(const char *from, const char *to)
{
    REAL(link);
    const int on = counted(from) || counted(to);
    if (on) step("link", to, 1);
    const int r = real_link(from, to);
    if (on) step("link", to, 0);
    return r;
}

int unlink(const char *path)
{
    REAL(unlink);
    const int on = counted(path);
    if (on) step("unlink", path, 1);
    const int r = real_unlink(path);
    if (on) step("unlink", path, 0);
    return r;
}

int mkdir(const char *path, mode_t mode)
{
    REAL(mkdir);
    const int on = counted(path);
    if (on) step("mkdir", path, 1);
    const int r = real_mkdir(path, mode);
    if (on) step("mkdir", path, 0);
    return r;
}

int rmdir(const char *path)
{
    REAL(rmdir);
    const int on = counted(path);
    if (on) step("rmdir", path, 1);
    const int r = real_rmdir(path);
    if (on) step("rmdir", path, 0);
    return r;
}
