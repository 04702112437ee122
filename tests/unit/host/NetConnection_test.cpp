/*
 * Follows TNetConnection from opening to remote calls. SetConnected runs BeforeConnect, asks the
 * installed factory for a transport and connects it; AppServer().Call then passes the arguments on
 * and writes returned references back into the caller's variables. The fixture installs a factory
 * whose transports log these steps and answer with the reply the test has set. Other cases cover
 * failed connects, closed connections and replies that must not be written back.
 */
#include "host/NetConnection.h"

#include <gtest/gtest.h>

#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "testsupport/ScriptedTransport.h"

namespace rg {
namespace {

const char* const kServer = "PLA08000.rdmRetGeral";

// Installs a factory whose transports answer with `script` and record what they saw.
class NetConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTransportFactory([this](const TNetConnection& c) {
      log.push_back("factory " + c.ServerName);
      // The first callback answers calls and the second stands for connecting. Both read the
      // fixture's members when they run, so a test can change reply or connectError after the
      // factory is installed.
      return std::make_unique<ScriptedTransport>(
          [this](const std::string& server, const std::string& method,
                 const std::vector<RemoteArg>& args) {
            log.push_back("call " + server + "." + method);
            seen = args;
            return reply;
          },
          [this](const std::string& host, int port) {
            log.push_back("connect " + host + ":" + std::to_string(port));
            if (!connectError.empty()) throw ETransportError(connectError);
          });
    });
    net.ServerName = kServer;
    net.BeforeConnect = [this](TNetConnection& c) {
      log.push_back("before");
      c.Host = "10.0.0.5";
      c.Port = 8211;
    };
  }
  // The factory captures this fixture, so it is removed before the fixture is destroyed.
  void TearDown() override { SetTransportFactory({}); }

  std::vector<std::string> log;
  std::vector<RemoteArg> seen;
  RemoteReply reply;
  std::string connectError;
  // Declared last and so destroyed first, while the members that its transport's callbacks use
  // still exist.
  TNetConnection net{"netRetGeral"};
};

TEST_F(NetConnectionTest, ConnectTakesTheAddressFromBeforeConnect) {
  net.SetConnected(true);
  EXPECT_TRUE(net.Connected());
  EXPECT_EQ(log, (std::vector<std::string>{"before", "factory PLA08000.rdmRetGeral",
                                           "connect 10.0.0.5:8211"}));
  net.SetConnected(true);  // already open: nothing happens again
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(NetConnectionTest, CallSendsValuesAndMarksByReferenceArguments) {
  net.Open();
  std::string branch = "0001";
  double number = 3;
  reply.result = Variant::Fault("Filial bloqueada.");
  // Ref marks a variable the server may write to; the plain "L1" goes by value.
  const Variant result = net.AppServer().Call("GetRetGeral", {Ref(branch), "L1", Ref(number)});

  EXPECT_EQ(log.back(), "call PLA08000.rdmRetGeral.GetRetGeral");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].value, Variant("0001"));
  EXPECT_TRUE(seen[0].byRef);
  EXPECT_EQ(seen[1].value, Variant("L1"));
  EXPECT_FALSE(seen[1].byRef);
  EXPECT_EQ(seen[2].value, Variant(3.0));
  EXPECT_TRUE(seen[2].byRef);
  // A fault is the caller's to check, not an exception here.
  ASSERT_TRUE(result.IsFault());
  EXPECT_EQ(result.FaultText(), "Filial bloqueada.");
}

TEST_F(NetConnectionTest, ByReferenceValuesAreConvertedToEachVariablesType) {
  net.Open();
  std::string text = "old";
  double number = 0;
  TDateTime day = EncodeDate(2026, 12, 18);
  bool flag = false;
  Variant any;
  // Positions count from 1. Each value has a type other than its variable's and must be converted:
  // the number 42 becomes "42", a bare day number becomes a date, and -1 becomes true. A Variant
  // takes the value as it is.
  reply.refs = {{1, Variant(42)},
                {2, Variant(int64_t{7})},
                {3, Variant(EncodeDate(2026, 12, 19).value)},
                {4, Variant(int64_t{-1})},
                {5, Variant("kept as sent")}};
  net.AppServer().Call("M", {Ref(text), Ref(number), Ref(day), Ref(flag), Ref(any)});

  EXPECT_EQ(text, "42");
  EXPECT_EQ(number, 7.0);
  EXPECT_EQ(day, EncodeDate(2026, 12, 19));
  EXPECT_TRUE(flag);
  EXPECT_EQ(any, Variant("kept as sent"));

  reply.refs = {{1, Variant()}};  // null reads as an empty text
  net.AppServer().Call("M", {Ref(text)});
  EXPECT_EQ(text, "");
}

struct BadRefCase {
  const char* name;
  int position;
  Variant value;
  const char* fragment;
};

void PrintTo(const BadRefCase& c, std::ostream* os) {
  *os << c.name;
}

// Takes the fixture from NetConnectionTest and adds only the parameter, as TestWithParam would
// bring in a second Test base.
class BadRefTest : public NetConnectionTest, public ::testing::WithParamInterface<BadRefCase> {};

// Argument 1 is by value; 2 text, 3 number, 4 date, 5 flag are by reference. Every reply
// also carries a good text for argument 2, which must not be written either.
TEST_P(BadRefTest, LeavesEveryVariableUnchanged) {
  const BadRefCase& c = GetParam();
  net.Open();
  std::string text = "old";
  double number = 1.5;
  TDateTime day = EncodeDate(2026, 12, 18);
  bool flag = true;
  // The good value for argument 2 comes first, so writing values one by one would already have
  // changed text when the bad one is found. All of them have to be checked before the first is
  // written.
  reply.refs = {{2, Variant("new")}, {c.position, c.value}};
  try {
    net.AppServer().Call("MontaPrevReti", {"0001", Ref(text), Ref(number), Ref(day), Ref(flag)});
    FAIL() << "no error raised";
  } catch (const Exception& e) {
    // Method name and fragment may stand in either part of the error, so both are searched
    // together.
    const std::string told = e.Message() + "\n" + e.Detail();
    EXPECT_NE(told.find("MontaPrevReti"), std::string::npos) << told;
    EXPECT_NE(told.find(c.fragment), std::string::npos) << told;
  }
  EXPECT_EQ(text, "old");
  EXPECT_EQ(number, 1.5);
  EXPECT_EQ(day, EncodeDate(2026, 12, 18));
  EXPECT_TRUE(flag);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, BadRefTest,
    ::testing::Values(BadRefCase{"NumberFromWord", 3, Variant("abc"), "argument 3"},
                      BadRefCase{"DateFromWord", 4, Variant("not a day"), "argument 4"},
                      BadRefCase{"FlagFromWord", 5, Variant("talvez"), "argument 5"},
                      BadRefCase{"FaultAsValue", 3, Variant::Fault("boom"), "boom"},
                      BadRefCase{"ByValuePosition", 1, Variant("x"), "argument 1"},
                      BadRefCase{"PastTheEnd", 6, Variant("x"), "argument 6"},
                      BadRefCase{"ZeroPosition", 0, Variant("x"), "argument 0"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(NetConnectionTest, FailedConnectRaisesAtOnceWhenAsked) {
  connectError = "Cannot reach the application server at 10.0.0.5:8211 (refused)";
  EXPECT_THROW(net.SetConnected(true), ETransportError);
  EXPECT_FALSE(net.Connected());
}

TEST_F(NetConnectionTest, QuietConnectDefersTheErrorToTheFirstCall) {
  connectError = "Cannot reach the application server at 10.0.0.5:8211 (refused)";
  // With ThrowException off, SetConnected returns normally after a failure and the connection
  // keeps the error for the next call.
  net.ThrowException = false;
  net.SetConnected(true);
  EXPECT_FALSE(net.Connected());
  try {
    net.AppServer().Call("UsaLocalizacao", {"0001"});
    FAIL() << "no error raised";
  } catch (const ETransportError& e) {
    EXPECT_EQ(e.Message(), connectError);
  }
  // The log ends with the connect attempt, with no "call" entry after it.
  EXPECT_EQ(log.back(), "connect 10.0.0.5:8211");  // the script was never asked

  connectError.clear();
  net.SetConnected(true);  // a later connect that works clears the remembered error
  EXPECT_NO_THROW(net.AppServer().Call("UsaLocalizacao", {"0001"}));
}

TEST_F(NetConnectionTest, CallsOnAClosedConnectionRaise) {
  // Two ways of being closed are covered, never opened and opened then closed, and both must raise
  // the same error.
  for (bool openedFirst : {false, true}) {
    if (openedFirst) {
      net.Open();
      net.Close();
    }
    try {
      net.AppServer().Call("UsaLocalizacao", {"0001"});
      FAIL() << "no error raised";
    } catch (const ETransportError& e) {
      EXPECT_EQ(e.Code(), ErrorCode::NotConnected);
      EXPECT_EQ(e.Detail(), "PLA08000.rdmRetGeral");
    }
  }
  EXPECT_FALSE(net.Connected());
  EXPECT_EQ(net.CurrentTransport(), nullptr);
}

TEST_F(NetConnectionTest, NoInstalledFactoryIsAClearError) {
  // Undoes the factory that SetUp installed.
  SetTransportFactory({});
  try {
    net.Open();
    FAIL() << "no error raised";
  } catch (const ETransportError& e) {
    EXPECT_EQ(e.Code(), ErrorCode::NoTransport);
    EXPECT_NE(e.Detail().find("no transport is installed"), std::string::npos) << e.Detail();
  }
  // The quiet mode applies here too: Open keeps silent and the first call raises.
  net.ThrowException = false;
  net.Open();
  EXPECT_THROW(net.AppServer().Call("UsaLocalizacao", {}), ETransportError);
}

}  // namespace
}  // namespace rg
