#pragma once
// mSystemUtils and mFileVersion: the OS version record, file version texts, system error texts,
// colour translation and small text helpers, answered from this system.

#include <cstdint>
#include <string>

#include "platform/winsys/winsys.h"

namespace quillon {

// The OS version record of this thread. What its callers ask of it is what the platform's
// shell can do (balloons from 5.0 on the NT family), so it gives the version of the shell this
// library runs on, winsys's, whatever the kernel under it: platform 2 (the NT family: a
// preemptive, protected system), version 6.0 (the shell generation of "shell32.dll" below), and
// the kernel's name and release as service-pack text, for the curious.
struct OSVersionRecord {
    std::int32_t majorVersion = 0;
    std::int32_t minorVersion = 0;
    std::int32_t buildNumber = 0;
    std::int32_t platformId = 0;
    std::string servicePack;
};

namespace mSystemUtils {

inline constexpr std::int32_t kShellMajorVersion = 6, kShellMinorVersion = 0;

OSVersionRecord& osVersion();  // per thread
// The record on a kernel of that name and release ("Linux", "4.19.0-25-amd64").
OSVersionRecord OSVersionOf(const std::string& kernelName, const std::string& kernelRelease);
// The platform's version call: the record on the running kernel.
bool GetVersionEx(OSVersionRecord& record);
void LoadOSVersion();
bool IsWindowsNT();

// The file version of a library of this system, as its fixed file information's two halves.
// "shell32.dll" and "comctl32.dll" are winsys's shell and common controls (6.0: they read the
// newest record forms), "libc.so.6" (or "msvcrt.dll") the C library, "kernel32.dll" the kernel,
// "quillon.dll" or "libquillon.so" this library. Any other name has no version information.
bool FixedFileVersion(const std::string& file, std::uint32_t& mostSignificant, std::uint32_t& leastSignificant);
// "major.minor.build.revision", each a signed 16-bit number; "" without version information or
// when the most significant half is not above 0. A low part of 32768 or more raises error 6.
std::string FileVersionText(const std::string& file);
std::string FormatFileVersion(std::uint32_t mostSignificant, std::uint32_t leastSignificant);

// The system's text for an error number (an errno value here), trimmed; "" for unknown numbers.
std::string SystemErrorText(std::int32_t code);
// OLE colour -> 0x00BBGGRR: plain colours as they are, 0x800000nn the system colour nn; -1 on
// failure.
std::int32_t TranslateColor(std::int32_t oleColor);

std::string ClassNameOf(korvel::winsys::HWND hwnd);
std::string TrimAtNul(const std::string& text);
std::string TrimAtNulAndSpaces(const std::string& text);

}  // namespace mSystemUtils

// The library's module instance handle, a positive number telling this loaded copy apart.
std::int32_t moduleInstance();

}  // namespace quillon
