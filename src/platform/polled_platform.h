#pragma once
// What the real PCs share above the interface: the keyboard buffer, filled whenever the platform
// takes in what its input has sent, and read without waiting; when no key is there, the frame is
// presented, since the program is about to poll again.
#include <cstdint>
#include <deque>
#include <string>

#include "platform/platform.h"

namespace nodeapp {

class PolledPlatform : public Platform {
 public:
  std::string read_key() override {
    pump();
    if (!keys_.empty()) {
      std::string key = std::move(keys_.front());
      keys_.pop_front();
      return key;
    }
    present();
    return {};
  }

  bool key_waiting() override {
    pump();
    if (!keys_.empty()) return true;
    present();
    return false;
  }

  void wait_input() override {
    present();
    wait(-1, true);
  }

 protected:
  // Takes in what the input has sent: keys into keys_, and whatever else the platform reads.
  virtual void pump() = 0;
  // Blocks until the deadline (-1: none) or, with for_input, until a key or mouse change is
  // waiting.
  virtual void wait(std::int64_t deadline_us, bool for_input) = 0;

  std::deque<std::string> keys_;
};

}  // namespace nodeapp
