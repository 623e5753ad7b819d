// The received queue's reading operations, on a port that never opens: the test fills the queue as
// a reader that takes bytes itself would find it.
#include <gtest/gtest.h>

#include "buffered_async_serial.h"

namespace {

// Checks what the reading operations take from the received queue and what they leave, without a
// device. QueuedSerial names no port and fills the protected queue directly, standing in for bytes
// that have arrived; left() looks at the rest without consuming it. Each case starts from a fresh
// port, so no bytes carry over.
class QueuedSerial : public BufferedAsyncSerial {
 public:
  explicit QueuedSerial(const std::string& bytes) { received_.assign(bytes.begin(), bytes.end()); }
  std::string left() { return std::string(received_.begin(), received_.end()); }
};

TEST(BufferedAsyncSerialQueue, ReadStringUntilTakesTheBytesBeforeTheDelimiterOnlyWhenItOccurs) {
  struct Case {
    const char* queue;
    const char* delimiter;
    const char* taken;
    const char* left;
  };
  const Case cases[] = {
      {"ab\ncd", "\n", "ab", "cd"},
      {"ab\ncd", "", "", "ab\ncd"},
      {"abcd", "\n", "", "abcd"},
      {"\nab", "\n", "", "ab"},
      {"one\r\ntwo\r\n", "\r\n", "one", "two\r\n"},
      {"a\rb\r\n", "\r\n", "a\rb", ""},
      {"", "x", "", ""},
  };
  for (const Case& c : cases) {
    QueuedSerial port(c.queue);
    // "a\rb\r\n" shows that a lone "\r" is not taken for the two-byte delimiter: the match is at
    // 3, so "a\rb" is taken and nothing stays.
    EXPECT_EQ(port.readStringUntil(c.delimiter), c.taken) << c.queue;
    EXPECT_EQ(port.left(), c.left) << c.queue;
  }
}

TEST(BufferedAsyncSerialQueue, ReadsTakeFromTheFrontAndKeepNulBytes) {
  // The length 7 keeps the NUL and what follows it; the bare literal would end after "ab".
  QueuedSerial port(std::string("ab\0cdef", 7));
  char out[4] = {};
  EXPECT_EQ(port.read(out, 3), 3u);
  EXPECT_EQ(std::string(out, 3), std::string("ab\0", 3));
  EXPECT_EQ(port.readString(), "cdef");
  // The queue is empty by now, so the answer is 0 and nothing is copied.
  EXPECT_EQ(port.read(out, 4), 0u);
  QueuedSerial other("xyz");
  EXPECT_EQ(other.read(), (std::vector<char>{'x', 'y', 'z'}));
  EXPECT_EQ(other.left(), "");
}

TEST(BufferedAsyncSerialQueue, FindStringInVectorAnswersTheEndForAnEmptyOrAbsentText) {
  std::vector<char> queue{'a', 'b', 'a', 'b'};
  EXPECT_EQ(BufferedAsyncSerial::findStringInVector(queue, "ba") - queue.begin(), 1);
  EXPECT_EQ(BufferedAsyncSerial::findStringInVector(queue, ""), queue.end());
  // "ab" matches at 0 and again at 2, but no "c" follows either, so a partial match must not
  // count.
  EXPECT_EQ(BufferedAsyncSerial::findStringInVector(queue, "abc"), queue.end());
}

}  // namespace
