// The decision a start takes when another player may be running.

#include "fakes.h"
#include "player/core/single_instance.h"

#include <gtest/gtest.h>

namespace korvel::core {
namespace {

using test::FakeChannel;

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

TEST(SingleInstance, DecisionTable) {
    const InstanceRecords peer{"101", "102"};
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
        if (c.peerAlive) channel.liveWindows = {{101, c.answer}, {102, c.answer}};
        const auto decision =
            DecideSingleInstance(c.records, c.useNewInstance, ParseCommandLine(c.args), c.fileUsable, channel);
        EXPECT_EQ(decision, c.expected) << c.name;
        EXPECT_EQ(channel.sent, c.expectedSends) << c.name;
    }
}

TEST(SingleInstance, RecordsRoundTripThroughTheStore) {
    sys::MemoryKeyValueStore store;
    EXPECT_EQ(ReadInstanceRecords(store).commandBox, "-1");
    EXPECT_EQ(ReadInstanceRecords(store).checkBox, "");
    FakeChannel channel;
    EXPECT_TRUE(WriteInstanceRecords(store, channel));
    EXPECT_EQ(store.values.at("Setting/txtHwnd"), "501");
    EXPECT_EQ(store.values.at("Setting/txtHwnd1"), "502");
    store.failWrites = true;
    EXPECT_FALSE(WriteInstanceRecords(store, channel));
}

TEST(SingleInstance, HandleText) {
    EXPECT_EQ(HandleFromText("123"), 123);
    for (const char* bad : {"", "-1", "0", "12x", " 12", "99999999999"}) EXPECT_EQ(HandleFromText(bad), 0) << bad;
}

}  // namespace
}  // namespace korvel::core
