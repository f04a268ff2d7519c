/*
 * Drives DownloadFile through a CurlHttpClient against a TestHttpServer on the loopback, with
 * short timeouts, a log file and an optional fake progress window. The cases check the written
 * bytes and the agent name sent, the progress texts, and cancelling. They check that the failure
 * statuses leave the old target as it was with no temporary file behind. Others cover a server
 * that never answers, redirects, file modes and a thrown file error. The last test checks
 * VerifySignature's statuses for detached Ed25519 signatures made by a Signer.
 */
#include "update/Crc32.h"
#include "update/CurlHttpClient.h"
#include "update/Downloader.h"
#include "update/SignatureCheck.h"
#include "update/UpdateLog.h"
#include "update/UpdateTexts.h"

#include "TestHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include "platform/MessageHook.h"

#include <chrono>
#include <filesystem>
#include <sys/stat.h>

namespace {

using update::DownloadStatus;
using update_test::Answer;

// The one-second stall limit is what lets the silent-server case end well inside its six-second
// bound, while the server would hold the connection for eight.
update::HttpTimeouts ShortTimeouts()
{
    update::HttpTimeouts timeouts;
    timeouts.connectSeconds = 2;
    timeouts.stallSeconds = 1;
    return timeouts;
}

class UpdaterDownload : public ::testing::Test {
protected:
    // log is built from folder.File, which works only because folder is declared before log:
    // members are built in declaration order.
    UpdaterDownload() : log(folder.File("update.log")), client(ShortTimeouts()) {}

    DownloadStatus Fetch(const std::string& target, const std::string& file, update::DownloadOptions options = {},
                         update::ProgressWindow* window = nullptr)
    {
        // target is the path and query exactly as routed; the server's origin goes in front of it.
        return update::DownloadFile(client, server.Origin() + target, folder.File(file), window, log, options);
    }

    update_test::TempFolder folder;
    update_test::TestHttpServer server;
    update::UpdateLog log;
    update::CurlHttpClient client;
};

TEST_F(UpdaterDownload, WritesTheAnswerWithTheAgentName)
{
    // Routes match the exact target, backslashes and query included, so the client must send it
    // unchanged.
    server.Route("/get.php?f=\\zek\\a.fnt", "font bytes");
    EXPECT_EQ(Fetch("/get.php?f=\\zek\\a.fnt", "a.fnt"), DownloadStatus::Ok);
    EXPECT_EQ(update_test::ReadFile(folder.File("a.fnt")), "font bytes");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].userAgent, "Start");
}

TEST_F(UpdaterDownload, LargeAnswerShowsProgressAndEndsWithDone)
{
    // Swedish is set for the "Klar!" text and English restored at the end, because the locale
    // outlasts the test.
    update::SetThreadLocale(update::kLocaleSwedish);
    std::string body(200000, 'x');
    server.Route("/big", body);
    update_test::FakeWindow window;
    EXPECT_EQ(Fetch("/big", "big.bin", {}, &window), DownloadStatus::Ok);
    EXPECT_EQ(update_test::ReadFile(folder.File("big.bin")), body);
    ASSERT_GE(window.files.size(), 2u);
    // The last two texts the window got: the name with the byte count, then the done text.
    EXPECT_EQ(window.files[window.files.size() - 2], "big.bin 200000 byte...");
    EXPECT_EQ(window.files.back(), "big.bin ...Klar!");
    update::SetThreadLocale(update::kLocaleEnglish);
}

TEST_F(UpdaterDownload, FailuresNeverReplaceTheOldFile)
{
    server.Route("/missing", Answer{404, "<html>Not here</html>", Answer::Kind::Normal, {}});
    // A Truncated answer promises 1000 bytes more than it sends and then closes, so the transfer
    // ends short.
    server.Route("/broken", Answer{200, "half", Answer::Kind::Truncated, {}});
    server.Route("/wrong", "other bytes");
    server.Route("/right", "123456789");
    const std::string closedPort = "http://127.0.0.1:1/x";
    update_test::WriteFile(folder.File("keep.txt"), "good");

    update::DownloadOptions crc;
    // The signed listed form of the sum of "123456789", so only the "/right" body passes.
    crc.expectedCrc = update::SignedCrc(0xCBF43926u);
    EXPECT_EQ(Fetch("/missing", "keep.txt"), DownloadStatus::HttpError);
    EXPECT_EQ(Fetch("/broken", "keep.txt"), DownloadStatus::Interrupted);
    EXPECT_EQ(Fetch("/wrong", "keep.txt", crc), DownloadStatus::CrcMismatch);
    server.Route("/large", std::string(300000, 'z'));
    update::DownloadOptions small;
    small.maxBytes = 1000;
    // 300000 bytes against a 1000-byte cap.
    EXPECT_EQ(Fetch("/large", "keep.txt", small), DownloadStatus::TooLarge);
    // The caller's check sees the whole new file before it replaces anything.
    update::DownloadOptions refuse;
    std::string seen;
    // The check is handed the temporary file once it is fully written; returning false refuses it.
    refuse.accept = [&seen](const std::string& temp) {
        seen = update_test::ReadFile(temp);
        return false;
    };
    EXPECT_EQ(Fetch("/right", "keep.txt", refuse), DownloadStatus::Refused);
    EXPECT_EQ(seen, "123456789");
    // Nothing listens on port 1 of the loopback, and the file URL is refused too; both end as
    // CannotOpen.
    EXPECT_EQ(update::DownloadFile(client, closedPort, folder.File("keep.txt"), nullptr, log), DownloadStatus::CannotOpen);
    EXPECT_EQ(update::DownloadFile(client, "file:///etc/passwd", folder.File("keep.txt"), nullptr, log),
              DownloadStatus::CannotOpen);
    EXPECT_EQ(update_test::ReadFile(folder.File("keep.txt")), "good");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 2);
    EXPECT_NE(update_test::ReadFile(folder.File("update.log")).find("Error at Open URL"), std::string::npos);

    EXPECT_EQ(Fetch("/right", "keep.txt", crc), DownloadStatus::Ok);
    EXPECT_EQ(update_test::ReadFile(folder.File("keep.txt")), "123456789");
}

TEST_F(UpdaterDownload, CancelStopsTheTransferAndKeepsTheOldFile)
{
    update::SetThreadLocale(update::kLocaleEnglish);
    server.Route("/big", std::string(400000, 'y'));
    update_test::WriteFile(folder.File("keep.bin"), "good");
    platform::ScriptedMessageHook hook;
    // The scripted hook answers the first message box with yes.
    hook.answerBoxes({platform::IDYES});
    update_test::FakeWindow window;
    // Each pump clicks the first button until the window reports itself cancelled.
    window.onPump = [](update_test::FakeWindow& w) {
        if (!w.Cancelled())
            w.Button1Click();
    };
    EXPECT_EQ(Fetch("/big", "keep.bin", {}, &window), DownloadStatus::Cancelled);
    EXPECT_TRUE(window.Cancelled());
    EXPECT_EQ(update_test::ReadFile(folder.File("keep.bin")), "good");
}

TEST_F(UpdaterDownload, SilentServerCannotHoldTheCaller)
{
    server.Route("/silent", Answer{200, "", Answer::Kind::Silent, {}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(Fetch("/silent", "x.bin"), DownloadStatus::Ok);
    // The call must return in under six seconds, though the server holds the connection for eight,
    // and no target file may be created.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_FALSE(update_test::Exists(folder.File("x.bin")));
}

TEST_F(UpdaterDownload, RedirectsAreFollowed)
{
    // A 302 whose Location header points at "/new" on the same server.
    server.Route("/old", Answer{302, "", Answer::Kind::Normal, server.Origin() + "/new"});
    server.Route("/new", "moved");
    EXPECT_EQ(Fetch("/old", "moved.txt"), DownloadStatus::Ok);
    EXPECT_EQ(update_test::ReadFile(folder.File("moved.txt")), "moved");
}

TEST_F(UpdaterDownload, ProgramsGetExecuteBitsAndFilesKeepTheirMode)
{
    server.Route("/prog", "#!/bin/sh\n");
    update::DownloadOptions program;
    program.executable = true;
    ASSERT_EQ(Fetch("/prog", "tool", program), DownloadStatus::Ok);
    struct stat st {};
    ASSERT_EQ(::stat(folder.File("tool").c_str(), &st), 0);
    // A new program gets mode 0755.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    update_test::WriteFile(folder.File("data.txt"), "old");
    ::chmod(folder.File("data.txt").c_str(), 0640);
    ASSERT_EQ(Fetch("/prog", "data.txt"), DownloadStatus::Ok);
    ASSERT_EQ(::stat(folder.File("data.txt").c_str(), &st), 0);
    // Replacing an existing file keeps its 0640 mode rather than taking a new one.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(UpdaterDownload, UnwritableTargetIsAFileError)
{
    server.Route("/x", "bytes");
    // A target in a missing folder is thrown as FileError, not returned as a status.
    EXPECT_THROW(Fetch("/x", "no-such-folder/x"), update::FileError);
}

TEST(UpdaterSignature, Ed25519DetachedSignatures)
{
    update_test::TempFolder folder;
    update_test::Signer signer, stranger;
    const std::string program = "program bytes";
    update_test::WriteFile(folder.File("prog"), program);
    const std::string key = folder.File("update.pub");
    const std::string prog = folder.File("prog");
    const std::string good = signer.Sign(program);

    // In order: no key file, a key file that holds no key, and an empty signature. Then a good
    // signature, followed by Invalid for another signer's key, for other bytes, and for a
    // signature of the wrong length.
    EXPECT_EQ(update::VerifySignature(prog, good, key), update::SignatureStatus::NoKey);
    update_test::WriteFile(key, "not a key");
    EXPECT_EQ(update::VerifySignature(prog, good, key), update::SignatureStatus::BadKey);
    update_test::WriteFile(key, signer.PublicKeyPem());
    EXPECT_EQ(update::VerifySignature(prog, "", key), update::SignatureStatus::NoSignature);

    EXPECT_EQ(update::VerifySignature(prog, good, key), update::SignatureStatus::Valid);
    EXPECT_EQ(update::VerifySignature(prog, stranger.Sign(program), key), update::SignatureStatus::Invalid);
    EXPECT_EQ(update::VerifySignature(prog, signer.Sign(program + "!"), key), update::SignatureStatus::Invalid);
    EXPECT_EQ(update::VerifySignature(prog, "short", key), update::SignatureStatus::Invalid);
}

} // namespace
