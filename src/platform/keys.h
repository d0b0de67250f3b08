#pragma once
// Key texts as the PC keyboard buffer reports them: one character for a plain key,
// NUL followed by the scan code for an extended key.
#include <cstdint>
#include <string>

namespace nodeapp::keys {

inline std::string plain(unsigned char c) { return std::string(1, static_cast<char>(c)); }
inline std::string extended(std::uint8_t scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

// Scan codes of the extended keys the program knows.
enum Scan : std::uint8_t {
  kScanF1 = 59, kScanF2 = 60, kScanF3 = 61, kScanF4 = 62, kScanF5 = 63,
  kScanF6 = 64, kScanF7 = 65, kScanF8 = 66, kScanF9 = 67, kScanF10 = 68,
  kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
  kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83,
  kScanCtrlF5 = 98, kScanCtrlF8 = 101, kScanCtrlF10 = 103,
};

inline const std::string kF1 = extended(kScanF1);
inline const std::string kHome = extended(kScanHome);
inline const std::string kUp = extended(kScanUp);
inline const std::string kPgUp = extended(kScanPgUp);
inline const std::string kLeft = extended(kScanLeft);
inline const std::string kRight = extended(kScanRight);
inline const std::string kEnd = extended(kScanEnd);
inline const std::string kDown = extended(kScanDown);
inline const std::string kPgDn = extended(kScanPgDn);
inline const std::string kIns = extended(kScanIns);
inline const std::string kDel = extended(kScanDel);
inline const std::string kCtrlF5 = extended(kScanCtrlF5);
inline const std::string kCtrlF8 = extended(kScanCtrlF8);
inline const std::string kCtrlF10 = extended(kScanCtrlF10);

inline const std::string kBackspace = plain(8);
inline const std::string kCtrlBackspace = plain(127);
inline const std::string kEnter = plain(13);
inline const std::string kEsc = plain(27);

}  // namespace nodeapp::keys
