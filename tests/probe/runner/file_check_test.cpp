// common::NotARegularFile: the words for what a path names when it is no media file.

#include "player/common/file_check.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace korvel::common {
namespace {

namespace fs = std::filesystem;

// Creates one entry of several kinds in a real folder. They share the .mkv ending, so the name
// gives no hint of what is there.
TEST(FileCheck, SaysWhatIsThereInsteadOfAFile) {
    test::TempFolder folder;
    test::WriteBytes(folder / "film.mkv", "media");
    // The link must be judged by its target, so it passes like the film itself.
    fs::create_symlink(folder / "film.mkv", folder / "link.mkv");
    fs::create_directory(folder / "folder.mkv");
    // Nothing writes to this pipe, so a check that opened it for reading in blocking mode would
    // hang.
    ASSERT_EQ(::mkfifo((folder / "pipe.mkv").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "socket.mkv").string();
    // Strictly less leaves room for the terminating zero that strcpy adds.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // No value means a regular file. A path that goes on below a file, as in film.mkv/inside.mkv,
    // counts as not existing.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {(folder / "film.mkv").string(), std::nullopt},
        {(folder / "link.mkv").string(), std::nullopt},
        {(folder / "gone.mkv").string(), "The file does not exist"},
        {(folder / "film.mkv/inside.mkv").string(), "The file does not exist"},
        {"", "The file does not exist"},
        {(folder / "folder.mkv").string(), "The path names a folder, not a file"},
        {(folder / "pipe.mkv").string(), "The path names a pipe (FIFO), not a file"},
        {socketPath, "The path names a socket, not a file"},
        {"/dev/null", "The path names a device, not a file"},
    };
    for (const auto& [path, words] : cases) EXPECT_EQ(NotARegularFile(path), words) << path;
    ::close(sock);
}

}  // namespace
}  // namespace korvel::common
