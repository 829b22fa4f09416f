/* Preloaded into the real program by environment_test.sh: logs every change of the process
 * environment (setenv, unsetenv, putenv, clearenv) with the number of threads the process had at
 * that moment, one line each: "<function> <name> threads=<n>". The log file is named by
 * QUARVEN_ENV_LOG, read once when the library loads. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int log_fd = -1;

__attribute__((constructor)) static void open_log(void) {
    const char *path = getenv("QUARVEN_ENV_LOG");
    if (path != NULL && path[0] != '\0') log_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

static int thread_count(void) {
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == NULL) return -1;
    int n = 0;
    for (struct dirent *e = readdir(tasks); e != NULL; e = readdir(tasks)) {
        if (e->d_name[0] != '.') ++n;
    }
    closedir(tasks);
    return n;
}

static void note(const char *function, const char *name, size_t name_length) {
    if (log_fd < 0) return;
    char line[512];
    if (name_length > 200) name_length = 200;
    const int n = snprintf(line, sizeof line, "%s %.*s threads=%d\n", function, (int)name_length, name, thread_count());
    if (n > 0) (void)!write(log_fd, line, (size_t)n);
}

static void *next(const char *symbol) { return dlsym(RTLD_NEXT, symbol); }

int setenv(const char *name, const char *value, int overwrite) {
    note("setenv", name, strlen(name));
    int (*real)(const char *, const char *, int) = (int (*)(const char *, const char *, int))next("setenv");
    return real(name, value, overwrite);
}

int unsetenv(const char *name) {
    note("unsetenv", name, strlen(name));
    int (*real)(const char *) = (int (*)(const char *))next("unsetenv");
    return real(name);
}

int putenv(char *assignment) {
    const char *equals = strchr(assignment, '=');
    note("putenv", assignment, equals != NULL ? (size_t)(equals - assignment) : strlen(assignment));
    int (*real)(char *) = (int (*)(char *))next("putenv");
    return real(assignment);
}

int clearenv(void) {
    note("clearenv", "", 0);
    int (*real)(void) = (int (*)(void))next("clearenv");
    return real();
}
