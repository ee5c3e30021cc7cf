// The decision a start takes when another player may be running.

#include "fakes.h"
#include "player/core/single_instance.h"

#include <gtest/gtest.h>

namespace korvel::core {
namespace {

using test::FakeChannel;

// One row of the table: what the start knows, how the fake peer behaves, then the decision and the
// messages that must have gone out. fileUsable is an input here because the decision takes it
// ready-made.
struct DecisionCase {
    const char* name;
    InstanceRecords records;
    int useNewInstance;
    std::string args;
    bool fileUsable;
    bool peerAlive;        // the recorded player's windows exist
    std::intptr_t answer;  // what the peer answers to set-text
    InstanceDecision expected;
    std::vector<std::pair<std::int32_t, std::string>> expectedSends;
};

// A file start looks whether the peer's window exists before it sends, so a stale record costs no
// message. A bare start just sends Hello and goes by the answer, so the message is on record even
// for a player that is gone.
TEST(SingleInstance, DecisionTable) {
    const InstanceRecords peer{"101", "102"};
    // The two records go with different messages: a file goes to 101, the first, and Hello to 102,
    // the second. The {"-1", ""} row is what reading an empty store gives.
    const DecisionCase cases[] = {
        {"no records", {"-1", ""}, 0, "/m/a.mkv", true, false, 0, InstanceDecision::ContinueAlone, {}},
        {"new instance per file", peer, 1, "/m/a.mkv", true, true, 1, InstanceDecision::ContinueAlone, {}},
        {"hello answered", peer, 0, "", false, true, 1, InstanceDecision::End, {{102, "Hello"}}},
        {"hello to a gone player", peer, 0, "", false, false, 0, InstanceDecision::Continue, {{102, "Hello"}}},
        {"file handed over", peer, 0, "/m/a.mkv *Add", true, true, 1, InstanceDecision::End,
         {{101, "/m/a.mkv *Add"}}},
        {"stale check box", peer, 0, "/m/a.mkv", true, false, 0, InstanceDecision::Continue, {}},
        {"unusable file is not handed", peer, 0, "/m/a.txt", false, true, 1, InstanceDecision::End, {}},
        {"player vanished during the send", peer, 0, "/m/a.mkv", true, true, 0, InstanceDecision::Continue,
         {{101, "/m/a.mkv"}}},
        {"garbage record", {"abc", "xyz"}, 0, "/m/a.mkv", true, true, 1, InstanceDecision::Continue, {}},
    };
    for (const auto& c : cases) {
        FakeChannel channel;
        // Without live windows the fake stands for a player that has gone but left its records
        // behind.
        if (c.peerAlive) channel.liveWindows = {{101, c.answer}, {102, c.answer}};
        const auto decision =
            DecideSingleInstance(c.records, c.useNewInstance, ParseCommandLine(c.args), c.fileUsable, channel);
        EXPECT_EQ(decision, c.expected) << c.name;
        // Decision and messages are checked apart: the unusable file ends the start like a
        // handed-over one, but with nothing sent.
        EXPECT_EQ(channel.sent, c.expectedSends) << c.name;
    }
}

// The running player works in another folder: a relative start reaches it by its absolute path,
// and a path that could not be made absolute is not handed over at all.
TEST(SingleInstance, HandOverCarriesTheAbsolutePath) {
    const InstanceRecords peer{"101", "102"};
    FakeChannel channel;
    channel.liveWindows = {{101, 1}, {102, 1}};
    // "../clips/clip.mp4" against /home/u/films becomes /home/u/clips/clip.mp4, and the *Add
    // marker stays behind it in the text that is sent.
    EXPECT_EQ(DecideSingleInstance(peer, 0, ParseCommandLine("../clips/clip.mp4 *Add", "/home/u/films"), true,
                                   channel),
              InstanceDecision::End);
    EXPECT_EQ(channel.sent,
              (std::vector<std::pair<std::int32_t, std::string>>{{101, "/home/u/clips/clip.mp4 *Add"}}));

    FakeChannel other;
    other.liveWindows = {{101, 1}, {102, 1}};
    // With an empty folder the name stays relative. The start still ends, because the other player
    // is alive, but it sends nothing.
    EXPECT_EQ(DecideSingleInstance(peer, 0, ParseCommandLine("clip.mp4", ""), true, other),
              InstanceDecision::End);
    EXPECT_TRUE(other.sent.empty());
}

TEST(SingleInstance, RecordsRoundTripThroughTheStore) {
    sys::MemoryKeyValueStore store;
    // The defaults of an empty store differ: "-1" for the command box and an empty text for the
    // check box.
    EXPECT_EQ(ReadInstanceRecords(store).commandBox, "-1");
    EXPECT_EQ(ReadInstanceRecords(store).checkBox, "");
    FakeChannel channel;
    // What gets written are the channel's own two handles, here 501 and 502, as decimal text.
    EXPECT_TRUE(WriteInstanceRecords(store, channel));
    EXPECT_EQ(store.values.at("Setting/txtHwnd"), "501");
    EXPECT_EQ(store.values.at("Setting/txtHwnd1"), "502");
    // A store that cannot write is reported by the return value, which the caller has to look at.
    store.failWrites = true;
    EXPECT_FALSE(WriteInstanceRecords(store, channel));
}

// 0 means no handle. The whole text must be a positive number: a leading space, a trailing letter
// or a value too large for 32 bits, such as 99999999999, gives 0 and not a part of the number.
TEST(SingleInstance, HandleText) {
    EXPECT_EQ(HandleFromText("123"), 123);
    for (const char* bad : {"", "-1", "0", "12x", " 12", "99999999999"}) EXPECT_EQ(HandleFromText(bad), 0) << bad;
}

}  // namespace
}  // namespace korvel::core
