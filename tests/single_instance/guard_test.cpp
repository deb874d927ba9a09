// The single-instance guard between real sockets and, for the hand-over,
// between two real processes: this test binary plays the second copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "../app/child_process.h"
#include "../app/fake_platform.h"
#include "app/app.h"
#include "services/single_instance/endpoint.h"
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

GuardedApp make_app(const std::string& dir, Arrival* arrival, bool guard = true,
                    std::chrono::milliseconds reach_timeout = 10s) {
  config::ShellContext context;
  context.config.identifier = kIdentifier;
  SingleInstanceOptions options;
  options.guard = guard;
  options.directory = dir;
  options.timeout = 2s;
  options.reach_timeout = reach_timeout;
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

// What the running copy answered: the byte, -1 when it closed without one,
// -2 when it has said nothing within `wait`.
int read_answer(int fd, int wait_ms = 5000) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, wait_ms) <= 0) return -2;
  char c = 0;
  return ::recv(fd, &c, 1, 0) == 1 ? c : -1;
}

void send_all(int fd, const std::string& bytes) {
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// Waits until `probe` holds, for at most a few seconds.
template <class Probe>
bool eventually(Probe probe) {
  for (int i = 0; i < 100; ++i) {
    if (probe()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return probe();
}

// Resolves once `count` more opens of the file at `path` have been seen: a
// copy that finds the lock held opens the lock file again at each retry, so
// its second open shows that it found the lock held and is waiting.
class OpensOf {
 public:
  explicit OpensOf(const std::string& path) : fd_(::inotify_init1(IN_CLOEXEC)) {
    if (fd_ >= 0) ::inotify_add_watch(fd_, path.c_str(), IN_OPEN);
  }
  ~OpensOf() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpensOf(const OpensOf&) = delete;
  OpensOf& operator=(const OpensOf&) = delete;

  bool wait(int count, std::chrono::milliseconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (count > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) --count;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return true;
  }

 private:
  int fd_;
};

class Guard : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/sorv-guard-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string endpoint() const { return dir_ + "/" + endpoint_name(kIdentifier); }
  std::string lock() const { return dir_ + "/" + lock_name(kIdentifier); }

  // Waits until the listener has handed `count` hand-overs in all to the
  // event loop, then runs them there.
  static void deliver(FakePlatform& platform, std::size_t count = 1) {
    ASSERT_TRUE(platform.wait_for_posted(count, 10s)) << "no hand-over reached the loop";
    platform.run_posted();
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
  EXPECT_TRUE(g.platform->watches.empty());  // nothing is read on the event loop
}

TEST_F(Guard, AHandOverReachesTheCallbackOnTheLoopAndIsAnsweredAfterIt) {
  Arrival arrival;
  auto g = make_app(dir_, &arrival);
  ASSERT_TRUE(g.app->setup_services().ok());
  int client = connect_to_endpoint(endpoint());
  ASSERT_GE(client, 0);
  send_all(client, frame(kHandoverKind, std::string("/a|b|/usr/bin/sorv|x\xFF\0", 22)));
  ASSERT_TRUE(g.platform->wait_for_posted(1, 10s));
  // The second copy waits until the callback has run on the loop.
  EXPECT_EQ(read_answer(client, 200), -2);
  EXPECT_EQ(arrival.calls, 0);
  g.platform->run_posted();
  EXPECT_EQ(read_answer(client), 1);
  ::close(client);
  EXPECT_EQ(arrival.calls, 1);
  EXPECT_EQ(arrival.cwd, "/a");
  EXPECT_EQ(arrival.args, (std::vector<std::string>{"b", "/usr/bin/sorv", "x\xEF\xBF\xBD"}));
}

TEST_F(Guard, AMessageThatArrivesInPiecesIsReadWhole) {
  Arrival arrival;
  auto g = make_app(dir_, &arrival);
  ASSERT_TRUE(g.app->setup_services().ok());
  int client = connect_to_endpoint(endpoint());
  const std::string message = frame(kHandoverKind, std::string("/w|sorv|--flag\0", 15));
  for (std::size_t at = 0; at < message.size(); at += 3) {
    send_all(client, message.substr(at, 3));
    std::this_thread::sleep_for(10ms);
  }
  deliver(*g.platform);
  EXPECT_EQ(read_answer(client), 1);
  ::close(client);
  EXPECT_EQ(arrival.args, (std::vector<std::string>{"sorv", "--flag"}));
}

TEST_F(Guard, OtherKindsAreAnsweredAndIgnoredOversizedAndSilentOnesDropped) {
  Arrival arrival;
  auto g = make_app(dir_, &arrival);
  ASSERT_TRUE(g.app->setup_services().ok());

  int other = connect_to_endpoint(endpoint());
  send_all(other, frame(7, std::string("/a|b\0", 5)));
  EXPECT_EQ(read_answer(other), 1);
  ::close(other);

  int huge = connect_to_endpoint(endpoint());
  send_all(huge, frame(kHandoverKind, "").substr(0, 4) + std::string("\x00\x00\x20\x00", 4));  // 2 MiB
  EXPECT_EQ(read_answer(huge), -1);
  ::close(huge);

  // A copy that connects and says nothing is given up after the time limit.
  int silent = connect_to_endpoint(endpoint());
  EXPECT_EQ(read_answer(silent), -1);
  ::close(silent);

  EXPECT_EQ(g.platform->posted_count(), 0u);
  EXPECT_EQ(arrival.calls, 0);
}

// Three copies that connect and never speak used to hold the event loop for
// their whole time limit each; now a real second start passes them by.
TEST_F(Guard, SilentConnectionsDoNotHoldUpAHandOverBehindThem) {
  Arrival arrival;
  auto g = make_app(dir_, &arrival);
  ASSERT_TRUE(g.app->setup_services().ok());
  int silent[3];
  for (int& fd : silent) fd = connect_to_endpoint(endpoint());
  int client = connect_to_endpoint(endpoint());
  send_all(client, frame(kHandoverKind, std::string("/w|sorv\0", 8)));
  deliver(*g.platform);
  EXPECT_EQ(read_answer(client), 1);
  // Delivered while all three were still waiting for their time limit.
  for (int fd : silent) EXPECT_EQ(read_answer(fd, 0), -2);
  EXPECT_EQ(arrival.calls, 1);
  for (int fd : silent) ::close(fd);
  ::close(client);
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

TEST_F(Guard, ADeletedSocketFileIsMadeAgainAndServes) {
  Arrival arrival;
  auto g = make_app(dir_, &arrival);
  ASSERT_TRUE(g.app->setup_services().ok());
  ASSERT_EQ(::unlink(endpoint().c_str()), 0);
  int client = -1;
  ASSERT_TRUE(eventually([&] { return (client = connect_to_endpoint(endpoint())) >= 0; }))
      << "the socket was not made again";
  send_all(client, frame(kHandoverKind, std::string("/w|sorv\0", 8)));
  deliver(*g.platform);
  EXPECT_EQ(read_answer(client), 1);
  ::close(client);
  EXPECT_EQ(arrival.calls, 1);
}

TEST_F(Guard, ADeletedLockFileIsMadeAgainAndHeld) {
  auto g = make_app(dir_, nullptr);
  ASSERT_TRUE(g.app->setup_services().ok());
  ASSERT_EQ(::unlink(lock().c_str()), 0);
  // The file is made before it is locked: a look in between finds it free
  // (and the guard, beaten to it, takes it at its next check).
  const auto held_at_path = [&] {
    int probe = ::open(lock().c_str(), O_RDWR);
    if (probe < 0) return false;
    const bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
    ::close(probe);
    return held;
  };
  EXPECT_TRUE(eventually(held_at_path)) << "the lock file was not made again and held";
}

TEST_F(Guard, ACopyThatFindsTheLockHeldTakesTheGuardWhenTheHolderLetsGo) {
  int holder = ::open(lock().c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  auto g = make_app(dir_, nullptr);
  OpensOf opens(lock());
  std::thread release([holder, &opens] {
    EXPECT_TRUE(opens.wait(2)) << "the copy never came back to the lock";
    ::close(holder);  // the running copy ending, while this copy waits
  });
  EXPECT_TRUE(g.app->setup_services().ok());  // returned: this copy is the running one now
  release.join();
  int client = connect_to_endpoint(endpoint());
  EXPECT_GE(client, 0);
  ::close(client);
  int probe = ::open(lock().c_str(), O_RDWR);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
  ::close(probe);
}

TEST_F(Guard, WithTheLockHeldAndNoSocketEverACopyNeverGoesOnItEndsWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int holder = ::open(lock().c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EXIT(
      {
        auto g = make_app(dir_, nullptr, true, 400ms);
        (void)g.app->setup_services();
        std::fprintf(stderr, "went on as an ordinary copy\n");
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(101), "another copy of the program is running but does not answer");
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

  deliver(*g.platform);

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

// A copy still starting holds the lock a moment before its socket listens;
// the second copy waits for the socket instead of opening a window.
TEST_F(Guard, ASecondProcessWaitsForTheSocketOfACopyThatHoldsTheLock) {
  int holder = ::open(lock().c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  std::string self = fs::read_symlink("/proc/self/exe");
  OpensOf opens(lock());
  shell_testing::ChildProcess second({self, "--gtest_filter=SingleInstanceSecondCopy.HandsOverAndEnds"},
                                     {{"SORV_GUARD_TEST_DIR", dir_}}, dir_);
  ASSERT_TRUE(second.started());
  ASSERT_TRUE(opens.wait(2)) << "the second copy never came back to the lock: " << second.err();
  EXPECT_FALSE(second.wait(0ms).has_value()) << "the second copy did not wait: " << second.err();

  // The running copy's socket, made late, answers as the running copy would.
  Fd listener = listen_at(endpoint());
  ASSERT_TRUE(listener.valid());
  pollfd p{listener.get(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 20000), 1) << "the second copy never connected";
  Fd peer(::accept(listener.get(), nullptr, nullptr));
  unsigned char header[kFrameHeaderSize];
  ASSERT_TRUE(read_exact(peer.get(), header, sizeof header, 5s));
  EXPECT_EQ(read_header(header).kind, kHandoverKind);
  std::string data(read_header(header).length, '\0');
  ASSERT_TRUE(read_exact(peer.get(), data.data(), data.size(), 5s));
  ASSERT_TRUE(write_all(peer.get(), std::string(1, kAnswer), 5s));
  EXPECT_EQ(second.wait(20s), 0) << second.err();
  EXPECT_EQ(second.err().find("ordinary copy"), std::string::npos) << second.err();
  ::close(holder);
}

}  // namespace
}  // namespace sorv
