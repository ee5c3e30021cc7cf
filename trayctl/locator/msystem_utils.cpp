/*
 * Answers a Windows component's questions about versions, error texts, colours and window classes
 * with what Linux and the window system offer. Versions travel as two 32-bit words, ms and ls, of
 * two 16-bit parts each: versionOf packs them and FormatFileVersion takes them apart. The record
 * behind osVersion exists once per thread, so LoadOSVersion has to run on each thread that wants
 * it filled.
 */
#include "trayctl/locator/msystem_utils.h"

#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <string.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>

#include "trayctl/com/object.h"

#ifndef QUILLON_VERSION_MAJOR
// Only the major number is tested, so a build defines all three or none. With these zeros
// FileVersionText gives an empty text for the library itself.
#define QUILLON_VERSION_MAJOR 0
#define QUILLON_VERSION_MINOR 0
#define QUILLON_VERSION_PATCH 0
#endif

namespace quillon {

using korvel::winsys::WindowSystem;

namespace {

// Changes ASCII letters only, whatever the locale; the bytes of UTF-8 characters stay as they are.
std::string lower(std::string s) {
    for (char& c : s) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// "6.1.0-18-amd64" -> 6, 1, 0; missing parts are 0.
void parseRelease(const std::string& text, std::uint32_t parts[3]) {
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        unsigned long v = std::strtoul(p, &end, 10);
        // Capped rather than cut off, so a number too large for 16 bits becomes 65535 and not its
        // low bits.
        parts[i] = end == p ? 0 : std::uint32_t(std::min<unsigned long>(v, 0xFFFF));
        // Anything but a dot ends the parsing: "6.1-rc3" gives 6, 1, 0.
        if (end == p || *end != '.') {
            for (int j = i + 1; j < 3; ++j) parts[j] = 0;
            return;
        }
        p = end + 1;
    }
}

bool versionOf(std::uint32_t major, std::uint32_t minor, std::uint32_t build, std::uint32_t revision,
               std::uint32_t& ms, std::uint32_t& ls) {
    // Version 6.1.0 becomes ms 0x00060001 and ls 0.
    ms = (major & 0xFFFF) << 16 | (minor & 0xFFFF);
    ls = (build & 0xFFFF) << 16 | (revision & 0xFFFF);
    return true;
}

// The classic defaults of the system colours 0..30.
constexpr std::int32_t kSystemColours[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};

}  // namespace

std::int32_t moduleInstance() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&moduleInstance), &info) || !info.dli_fbase) return 1;
    auto page = std::int32_t((reinterpret_cast<std::uintptr_t>(info.dli_fbase) >> 12) & 0x7FFFFFFF);
    return page > 0 ? page : 1;
}

namespace mSystemUtils {

OSVersionRecord& osVersion() {
    thread_local OSVersionRecord record;
    return record;
}

OSVersionRecord OSVersionOf(const std::string& kernelName, const std::string& kernelRelease) {
    OSVersionRecord record;
    record.majorVersion = kShellMajorVersion;
    record.minorVersion = kShellMinorVersion;
    // 2 is VER_PLATFORM_WIN32_NT, which IsWindowsNT tests for.
    record.platformId = 2;
    // 127 characters and a terminator fill the 128 of the Windows structure's service-pack field.
    // Two empty names leave only the space between them, which the trim removes.
    record.servicePack = TrimAtNulAndSpaces((kernelName + " " + kernelRelease).substr(0, 127));
    return record;
}

bool GetVersionEx(OSVersionRecord& record) {
    struct utsname names {};
    // Without the kernel's names the shell is still there: only the service-pack text is empty.
    if (uname(&names) != 0) names = {};
    record = OSVersionOf(names.sysname, names.release);
    return true;
}

void LoadOSVersion() {
    OSVersionRecord record;
    if (!GetVersionEx(record)) record = OSVersionRecord();
    osVersion() = record;
}

bool IsWindowsNT() {
    // Asks afresh instead of reading osVersion, so it does not depend on LoadOSVersion having run.
    OSVersionRecord record;
    return GetVersionEx(record) && record.platformId == 2;
}

bool FixedFileVersion(const std::string& file, std::uint32_t& ms, std::uint32_t& ls) {
    std::string name = lower(file);
    // Only the last part of the path counts, and no file is opened: "C:\Windows\Shell32.DLL" is
    // looked up as shell32.dll.
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    if (name == "shell32.dll" || name == "comctl32.dll")
        return versionOf(kShellMajorVersion, kShellMinorVersion, 0, 0, ms, ls);
    if (name == "libc.so.6" || name == "msvcrt.dll") {
        std::uint32_t parts[3];
        // glibc's "2.36" gives 2, 36, 0.
        parseRelease(gnu_get_libc_version(), parts);
        return versionOf(parts[0], parts[1], parts[2], 0, ms, ls);
    }
    if (name == "kernel32.dll") {
        struct utsname names {};
        if (uname(&names) != 0) return false;
        std::uint32_t parts[3];
        parseRelease(names.release, parts);
        return versionOf(parts[0], parts[1], parts[2], 0, ms, ls);
    }
    if (name == "quillon.dll" || name == "libquillon.so")
        return versionOf(QUILLON_VERSION_MAJOR, QUILLON_VERSION_MINOR, QUILLON_VERSION_PATCH, 0, ms, ls);
    // An unknown name leaves ms and ls untouched, so callers must test the result first.
    return false;
}

std::string FormatFileVersion(std::uint32_t ms, std::uint32_t ls) {
    // Empty for version 0.0 and for a major number of 32768 or more, which makes ms negative as a
    // signed number.
    if (std::int32_t(ms) <= 0) return {};
    auto part = [](std::uint32_t v, bool lowPart) -> std::string {
        if (lowPart && v >= 32768) raiseRuntime(6);  // does not fit the signed 16-bit number
        return std::to_string(std::int16_t(std::uint16_t(v)));
    };
    return part(ms >> 16, false) + "." + part(ms & 0xFFFF, true) + "." + part(ls >> 16, false) + "." +
           part(ls & 0xFFFF, true);
}

std::string FileVersionText(const std::string& file) {
    std::uint32_t ms = 0, ls = 0;
    if (!FixedFileVersion(file, ms, ls)) return {};
    return FormatFileVersion(ms, ls);
}

std::string SystemErrorText(std::int32_t code) {
    // strerrorname_np knows no name for an unused number, so such a code gives an empty text
    // instead of strerror_r's "Unknown error".
    if (code <= 0 || !strerrorname_np(code)) return {};
    char buffer[256] = {};
    // The GNU strerror_r may return a string of its own and leave buffer unused, so only the
    // returned pointer is read.
    const char* text = strerror_r(code, buffer, sizeof buffer - 1);
    return TrimAtNulAndSpaces(std::string(text ? text : "").substr(0, 255));
}

std::int32_t TranslateColor(std::int32_t oleColor) {
    // Unsigned, so that the shift brings no sign bits down: 0x80000005 must give 0x80.
    const auto colour = std::uint32_t(oleColor);
    switch (colour >> 24) {
        case 0x00: return std::int32_t(colour);
        // 0x02 marks a palette-relative colour; without the mark it is a plain one.
        case 0x02: return std::int32_t(colour & 0x00FFFFFF);
        case 0x80: {
            std::uint32_t index = colour & 0x00FFFFFF;
            // The table ends at index 30. 0x8000000D is index 13 and gives 0xD77800, with red in
            // the lowest byte; 0x8000001F gives -1.
            if (index >= std::size(kSystemColours)) return -1;
            return kSystemColours[index];
        }
        default: return -1;
    }
}

std::string ClassNameOf(korvel::winsys::HWND hwnd) {
    WindowSystem* ws = WindowSystem::current();
    if (!ws) return {};
    std::string name = ws->className(hwnd);
    return name.substr(0, 127);
}

// Without a NUL, find gives npos and substr returns the whole text.
std::string TrimAtNul(const std::string& text) { return text.substr(0, text.find('\0')); }

// Cuts at the NUL first, so spaces just before it count as trailing: "ab ", NUL, "cd" gives "ab".
// Tabs and line ends stay.
std::string TrimAtNulAndSpaces(const std::string& text) {
    std::string s = TrimAtNul(text);
    auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace mSystemUtils

}  // namespace quillon
