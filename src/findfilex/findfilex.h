#pragma once
// Module FINDFILEX: the directory test and the change of drive and directory that the file
// picker runs on DOS path texts (an optional "X:" prefix, names separated by backslashes).
#include <cstdint>
#include <string>

namespace nodeapp {

class Dos;

// The current drive's letter, a colon, a backslash and its current directory ("C:\" for the
// root, "C:\HOME\ALICE" otherwise).
std::string current_drive_and_directory(const Dos& dos);

// -1 when the path names an existing directory, 0 otherwise (no such directory, no disk in the
// drive); never reports anything. A trailing backslash after more than 3 characters is first
// removed from the caller's own text. The current directory of the current drive is the same
// afterwards.
std::int16_t directory_exists(Dos& dos, std::string& path);

// Makes the path's drive (when it has one) the current drive and the path its current
// directory. A change that fails all the same changes nothing.
void change_drive_and_directory(Dos& dos, const std::string& path);

}  // namespace nodeapp
