#pragma once

namespace nodeapp {

struct Screen;

// Reads keys until C or c; every other key is read and thrown away.
void continue_wait(Screen& s);

}  // namespace nodeapp
