/* Preloaded into a staged program by the signal tests: the program stops at
   its first write into the temporary file of a replacing write (".<name>.tmp..."),
   after the library named in TARNVIK_STOP_LIBRARY has begun a machining file
   at TARNVIK_STOP_BEA, and tells the test through the descriptor in
   TARNVIK_STOP_FD ('y', or 'n' when the library's write could not begin).
   The test then ends it by a signal. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <stdio.h>
#include <unistd.h>

static int stopping;

static int intoTemporary(int fd)
{
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = readlink(link, target, sizeof target - 1);
    if (size <= 0)
        return 0;
    target[size] = '\0';
    const char* name = strrchr(target, '/');
    return name && name[1] == '.' && strstr(name, ".tmp") != NULL;
}

ssize_t write(int fd, const void* bytes, size_t size)
{
    ssize_t (*real)(int, const void*, size_t) = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (!stopping && intoTemporary(fd)) {
        stopping = 1;
        void* library = dlopen(getenv("TARNVIK_STOP_LIBRARY"), RTLD_NOW | RTLD_LOCAL);
        int (*create)(const char*) = library ? (int (*)(const char*))dlsym(library, "CreateBeaFile") : NULL;
        void (*line)(double, double, double) =
            library ? (void (*)(double, double, double))dlsym(library, "WriteBeaLine") : NULL;
        const char told = create && line && create(getenv("TARNVIK_STOP_BEA")) == 0 ? 'y' : 'n';
        if (line)
            line(1, 2, -1);
        real(atoi(getenv("TARNVIK_STOP_FD")), &told, 1);
        for (;;)
            pause();
    }
    return real(fd, bytes, size);
}
