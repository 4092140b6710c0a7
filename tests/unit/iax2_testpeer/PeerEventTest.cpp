/*
 * Tests PeerEvent's JSON form and field access, and EventLog's wait for the nth matching event
 * while another thread keeps adding events.
 */
#include <gtest/gtest.h>

#include <thread>

#include "testpeer/EventLog.h"

namespace iax2::testpeer {
namespace {

TEST(PeerEvent, WritesOneJsonObjectWithEscapedText)
{
    const PeerEvent event = PeerEvent("call")
                                .number("callId", 7)
                                .text("remote", "a\"b\\c\n\x01\xC3\xA9")
                                .flag("moh", true)
                                .number("callId", 8); // a repeated key replaces the value
    EXPECT_EQ(
        event.toJson(),
        R"({"type":"call","callId":8,"remote":"a\"b\\c\u000a\u0001\u00c3\u00a9","moh":true})");
    EXPECT_EQ(event.number("callId"), 8);
    EXPECT_EQ(event.text("missing"), "");
    // Reading a number field as text gives the same "" as a missing key.
    EXPECT_EQ(event.text("callId"), ""); // a number is not text
}

TEST(EventLog, WaitsForTheNthMatchAddedFromAnotherThread)
{
    std::vector<std::string> sunk;
    // The sink is called once for every added event, whether or not anyone waits for it.
    EventLog log([&sunk](const PeerEvent& event) { sunk.push_back(event.type()); });
    std::thread producer([&log] {
        for (const char* user : {"100", "101", "100"}) {
            log.add(PeerEvent("registered").text("user", user));
        }
    });
    // The second "100" registration is the third event the producer adds.
    const auto second = log.waitFor(eventOf("registered", {{"user", "100"}}), Millis{5000}, 2);
    producer.join();
    ASSERT_TRUE(second);
    EXPECT_EQ(log.count(eventOf("registered")), 3U);
    EXPECT_EQ(sunk.size(), 3U);
    // Only two events match, so asking for a third fails once the 20 ms run out.
    EXPECT_FALSE(log.waitFor(eventOf("registered", {{"user", "100"}}), Millis{20}, 3));
}

} // namespace
} // namespace iax2::testpeer
