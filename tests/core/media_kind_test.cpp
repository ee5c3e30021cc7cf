// Which entries count as sound only: the audio logo, the screen saver and the snapshot key ask.

#include "player/core/media_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel::core {
namespace {

TEST(MediaKind, SoundOnlyEntries) {
    const std::string head = "Stream information of a\r\nDuration  : 3\r\nStarttime : 0\r\n";
    EXPECT_TRUE(IsSoundOnly(head + "Stream 0 (Audio)\r\nChannels    : 2"));
    EXPECT_TRUE(IsSoundOnly(head + "Stream 0 (Audio)\r\nStream 1 (Audio)"));
    EXPECT_FALSE(IsSoundOnly(head + "Stream 0 (Video)\r\nStream 1 (Audio)"));
    EXPECT_FALSE(IsSoundOnly(head + "Stream 0 (Audio)\r\nStream 1 (Video)"));
    EXPECT_FALSE(IsSoundOnly(head));  // nothing known: no logo
    EXPECT_FALSE(IsSoundOnly(""));
    EXPECT_TRUE(NamesPictureStream(head + "Stream 0 (Audio)\r\nStream 1 (Video)"));
    EXPECT_FALSE(NamesPictureStream(head + "Stream 0 (Audio)"));
    EXPECT_FALSE(NamesPictureStream(head));
}


}  // namespace
}  // namespace korvel::core
