#pragma once
// The fixed settings of the system: the colours the shell sets and the contact details that the
// information screens show. The contact details are invented placeholders; each must keep its
// length, since the screens place the lines by it.
#include <string_view>

namespace nodeapp::settings {

// Colour the closing sequence sets before it closes the form window.
inline constexpr int kExitForeground = 9;
inline constexpr int kExitBackground = 1;

// The network's full name: the title of the animation and the care-of line of the instructions.
inline constexpr std::string_view kTitle = "Vardenholm";

// Instruction notice: where to send the application.
inline constexpr std::string_view kCoordinatorName = "Pat Q. Doe";
inline constexpr std::string_view kCoordinatorData = "Data (USR HST): 1-555-010-2233";
inline constexpr std::string_view kCoordinatorVoice = "Voice 6pm-10pm: 1-555-010-4455";
inline constexpr std::string_view kCoordinatorNode = "VardNet 9:99/1";
inline constexpr std::string_view kCoordinatorOtherNode = "DemoNet 99:9/999";

// Payment notice: who receives the fee.
inline constexpr std::string_view kPayee = "V.E.M.N.";
inline constexpr std::string_view kPayeeCareOf = "c/o Jo Example";
inline constexpr std::string_view kPayeeStreet = "1234 Example Street";
inline constexpr std::string_view kPayeeTown = "Fictionville, Nowhere, Imaginaria";
inline constexpr std::string_view kPayeePostalCode = "Q0Q 0Q0";

// Credits screen: the programmer, and the date of this release.
inline constexpr std::string_view kProgrammerName = "Alex Q. Example";
inline constexpr std::string_view kProgrammerStreet = "RR 9, 42 Nowhere Way";
inline constexpr std::string_view kProgrammerTown = "Makebelieve, Elsewhere";
inline constexpr std::string_view kProgrammerPostalCode = "Q9Q 9Q9";
inline constexpr std::string_view kReleaseDate = "06/15/93";

// The screens' layouts are worked out for these lengths.
static_assert(kTitle.size() == 10);
static_assert(kCoordinatorName.size() == 10);
static_assert(kCoordinatorData.size() == 30);
static_assert(kCoordinatorVoice.size() == 30);
static_assert(kCoordinatorNode.size() == 14);
static_assert(kCoordinatorOtherNode.size() == 16);
static_assert(kPayee.size() == 8);
static_assert(kPayeeCareOf.size() == 14);
static_assert(kPayeeStreet.size() == 19);
static_assert(kPayeeTown.size() == 33);
static_assert(kPayeePostalCode.size() == 7);
static_assert(kProgrammerName.size() == 15);
static_assert(kProgrammerStreet.size() == 20);
static_assert(kProgrammerTown.size() == 22);
static_assert(kProgrammerPostalCode.size() == 7);
static_assert(kReleaseDate.size() == 8);

}  // namespace nodeapp::settings
