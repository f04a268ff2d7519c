// A program ended by a signal while the staged libzekpp.so writes (the
// machining file, the NC program) leaves no temporary file: the library's
// writes are on the one list of the process that the program's handler empties.

#include "post_TestSupport.h"

#include "platform/ReplacingFile.h"
#include "platform/tests/ChildProcess.h"
#include "zekpp/exports/BeaExports.h"
#include "zekpp/exports/PostExports.h"
#include "zekpp/lang/PpMessageTable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zekpp::test {
namespace {

int toParent = -1;

// The first byte past the file-size limit: the writer stops in the middle of
// its file and the parent is told.
void stopInTheWrite(int)
{
    const char c = 'w';
    (void)!::write(toParent, &c, 1);
    for (;;)
        ::pause();
}

template <typename F>
F find(void* library, const char* name)
{
    return reinterpret_cast<F>(::dlsym(library, name));
}

struct Writer {
    const char* what;
    // Runs in the child through the loaded library; never returns when the write stops.
    void (*write)(void* library, const TempFolder& folder);
};

const Writer kWriters[] = {
    {"machining file",
     [](void* library, const TempFolder& folder) {
         find<decltype(&CreateBeaFile)>(library, "CreateBeaFile")((folder / "tempbea.zek").c_str());
         find<decltype(&WriteBeaLine)>(library, "WriteBeaLine")(1, 2, -1);
         find<decltype(&CloseBeaFile)>(library, "CloseBeaFile")();
     }},
    {"NC program",
     [](void* library, const TempFolder& folder) {
         char error[256] = {};
         char second[512] = {};
         find<decltype(&Post)>(library, "Post")((folder / "in.bea").c_str(), (folder / "def.fgf").c_str(),
                                                (folder / "big.nc").c_str(), EnglishMessageTable(), 0, 0, error,
                                                255, second);
     }},
};

TEST(signal_write, AWriteOfTheLoadedLibraryEndedByASignalLeavesNoTemporaryFile)
{
    for (const Writer& writer : kWriters)
        // Every signal whose default ends the program, with a core (SIGQUIT) or without.
        for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1}) {
            SCOPED_TRACE(std::string(writer.what) + " " + std::to_string(signal));
            TempFolder folder;
            ASSERT_EQ(CreateBeaFileExt((folder / "in.bea").c_str(), "7", "T", 10, 10, 1, 0, 0, 5, 0), 0);
            WriteBeaFastTravel(1, 1, -1);
            WriteBeaLine(2, 1, -1);
            ASSERT_EQ(CloseBeaFile(), 0);
            WriteFile(folder / "def.fgf", "I101: tap\nM1: \"START#B\"\nM2: \"\"\nM3: \"\"\nM4: \"\"\n"
                                          "M5: \"L\"[xstopa]\"#X#B\"\nM99: \"END#B\"\n");
            const std::vector<std::string> inputs = folder.Files();
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            platform::test::Child child([&] {
                const rlimit noCore{0, 0};
                ::setrlimit(RLIMIT_CORE, &noCore);
                // As the program starts, whatever this test program was started with: its
                // handlers, then the library.
                platform::test::defaultEndingSignals();
                ::signal(signal, SIG_DFL);
                platform::removeWriteFilesOnSignals();
                void* library = ::dlopen(TARNVIK_STAGE_DIR "/libzekpp.so", RTLD_NOW | RTLD_LOCAL);
                if (!library)
                    return 3;
                toParent = ready[1];
                struct sigaction stop {};
                stop.sa_handler = stopInTheWrite;
                ::sigemptyset(&stop.sa_mask);
                ::sigaction(SIGXFSZ, &stop, nullptr);
                const rlimit none{0, RLIM_INFINITY};
                ::setrlimit(RLIMIT_FSIZE, &none);
                writer.write(library, folder);
                return 4;
            });
            ::close(ready[1]);
            char c = 0;
            EXPECT_EQ(::read(ready[0], &c, 1), 1) << "the write stops at its first byte";
            ::close(ready[0]);
            const std::vector<std::string> during = folder.Files();
            EXPECT_EQ(during.size(), inputs.size() + 1) << "the temporary file is there";
            ::kill(child.pid(), signal);
            EXPECT_EQ(child.exitCode(), 100 + signal) << "ended as the signal ends it";
            EXPECT_EQ(folder.Files(), inputs);
        }
}

} // namespace
} // namespace zekpp::test
