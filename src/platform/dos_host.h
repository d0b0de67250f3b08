#pragma once
// The host calls under the DOS services where POSIX and Windows differ; dos.cpp keeps the DOS
// rules, dos_posix.cpp and dos_windows.cpp the calls (the save, too, is theirs).
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace nodeapp::dos_host {

// A host name as the services hold it, and back: its bytes on POSIX, UTF-8 on Windows (whose
// names are UTF-16).
std::string name_text(const std::filesystem::path& name);
std::filesystem::path name_path(const std::string& name);

// The root of a host drive (0 is A:) where the host has drives and this one is there.
std::optional<std::filesystem::path> drive_root(int drive);

// The file opened for reading in binary, or nullptr with errno set.
std::FILE* open_for_reading(const std::filesystem::path& p);

}  // namespace nodeapp::dos_host
