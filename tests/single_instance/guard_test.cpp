// The single-instance guard between real sockets and, for the hand-over,
// between two real processes: this test binary plays the second copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "../app/child_process.h"
#include "../app/fake_platform.h"
#include "app/app.h"
#include "services/single_instance/handover.h"
#include "services/single_instance/single_instance.h"

namespace sorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace single_instance;
using shell_testing::FakePlatform;

constexpr const char* kIdentifier = "com.sorv.guard-test";

struct Arrival {
  int calls = 0;
  std::string cwd;
  std::vector<std::string> args;
};

struct GuardedApp {
  FakePlatform* platform = nullptr;
  std::unique_ptr<App> app;
};

GuardedApp make_app(const std::string& dir, Arrival* arrival, bool guard = true) {
  config::ShellContext context;
  context.config.identifier = kIdentifier;
  SingleInstanceOptions options;
  options.guard = guard;
  options.directory = dir;
  options.timeout = 2s;
  std::vector<std::unique_ptr<Service>> services;
  services.push_back(make_single_instance_service(
      [arrival](App&, const std::vector<std::string>& args, const std::string& cwd) {
        if (arrival == nullptr) return;
        ++arrival->calls;
        arrival->args = args;
        arrival->cwd = cwd;
      },
      options));
  auto platform = std::make_unique<FakePlatform>();
  GuardedApp g;
  g.platform = platform.get();
  g.app = std::make_unique<App>(std::move(context), std::move(platform), std::move(services), nullptr,
                                std::vector<WindowListener>{}, nullptr);
  return g;
}

int connect_to_endpoint(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// What the running copy answered: the byte, or -1 when it closed without one.
int read_answer(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 5000) <= 0) return -2;
  char c = 0;
  return ::recv(fd, &c, 1, 0) == 1 ? c : -1;
}

class Guard : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sorv-guard-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string endpoint() const { return dir_ + "/" + endpoint_name(kIdentifier); }
  std::string lock() const { return dir_ + "/" + lock_name(kIdentifier); }

  // Lets the running copy serve what has arrived, as its event loop would.
  static void serve_pending(FakePlatform& platform) {
    ASSERT_EQ(platform.watches.size(), 1u);
    platform.watches[0].second();
  }

  std::string dir_;
};

TEST_F(Guard, TheFirstCopyHoldsTheLockAndListensOnAPrivateSocket) {
  Arrival arrival;
  auto g = make_app(dir_, &arrival);
  ASSERT_TRUE(g.app->setup_services().ok());
  struct stat st {};
  ASSERT_EQ(::stat(endpoint().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int probe = ::open(lock().c_str(), O_RDWR);
  ASSERT_GE(probe, 0);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);  // held by the running copy
  ::close(probe);
  EXPECT_EQ(g.platform->watches.size(), 1u);
}

TEST_F(Guard, AHandOverReachesTheCallbackAndIsAnsweredWithOne) {
  Arrival arrival;
  auto g = make_app(dir_, &arrival);
  ASSERT_TRUE(g.app->setup_services().ok());
  int client = connect_to_endpoint(endpoint());
  ASSERT_GE(client, 0);
  std::string message = frame(kHandoverKind, std::string("/a|b|/usr/bin/sorv|x\xFF\0", 22));
  ASSERT_EQ(::send(client, message.data(), message.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(message.size()));
  serve_pending(*g.platform);
  EXPECT_EQ(read_answer(client), 1);
  ::close(client);
  EXPECT_EQ(arrival.calls, 1);
  EXPECT_EQ(arrival.cwd, "/a");
  EXPECT_EQ(arrival.args, (std::vector<std::string>{"b", "/usr/bin/sorv", "x\xEF\xBF\xBD"}));
}

TEST_F(Guard, OtherKindsAreAnsweredAndIgnoredOversizedFramesDropped) {
  Arrival arrival;
  auto g = make_app(dir_, &arrival);
  ASSERT_TRUE(g.app->setup_services().ok());

  int other = connect_to_endpoint(endpoint());
  std::string message = frame(7, std::string("/a|b\0", 5));
  ::send(other, message.data(), message.size(), MSG_NOSIGNAL);
  serve_pending(*g.platform);
  EXPECT_EQ(read_answer(other), 1);
  ::close(other);

  int huge = connect_to_endpoint(endpoint());
  std::string header = frame(kHandoverKind, "").substr(0, 4) + std::string("\x00\x00\x20\x00", 4);  // 2 MiB
  ::send(huge, header.data(), header.size(), MSG_NOSIGNAL);
  serve_pending(*g.platform);
  EXPECT_EQ(read_answer(huge), -1);
  ::close(huge);

  // A copy that connects and says nothing is given up after the time limit.
  int silent = connect_to_endpoint(endpoint());
  serve_pending(*g.platform);
  EXPECT_EQ(read_answer(silent), -1);
  ::close(silent);

  EXPECT_EQ(arrival.calls, 0);
}

TEST_F(Guard, AStaleSocketOfADeadCopyIsReplaced) {
  {
    int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", endpoint().c_str());
    ASSERT_EQ(::bind(dead, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(dead);  // the file stays, nobody listens
  }
  EXPECT_EQ(connect_to_endpoint(endpoint()), -1);
  Arrival arrival;
  auto g = make_app(dir_, &arrival);
  ASSERT_TRUE(g.app->setup_services().ok());
  int client = connect_to_endpoint(endpoint());
  EXPECT_GE(client, 0);
  ::close(client);
}

TEST_F(Guard, WithTheLockHeldButNoEndpointStartUpGoesOn) {
  int holder = ::open(lock().c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  auto g = make_app(dir_, nullptr);
  EXPECT_TRUE(g.app->setup_services().ok());  // returned: no hand-over, no exit
  EXPECT_TRUE(g.platform->watches.empty());
  EXPECT_FALSE(fs::exists(endpoint()));
  ::close(holder);
}

TEST_F(Guard, ExitWorkRemovesTheEndpoint) {
  auto g = make_app(dir_, nullptr);
  ASSERT_TRUE(g.app->setup_services().ok());
  ASSERT_TRUE(fs::exists(endpoint()));
  g.app->exit_work_and_cleanup();
  EXPECT_FALSE(fs::exists(endpoint()));
}

TEST_F(Guard, WithoutTheGuardNothingIsCreated) {
  auto g = make_app(dir_, nullptr, false);
  ASSERT_TRUE(g.app->setup_services().ok());
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_TRUE(g.platform->watches.empty());
}

// The second copy: run by the test below in a process of its own.
TEST(SingleInstanceSecondCopy, HandsOverAndEnds) {
  const char* dir = std::getenv("SORV_GUARD_TEST_DIR");
  if (dir == nullptr) GTEST_SKIP() << "runs only as the second copy of the hand-over test";
  auto g = make_app(dir, nullptr);
  g.platform->announce_cleanup = true;
  (void)g.app->setup_services();
  std::fprintf(stderr, "went on as an ordinary copy\n");
  std::fflush(stderr);
  ::_exit(3);
}

TEST_F(Guard, ASecondProcessHandsItsStartOverAndEndsWithZero) {
  Arrival arrival;
  auto g = make_app(dir_, &arrival);
  ASSERT_TRUE(g.app->setup_services().ok());
  std::string cwd = dir_ + "/work|place";
  fs::create_directory(cwd);
  std::string self = fs::read_symlink("/proc/self/exe");
  shell_testing::ChildProcess second(
      {self, "--gtest_filter=SingleInstanceSecondCopy.HandsOverAndEnds", "extra|arg"},
      {{"SORV_GUARD_TEST_DIR", dir_}}, cwd);
  ASSERT_TRUE(second.started());

  pollfd p{g.platform->watches.at(0).first, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 20000), 1) << "the second copy never connected";
  serve_pending(*g.platform);

  EXPECT_EQ(second.wait(20s), 0) << second.err();
  EXPECT_NE(second.err().find("cleanup ran"), std::string::npos) << second.err();
  EXPECT_EQ(second.err().find("ordinary copy"), std::string::npos) << second.err();
  EXPECT_EQ(arrival.calls, 1);
  // The "|" in the working directory and in an argument split them apart.
  EXPECT_EQ(arrival.cwd, dir_ + "/work");
  EXPECT_EQ(arrival.args,
            (std::vector<std::string>{
                "place", self, "--gtest_filter=SingleInstanceSecondCopy.HandsOverAndEnds", "extra", "arg"}));
}

}  // namespace
}  // namespace sorv
