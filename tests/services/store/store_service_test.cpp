// The key-value store service on real files in a made-up roaming data folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../sql/service_harness.h"
#include "app/app.h"
#include "platform/platform.h"
#include "services/factories.h"
#include "services/store/atomic_file.h"

namespace sorv {
namespace {

using datatest::Answer;
using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Reads the whole file as text; for a missing file the stream fails and the result is an empty
// string, which on_disk then turns into a discarded JSON value instead of throwing.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders first, so a file can be placed below a folder that does not exist
// yet; the temporary stream writes and closes within this one statement.
void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Polls until `done` holds, for at most a few seconds.
template <class Check>
bool eventually(Check done) {
  // 300 checks 10 ms apart give roughly three seconds plus the time the checks take; the last
  // check after the loop still counts a condition that became true during the final sleep.
  for (int i = 0; i < 300; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return done();
}

// Each test gets a fresh temporary home, one caller and one store service from the factory; files
// the store writes appear under home.roaming(), where on_disk and the tests look for them.
class StoreService : public ::testing::Test {
 protected:
  Answer call(const std::string& command, json args) { return caller.call(*store, command, std::move(args)); }
  // Adds options only when given and returns the resource id; a failed load records a test failure
  // and returns 0.
  std::uint64_t load(const std::string& path, json options = nullptr) {
    json args = {{"path", path}};
    if (!options.is_null()) args["options"] = options;
    Answer answer = call("load", args);
    EXPECT_TRUE(answer.ok) << answer.error;
    return answer.ok ? answer.value.get<std::uint64_t>() : 0;
  }
  // Exceptions are off, so a missing or broken file compares as a discarded value instead of
  // ending the test.
  json on_disk(const std::string& name) {
    return json::parse(read_file(home.roaming() / name), nullptr, false);
  }
  // Builds a headless App on the caller's context and runs the store's exit work with it, as the
  // program does when it ends.
  void exit_work() {
    App app(caller.context(), platform::make_headless_platform(), {}, {}, {}, {});
    store->on_exit(app);
  }

  // Declared before caller and store, so it is built first and destroyed last, after the service.
  datatest::TempHome home;
  datatest::ServiceCaller caller;
  std::unique_ptr<Service> store = make_store_service();
};

TEST_F(StoreService, GetAnswersTheValueAndWhetherItIsPresent) {
  const auto rid = load("auth.json");
  // get answers a pair [value, present], which tells a key set to null ([null, true]) apart from a
  // missing key ([null, false]); delete answers whether a key was actually removed.
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "token"}}).value, json::array({nullptr, false}));
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "token"}, {"value", "abc"}}).ok);
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "nothing"}, {"value", nullptr}}).ok);
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "token"}}).value, json::array({"abc", true}));
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "nothing"}}).value, json::array({nullptr, true}));
  EXPECT_EQ(call("delete", {{"rid", rid}, {"key", "token"}}).value, true);
  EXPECT_EQ(call("delete", {{"rid", rid}, {"key", "token"}}).value, false);
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "token"}}).value, json::array({nullptr, false}));
}

// "./auth.json" resolves to the same resource as "auth.json"; get_store only looks up and answers
// null for a path never loaded.
TEST_F(StoreService, LoadsTheSameResourceForTheSamePath) {
  const auto first = load("auth.json");
  EXPECT_EQ(load("auth.json"), first);
  EXPECT_EQ(load("./auth.json"), first);
  EXPECT_NE(load("settings.json"), first);
  EXPECT_EQ(call("get_store", {{"path", "auth.json"}}).value, first);
  EXPECT_EQ(call("get_store", {{"path", "never.json"}}).value, nullptr);
}

// A new service and caller for each content, because the fixture's service would hand back the
// resource already loaded for the same path instead of reading the file again; the empty file is
// one of the cases.
TEST_F(StoreService, UnreadableOrNonObjectFilesLoadEmptyAndAreOverwrittenBySave) {
  for (const char* content : {"this is not json {", "[1, 2, 3]", "\"text\"", ""}) {
    SCOPED_TRACE(content);
    write_file(home.roaming() / "settings.json", content);
    datatest::ServiceCaller fresh_caller;
    auto fresh = make_store_service();
    Answer loaded = fresh_caller.call(*fresh, "load", {{"path", "settings.json"}});
    ASSERT_TRUE(loaded.ok) << loaded.error;
    const json rid = loaded.value;
    EXPECT_EQ(fresh_caller.call(*fresh, "length", {{"rid", rid}}).value, 0);
    ASSERT_TRUE(
        fresh_caller.call(*fresh, "set", {{"rid", rid}, {"key", "theme_mode"}, {"value", "dark"}}).ok);
    ASSERT_TRUE(fresh_caller.call(*fresh, "save", {{"rid", rid}}).ok);
    EXPECT_EQ(on_disk("settings.json"), json({{"theme_mode", "dark"}}));
  }
}

TEST_F(StoreService, ReadsAnExistingFile) {
  write_file(home.roaming() / "settings.json", R"({"theme_mode": "dark", "brand_theme": {"id": 3}})");
  const auto rid = load("settings.json");
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "brand_theme"}}).value, json::parse(R"([{"id": 3}, true])"));
  EXPECT_EQ(call("length", {{"rid", rid}}).value, 2);
}

// Save writes JSON indented by two spaces with no trailing newline, and leaves the file readable
// and writable only by its owner (0600) and the data folder at 0700.
TEST_F(StoreService, SaveWritesPrettyJsonOwnerOnly) {
  const auto rid = load("auth.json");
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "token"}, {"value", "secret"}}).ok);
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "user"}, {"value", {{"id", 1}}}}).ok);
  ASSERT_TRUE(call("save", {{"rid", rid}}).ok);
  EXPECT_EQ(read_file(home.roaming() / "auth.json"),
            "{\n  \"token\": \"secret\",\n  \"user\": {\n    \"id\": 1\n  }\n}");
  struct stat info {};
  ASSERT_EQ(::stat((home.roaming() / "auth.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(home.roaming().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The wait of a store that names none, from before a change until its write.
constexpr milliseconds kSaveWait{100};

// The set answers before any write; the file appears only after the wait has passed, which
// eventually then allows for.
TEST_F(StoreService, AChangeIsWrittenAfterAShortWait) {
  const auto rid = load("settings.json");
  const auto before = steady_clock::now();
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "theme_mode"}, {"value", "light"}}).ok);
  const bool written = std::filesystem::exists(home.roaming() / "settings.json");
  // Only meaningful when the look came before the wait could have run out.
  if (steady_clock::now() - before < kSaveWait) {
    EXPECT_FALSE(written);
  }
  EXPECT_TRUE(eventually([&] { return on_disk("settings.json") == json({{"theme_mode", "light"}}); }));
}

// Eight sets 30 ms apart, each well inside the 100 ms wait, keep pushing the write back, so the
// file first appears holding only the last value, 7.
TEST_F(StoreService, EveryChangeRestartsTheWait) {
  const auto rid = load("settings.json");
  // Each change must come before the wait of the one before it could have
  // run out, and the look before the last one's could: on a machine that
  // holds this thread up longer, there is nothing to look at.
  bool in_time = true;
  auto previous = steady_clock::now();
  for (int i = 0; i < 8; ++i) {
    const auto asked = steady_clock::now();
    ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "n"}, {"value", i}}).ok);
    // Spans from when the previous set was asked until this one has answered, the longest time in
    // which the previous wait could have run out; 30 ms of sleep plus both calls must stay under
    // 100 ms.
    if (i > 0) in_time = in_time && steady_clock::now() - previous < kSaveWait;
    previous = asked;
    if (i < 7) std::this_thread::sleep_for(milliseconds(30));
  }
  const bool written = std::filesystem::exists(home.roaming() / "settings.json");
  // The last set's own wait must also not have run out before the look at the file.
  in_time = in_time && steady_clock::now() - previous < kSaveWait;
  // Changes closer together than the wait leave nothing on disk until they stop.
  if (in_time) {
    EXPECT_FALSE(written);
  }
  EXPECT_TRUE(eventually([&] { return on_disk("settings.json") == json({{"n", 7}}); }));
}

// With autoSave off, the defaults are readable at once, and reset brings the map back to them: b
// is dropped and only ["a", 1] remains.
TEST_F(StoreService, AutoSaveOffLeavesWritingToSave) {
  const auto rid = load("manual.json", {{"autoSave", false}, {"defaults", {{"a", 1}}}});
  const auto beside = load("beside.json");
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "a"}}).value, json::array({1, true}));
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "b"}, {"value", 2}}).ok);
  // A store with the usual wait, changed after it, has been written: so would
  // this one have been, had it a wait.
  ASSERT_TRUE(call("set", {{"rid", beside}, {"key", "b"}, {"value", 2}}).ok);
  // beside.json was changed after manual.json, so once it exists the usual wait has passed for
  // manual.json too; its absence shows that no write was scheduled for it.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(home.roaming() / "beside.json"); }));
  EXPECT_FALSE(std::filesystem::exists(home.roaming() / "manual.json"));
  ASSERT_TRUE(call("reset", {{"rid", rid}}).ok);
  EXPECT_EQ(call("entries", {{"rid", rid}}).value, json::parse(R"([["a", 1]])"));
}

// keys, values and entries list the map in one shared order, so the nth key pairs with the nth
// value.
TEST_F(StoreService, ReadsTheMapWholeAndClearsIt) {
  const auto rid = load("settings.json");
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "a"}, {"value", 1}}).ok);
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "b"}, {"value", "x"}}).ok);
  EXPECT_EQ(call("has", {{"rid", rid}, {"key", "a"}}).value, true);
  EXPECT_EQ(call("has", {{"rid", rid}, {"key", "z"}}).value, false);
  EXPECT_EQ(call("keys", {{"rid", rid}}).value, json::parse(R"(["a", "b"])"));
  EXPECT_EQ(call("values", {{"rid", rid}}).value, json::parse(R"([1, "x"])"));
  EXPECT_EQ(call("entries", {{"rid", rid}}).value, json::parse(R"([["a", 1], ["b", "x"]])"));
  EXPECT_EQ(call("length", {{"rid", rid}}).value, 2);
  ASSERT_TRUE(call("clear", {{"rid", rid}}).ok);
  EXPECT_EQ(call("length", {{"rid", rid}}).value, 0);
}

// reload throws away the unsaved 2 held in memory and reads back the 1 that save put on disk.
TEST_F(StoreService, ReloadBringsBackWhatIsOnDisk) {
  const auto rid = load("settings.json");
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "a"}, {"value", 1}}).ok);
  ASSERT_TRUE(call("save", {{"rid", rid}}).ok);
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "a"}, {"value", 2}}).ok);
  ASSERT_TRUE(call("reload", {{"rid", rid}}).ok);
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "a"}}).value, json::array({1, true}));
}

// Every command gets the same full set of arguments, so only the unknown id can make it fail; the
// error names that id.
TEST_F(StoreService, UnknownResourceIdsAreInvalid) {
  for (const char* command : {"get", "set", "has", "delete", "save", "keys", "length", "reload", "clear"}) {
    Answer answer = call(command, {{"rid", 99}, {"key", "k"}, {"value", 1}});
    EXPECT_EQ(answer.error, "The resource id 99 is invalid.") << command;
  }
}

// Paths that climb out, absolute paths, the empty path and "." all fail; a nested relative path is
// allowed, and save creates its folder.
TEST_F(StoreService, PathsMustStayInsideTheDataFolder) {
  for (const char* path : {"../escape.json", "/tmp/escape.json", "sub/../../escape.json", "", "."}) {
    Answer answer = call("load", {{"path", path}});
    EXPECT_FALSE(answer.ok) << path;
  }
  const auto rid = load("nested/prefs.json");
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "k"}, {"value", 1}}).ok);
  ASSERT_TRUE(call("save", {{"rid", rid}}).ok);
  EXPECT_EQ(on_disk("nested/prefs.json"), json({{"k", 1}}));
}

// A write that fails keeps the map; the next save or the exit writes it.
TEST_F(StoreService, AFailedWriteIsRetriedByTheNextSaveAndAtExit) {
  // autoSave is off, so only the explicit save and the exit work write this store.
  const auto rid = load("auth.json", {{"autoSave", false}});
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "token"}, {"value", "t1"}}).ok);
  // A folder in the file's place makes the rename fail.
  write_file(home.roaming() / "auth.json" / "blocker", "x");
  Answer failed = call("save", {{"rid", rid}});
  EXPECT_FALSE(failed.ok);
  // Stored values such as tokens must never appear in the error text, nor in the log checked
  // below.
  EXPECT_EQ(failed.error.find("t1"), std::string::npos) << "a value leaked into the error";

  ::testing::internal::CaptureStderr();
  // The exit work tries the unsaved store again; with the folder still blocking, the write fails
  // and is logged with a message starting "failed to save store ".
  exit_work();
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(logged.rfind("failed to save store ", 0), 0u) << logged;
  EXPECT_EQ(logged.find("t1"), std::string::npos);

  // Removing the blocking folder lets the next write succeed; the map still holds t1 after two
  // failed writes.
  std::filesystem::remove_all(home.roaming() / "auth.json");
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "token"}}).value, json::array({"t1", true}));
  ::testing::internal::CaptureStderr();
  exit_work();
  // This exit writes successfully, so nothing reaches stderr.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(on_disk("auth.json"), json({{"token", "t1"}}));
}

TEST_F(StoreService, ExitWritesEveryOpenFile) {
  const auto auth = load("auth.json", {{"autoSave", false}});
  const auto settings = load("settings.json", {{"autoSave", false}});
  ASSERT_TRUE(call("set", {{"rid", auth}, {"key", "token"}, {"value", "t"}}).ok);
  ASSERT_TRUE(call("set", {{"rid", settings}, {"key", "theme_mode"}, {"value", "dark"}}).ok);
  exit_work();
  EXPECT_EQ(on_disk("auth.json"), json({{"token", "t"}}));
  EXPECT_EQ(on_disk("settings.json"), json({{"theme_mode", "dark"}}));
}

// 16 threads each set 20 keys numbered i*100+k; since k stays below 20 no two keys collide, so all
// 320 must be kept in memory and on disk, and a lost update would show as a smaller count.
TEST_F(StoreService, ConcurrentChangesOfOneFileAreAllKept) {
  const auto rid = load("settings.json");
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    // i is captured by value; rid and the fixture by reference, both alive until the joins below.
    threads.emplace_back([&, i] {
      for (int k = 0; k < 20; ++k)
        (void)call("set", {{"rid", rid}, {"key", std::to_string(i * 100 + k)}, {"value", k}});
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_TRUE(call("save", {{"rid", rid}}).ok);
  EXPECT_EQ(call("length", {{"rid", rid}}).value, 320);
  EXPECT_EQ(on_disk("settings.json").size(), 320u);
}

// A writer killed between writing the new content and renaming it over the old
// file must leave the old file whole.
TEST_F(StoreService, AWriterKilledBeforeTheRenameLeavesTheOldFile) {
  // A saved "old" token gives a complete file on disk before the interrupted write.
  const auto rid = load("auth.json");
  ASSERT_TRUE(call("set", {{"rid", rid}, {"key", "token"}, {"value", "old"}}).ok);
  ASSERT_TRUE(call("save", {{"rid", rid}}).ok);
  const std::string path = (home.roaming() / "auth.json").string();

  // The child does the write; its before_rename hook kills it after the temporary file is written
  // but before it replaces auth.json.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    files::AtomicWriteHooks hooks;
    // SIGKILL cannot be caught, so nothing in the child cleans up; the _exit is reached only if
    // the hook never fires.
    hooks.before_rename = [] { ::raise(SIGKILL); };
    (void)files::write_file_atomically(path, "{\n  \"token\": \"new\"\n}", hooks);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Confirms the child really died from SIGKILL rather than returning normally from the write.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  EXPECT_EQ(on_disk("auth.json"), json({{"token", "old"}}));
  // A new service reads the file from disk, showing the old content still loads whole.
  datatest::ServiceCaller fresh_caller;
  auto fresh = make_store_service();
  const json fresh_rid = fresh_caller.call(*fresh, "load", {{"path", "auth.json"}}).value;
  EXPECT_EQ(fresh_caller.call(*fresh, "get", {{"rid", fresh_rid}, {"key", "token"}}).value,
            json::array({"old", true}));

  // The next write clears away the killed writer's temporary file.
  ASSERT_TRUE(fresh_caller.call(*fresh, "save", {{"rid", fresh_rid}}).ok);
  // After a successful save no entry in the data folder has ".tmp-" in its name, so the killed
  // writer's leftover was removed.
  for (const auto& entry : std::filesystem::directory_iterator(home.roaming()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace sorv
