// Writing all of a buffer to a descriptor: through a pipe that takes it a
// piece at a time, and the failures it reports rather than hides.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "os/Streams.h"

namespace {
// More than a pipe holds, so that the writes come back short.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
  return bytes;
}

TEST(Streams, APipeGetsEveryByteInOrder) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{300000}}) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    std::string sent = Pattern(size), received;
    std::thread reader([&] {
      char buffer[4096];
      for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(n));
    });
    EXPECT_TRUE(WriteAllBytes(ends[1], sent.data(), sent.size())) << size;
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_EQ(received.size(), size);
    EXPECT_TRUE(received == sent) << size;
  }
}

TEST(Streams, AFailureIsReported) {
  std::string bytes = Pattern(100);
  EXPECT_FALSE(WriteAllBytes(-1, bytes.data(), bytes.size()));  // no such descriptor
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(WriteAllBytes(full, bytes.data(), bytes.size()));  // no room
  close(full);
}
}  // namespace
