#pragma once
// How the form tells of a save or load that failed.

namespace nodeapp {

class Failure;
struct Screen;

// The failure's message in the message dialogue, after which the form goes on with the values
// it has.
void show_file_failure(Screen& s, const Failure& failure);

}  // namespace nodeapp
