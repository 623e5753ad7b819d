// VRPN's framing: messages read back as written whatever the chunks they arrive in, and the
// reader refuses cookies of another major version and lengths out of bounds.
#include "vrpn_Message.h"

#include <gtest/gtest.h>

namespace {

// The fixed time has nonzero seconds and microseconds, so a header that mixed up the two words
// would be noticed.
vrpn::Message sample(int32_t sender, int32_t type, const std::string& payload) {
  vrpn::Message m;
  m.time.tv_sec = 1700000000;
  m.time.tv_usec = 250000;
  m.sender = sender;
  m.type = type;
  m.payload = payload;
  return m;
}

TEST(VrpnMessage, MessagesReadBackAsWrittenInAnyChunking) {
  // The three messages cover a payload that needs padding, a negative type with a nested
  // description, and an empty payload that ends right after its header.
  const std::string stream = vrpn::makeCookie() + vrpn::encodeMessage(sample(2, 5, "abc")) +
                             vrpn::encodeMessage(sample(0, -1, vrpn::encodeDescription("Tracker0"))) +
                             vrpn::encodeMessage(sample(1, 0, ""));
  EXPECT_EQ(vrpn::encodeMessage(sample(2, 5, "abc")).size(), 32u) << "24 of header, the payload padded to 8";
  // One byte at a time stops inside every field, 7 never lines up with the 8-byte padding for
  // long, and the whole stream at once makes next return several items from one feed.
  for (size_t chunk : {size_t(1), size_t(7), stream.size()}) {
    vrpn::MessageReader reader;
    std::vector<vrpn::Message> got;
    int cookies = 0;
    for (size_t at = 0; at < stream.size(); at += chunk) {
      reader.feed(stream.data() + at, std::min(chunk, stream.size() - at));
      vrpn::Message m;
      // Drains the reader after each chunk, the way the connection does.
      for (vrpn::MessageReader::Status s; (s = reader.next(m)) != vrpn::MessageReader::MORE;) {
        ASSERT_NE(s, vrpn::MessageReader::BAD);
        if (s == vrpn::MessageReader::COOKIE) cookies++;
        if (s == vrpn::MessageReader::MESSAGE) got.push_back(m);
      }
    }
    // The cookie must be reported once however many chunks it took.
    EXPECT_EQ(cookies, 1) << chunk;
    ASSERT_EQ(got.size(), 3u) << chunk;
    EXPECT_EQ(got[0].payload, "abc");
    EXPECT_EQ(got[0].sender, 2);
    EXPECT_EQ(got[0].type, 5);
    EXPECT_EQ(got[0].time.tv_sec, 1700000000);
    EXPECT_EQ(got[0].time.tv_usec, 250000);
    std::string name;
    ASSERT_TRUE(vrpn::decodeDescription(got[1].payload, name));
    EXPECT_EQ(name, "Tracker0");
    EXPECT_EQ(got[1].type, vrpn::SENDER_DESCRIPTION);
    EXPECT_EQ(got[2].payload, "");
  }
}

TEST(VrpnMessage, CookiesOfVersion07AreAcceptedAndOthersRefused) {
  struct Case {
    const char* cookie;
    bool accepted;
  };
  // Another minor version passes because only the first 13 characters are compared; the major
  // version and the letter case must match. The empty text becomes 24 NULs below, which is a
  // complete cookie and so gives BAD, not MORE.
  const Case cases[] = {
      {"vrpn: ver. 07.35  0", true},
      {"vrpn: ver. 07.22  0", true},
      {"vrpn: ver. 06.35  0", false},
      {"VRPN: ver. 07.35  0", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::string cookie(c.cookie);
    cookie.resize(vrpn::COOKIE_SIZE, '\0');
    vrpn::MessageReader reader;
    reader.feed(cookie.data(), cookie.size());
    vrpn::Message m;
    EXPECT_EQ(reader.next(m), c.accepted ? vrpn::MessageReader::COOKIE : vrpn::MessageReader::BAD) << c.cookie;
  }
  // 19 characters of text and 5 NULs; the explicit length keeps the NULs in the expected string.
  EXPECT_EQ(vrpn::makeCookie(), std::string("vrpn: ver. 07.35  0\0\0\0\0\0", 24));
}

TEST(VrpnMessage, LengthsOutOfBoundsAreRefusedForGood) {
  // Values on both sides of the range: 23 is one less than a bare header, and 24 + MAX_PAYLOAD + 1
  // is one byte too long. 0 and 23 would wrap to huge payload sizes if the lower bound were not
  // tested first.
  for (uint32_t length : {0u, 23u, uint32_t(24 + vrpn::MAX_PAYLOAD + 1), 0xFFFFFFFFu}) {
    vrpn::MessageReader reader;
    std::string stream = vrpn::makeCookie() + vrpn::encodeMessage(sample(0, 0, ""));
    // The cookie takes bytes 0 to 23, so the message's big-endian length word sits at 24 to 27.
    stream[24] = static_cast<char>(length >> 24);
    stream[25] = static_cast<char>(length >> 16);
    stream[26] = static_cast<char>(length >> 8);
    stream[27] = static_cast<char>(length);
    reader.feed(stream.data(), stream.size());
    vrpn::Message m;
    EXPECT_EQ(reader.next(m), vrpn::MessageReader::COOKIE);
    EXPECT_EQ(reader.next(m), vrpn::MessageReader::BAD) << length;
    // Feeding an acceptable cookie again must not revive the reader; only reset does that.
    reader.feed(stream.data(), stream.size());
    EXPECT_EQ(reader.next(m), vrpn::MessageReader::BAD) << length;
  }
}

TEST(VrpnMessage, ADescriptionMustHoldItsName) {
  std::string name;
  EXPECT_FALSE(vrpn::decodeDescription("", name));
  // Announces 9 bytes where 8 follow, the terminating NUL being cut off.
  EXPECT_FALSE(vrpn::decodeDescription(std::string("\0\0\0\x09" "Tracker0", 12), name));
  // A length of zero is refused because even an empty name has its NUL.
  EXPECT_FALSE(vrpn::decodeDescription(std::string("\0\0\0\0", 4), name));
  ASSERT_TRUE(vrpn::decodeDescription(std::string("\0\0\0\x03" "ab\0", 7), name));
  EXPECT_EQ(name, "ab");
}

}  // namespace
