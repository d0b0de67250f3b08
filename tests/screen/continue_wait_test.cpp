#include "screen/continue_wait.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "screen/screen.h"
#include "support/fake_platform.h"

namespace nodeapp {
namespace {

TEST(ContinueWait, ConsumesKeysUpToTheFirstCAndNoFurther) {
  FakePlatform pc;
  Screen s{pc};
  pc.type_keys_at(1.0, {"x", keys::kEsc, keys::kEnter, keys::kF1, keys::text_of(keys::Key::f9), "c", "z", "C"});
  continue_wait(s);
  EXPECT_EQ(pc.keys_left(), 2u);  // "z" and the second C are left for whoever reads next
  EXPECT_EQ(read_key_now(s), "z");
}

TEST(ContinueWait, BlocksUntilTheKeyArrivesAndShowsNothing) {
  // The fake refuses a busy poll, so ending at the key's moment shows the loop blocks.
  FakePlatform pc;
  Screen s{pc};
  pc.video.fill(make_cell('#', 0x17));
  const auto before = pc.video;
  pc.type_at(600.0, "C");
  continue_wait(s);
  EXPECT_EQ(pc.now_us(), 600'000'000);
  EXPECT_EQ(pc.video, before);
}

}  // namespace
}  // namespace nodeapp
