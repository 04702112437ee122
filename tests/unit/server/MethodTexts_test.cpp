#include "server/MethodTexts.h"

#include <gtest/gtest.h>

#include <string>

#include "server/RemoteMethods.h"

namespace rg::srv {
namespace {

// A method added to the remote surface without its words would wait and time out as
// "an operation" the person cannot place.
TEST(MethodTextsTest, EveryRemoteMethodIsNamedInTheUsersWords) {
  const MethodText unknown = TextOfMethod("NoSuchMethod");
  for (const RemoteMethod& m : kRemoteMethods) {
    const MethodText text = TextOfMethod(m.name);
    EXPECT_EQ(text.method, m.name) << std::string(m.name) << " has no text";
    EXPECT_FALSE(text.operation.empty()) << std::string(m.name);
    EXPECT_NE(text.operation, unknown.operation) << std::string(m.name);
  }
}

}  // namespace
}  // namespace rg::srv
