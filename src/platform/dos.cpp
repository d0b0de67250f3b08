// Placeholder until the directory services land.
#include "platform/dos.h"

namespace nodeapp {
Dos::Dos(std::filesystem::path drive_c, std::string current_directory)
    : drive_c_(std::move(drive_c)), current_(std::move(current_directory)) {}
}  // namespace nodeapp
