#pragma once

#include "tests/support/temp_folder.h"

#include "platform/registry/registry_store.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace korvel::registry::testing {

// Writes one string value, creating the key; the status of the first step that failed.
inline Status put(RegistryStore& store, Key root, std::string_view path, std::string_view name,
                  std::string_view data, ValueType type = ValueType::String) {
    Key key{};
    if (const Status status = store.createKey(root, path, key); status != Status::Success) return status;
    const Status status = store.setValue(key, name, type, data);
    (void)store.closeKey(key);
    return status;
}
// The value's data, or "<status N>" when it cannot be read.
inline std::string get(RegistryStore& store, Key root, std::string_view path,
                       std::string_view name) {
    Key key{};
    Status status = store.openKey(root, path, Access::Read, key);
    Value value;
    if (status == Status::Success) status = store.queryValue(key, name, value);
    (void)store.closeKey(key);
    if (status != Status::Success) return "<status " + std::to_string(code(status)) + ">";
    return value.data;
}

// A private temporary folder for one test, with HOME and XDG_CONFIG_HOME pointed into it so
// that nothing can reach the real user's settings.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvel-registry-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        std::filesystem::create_directories(root_ / "home");
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "home" / ".config").c_str(), 1);
        folder_ = root_ / "registry";
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
        if (std::filesystem::exists(folder_))
            std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root_, ignored);
    }

    std::filesystem::path userFile() const { return folder_ / "HKEY_CURRENT_USER.txt"; }
    std::filesystem::path classesFile() const { return folder_ / "HKEY_CLASSES_ROOT.txt"; }

    static std::string readBytes(const std::filesystem::path& file) { return korvel::test::ReadBytes(file); }
    static void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        korvel::test::WriteBytes(file, bytes);
    }

    // Names of the files in the store's folder other than the two roots and the lock: stray
    // temporary files.
    std::vector<std::string> strayFiles() const {
        std::vector<std::string> stray;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const std::string name = entry.path().filename();
            if (name != "HKEY_CURRENT_USER.txt" && name != "HKEY_CLASSES_ROOT.txt" && name != ".lock")
                stray.push_back(name);
        }
        return stray;
    }

    std::filesystem::path root_;
    std::filesystem::path folder_;
};

// Runs `body` in a forked child process; its result is the child's exit code (128 + signal
// when it died). The child never returns into the test framework.
inline int runInChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace korvel::registry::testing
