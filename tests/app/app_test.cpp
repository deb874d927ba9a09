// The application object on a fake platform: the bridge dispatcher's rules,
// the first turn of the event loop, and the exit work.
#include "app/app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "fake_platform.h"

namespace sorv {
namespace {

using shell_testing::FakePlatform;
using shell_testing::Journal;

// A service whose hooks write to the journal and whose commands cover the
// three ways a handler can end.
class DemoService final : public Service {
 public:
  // Registers four commands, one per way a call can end; "here" shares echo's handler but may run
  // on the receiving thread. An empty script means page_scripts gives nothing, so only services
  // given a script add one to a window.
  DemoService(std::string name, std::shared_ptr<Journal> journal, std::string script = "")
      : name_(std::move(name)), journal_(std::move(journal)), script_(std::move(script)) {
    // Returns the call's own fields so tests can see what the dispatcher passed: the service and
    // the part after the separator, how many grants matched, the parsed body, and whether the
    // handler ran off the thread pinned by main_thread().
    auto echo = [](const CommandCall& call) -> Result<bridge::Payload> {
      return bridge::Payload::of_json({{"service", call.service},
                                       {"command", call.command},
                                       {"grants", call.grants.size()},
                                       {"args", call.args()},
                                       {"worker", std::this_thread::get_id() != main_thread()}});
    };
    add_command("echo", echo);
    // Declared Runs::WhereReceived; the small-body test below expects it to answer before invoke
    // returns, on the test thread.
    add_command("here", echo, Runs::WhereReceived);
    // The error text becomes the failure payload exactly ("it broke" in the refusal test).
    add_command("fail", [](const CommandCall&) -> Result<bridge::Payload> { return make_error("it broke"); });
    // The exception's what() text reaches the caller as the failure payload ("exploded"), so a
    // throwing handler still gets an answer.
    add_command("throw",
                [](const CommandCall&) -> Result<bridge::Payload> { throw std::runtime_error("exploded"); });
  }
  // The function-local static keeps the id of the first thread that calls it. Tests call it first
  // on the test thread so "worker" means "not the test thread"; if a worker called it first, the
  // flag would read false there.
  static std::thread::id main_thread() {
    static const std::thread::id id = std::this_thread::get_id();
    return id;
  }

  std::string_view name() const override { return name_; }
  // The entry is written before the failure check, so a failing setup still shows in the journal.
  Result<void> setup(App&) override {
    journal_->push_back(name_ + ".setup");
    if (fail_setup) return make_error("cannot open");
    return ok();
  }
  std::vector<std::string> page_scripts() const override {
    if (script_.empty()) return {};
    return {script_};
  }
  void on_window_created(App&, platform::Window& w) override {
    journal_->push_back(name_ + ".created " + w.label());
    // The show result is dropped; run then sees the window visible and skips its own show, as the
    // placement test expects.
    if (show_on_create) (void)w.show();
  }
  void on_window_event(App&, platform::Window&, const platform::WindowEvent&) override {
    journal_->push_back(name_ + ".event");
  }
  void on_exit(App&) override { journal_->push_back(name_ + ".exit"); }

  bool fail_setup = false;
  bool show_on_create = false;  // as a service that restores a saved placement does

 private:
  std::string name_;
  std::shared_ptr<Journal> journal_;
  std::string script_;
};

// One grant for local pages in windows labelled "main"; the tests expect "Main" and remote origins
// to be refused, so the match is exact.
config::CommandGrant local_main_grant() {
  config::CommandGrant g;
  g.origin.kind = config::OriginKind::Kind::Local;
  g.window_patterns = {"main"};
  return g;
}

// Only "main" is created at start; "later" is configured with create false and never appears in
// any journal. The granted names include a missing command and an unregistered service so refusals
// after the ACL check can be reached.
config::ShellContext demo_context() {
  config::ShellContext context;
  context.config.identifier = "com.example.test";
  config::WindowSettings main;
  main.label = "main";
  main.create = true;
  config::WindowSettings later;
  later.label = "later";
  later.create = false;
  context.config.windows = {main, later};
  for (const char* name : {"plugin:demo|echo", "plugin:demo|here", "plugin:demo|fail", "plugin:demo|throw",
                           "plugin:demo|missing", "plugin:ghost|echo"})
    context.access.allowed[name] = {local_main_grant()};
  return context;
}

// platform points into the App, which owns it, so it is valid only while app lives.
struct Fixture {
  FakePlatform* platform = nullptr;
  std::shared_ptr<Journal> journal;
  std::unique_ptr<App> app;
};

// Services are registered demo then other, each with its own script, followed by one listener.
// That order is what the script and event-routing tests check.
Fixture make_fixture(SetupHook setup = nullptr, CommandHandlerHook handler = nullptr) {
  auto platform = std::make_unique<FakePlatform>();
  Fixture f;
  // Taken before the move so tests can still reach the fake once the App owns it.
  f.platform = platform.get();
  f.journal = platform->journal;
  std::vector<std::unique_ptr<Service>> services;
  services.push_back(std::make_unique<DemoService>("demo", f.journal, "first()"));
  services.push_back(std::make_unique<DemoService>("other", f.journal, "second()"));
  std::vector<WindowListener> listeners{
      [journal = f.journal](App&, platform::Window&, platform::WindowEvent&) {
        journal->push_back("listener");
      }};
  f.app = std::make_unique<App>(demo_context(), std::move(platform), std::move(services), std::move(setup),
                                std::move(listeners), std::move(handler));
  return f;
}

// Turns the responder into a future. The promise is shared because the responder may be copied and
// run on another thread; the five-second limit turns a call that never answers into a failure
// instead of a hung test.
bridge::InvokeResponse call(App& app, bridge::InvokeRequest request) {
  auto promise = std::make_shared<std::promise<bridge::InvokeResponse>>();
  auto answer = promise->get_future();
  app.invoke(std::move(request), [promise](bridge::InvokeResponse r) { promise->set_value(std::move(r)); });
  if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
    return bridge::InvokeResponse::failure("no answer");
  return answer.get();
}

// Defaults to the granted window and a local page; the body {"n":7} comes back under "args" from
// echo.
bridge::InvokeRequest request(std::string command, std::string window = "main",
                              bridge::Origin origin = bridge::Origin::local()) {
  bridge::InvokeRequest r;
  r.command = std::move(command);
  r.window_label = std::move(window);
  r.origin = std::move(origin);
  r.body = bridge::Payload::of_json({{"n", 7}});
  return r;
}

struct RefusalCase {
  const char* label;
  bridge::InvokeRequest request;
  const char* error;
};

// The case texts show the naming rule. An unprefixed name ("hello") with no application handler,
// or a granted name whose service or command does not exist, is "not found" with the part after
// the separator ("missing", "echo"). A name without a matching grant, including one with no
// separator, is "not allowed by ACL" with the full name.
TEST(BridgeDispatch, RefusesAndReportsWithTheExactTexts) {
  // Pins the test thread before any worker runs.
  DemoService::main_thread();
  auto f = make_fixture();
  const RefusalCase cases[] = {
      {"application command", request("hello"), "Command hello not found"},
      {"not granted", request("plugin:demo|nogrant"), "Command plugin:demo|nogrant not allowed by ACL"},
      {"granted, no such command", request("plugin:demo|missing"), "Command missing not found"},
      {"granted, no such service", request("plugin:ghost|echo"), "Command echo not found"},
      {"window label differs in case", request("plugin:demo|echo", "Main"),
       "Command plugin:demo|echo not allowed by ACL"},
      {"remote page", request("plugin:demo|echo", "main", bridge::Origin::remote("https://evil.example/")),
       "Command plugin:demo|echo not allowed by ACL"},
      {"no separator", request("plugin:demo"), "Command plugin:demo not allowed by ACL"},
      {"handler error", request("plugin:demo|fail"), "it broke"},
      {"handler exception", request("plugin:demo|throw"), "exploded"},
  };
  for (const auto& c : cases) {
    auto r = call(*f.app, c.request);
    EXPECT_FALSE(r.ok) << c.label;
    EXPECT_EQ(r.payload.json, c.error) << c.label;
  }
}

TEST(BridgeDispatch, RunsAGrantedCommandOnAWorkerWithItsGrants) {
  DemoService::main_thread();
  auto f = make_fixture();
  auto r = call(*f.app, request("plugin:demo|echo"));
  ASSERT_TRUE(r.ok) << r.payload.json.dump();
  EXPECT_EQ(r.payload.json["service"], "demo");
  EXPECT_EQ(r.payload.json["command"], "echo");
  // One, because demo_context gives each granted name a single grant.
  EXPECT_EQ(r.payload.json["grants"], 1);
  EXPECT_EQ(r.payload.json["args"]["n"], 7);
  EXPECT_EQ(r.payload.json["worker"], true);
}

// The body stays as unparsed bytes, so the dispatcher itself must parse it and its size can decide
// where that happens.
bridge::InvokeRequest json_text_request(std::string command, const std::string& body) {
  bridge::InvokeRequest r = request(std::move(command));
  r.body = bridge::Payload::of_unparsed_json(bridge::Bytes(body.begin(), body.end()));
  return r;
}

// A small call to a command that may run where it arrives is answered before
// the dispatcher returns, on the calling thread; a large body is still parsed
// on a worker, and the grants and the body's checks come first either way.
TEST(BridgeDispatch, ACommandThatRunsWhereReceivedSparesASmallCallTheWorker) {
  DemoService::main_thread();
  auto f = make_fixture();
  struct Case {
    const char* label;
    bridge::InvokeRequest request;
    bool answered_at_once;
    bool on_worker;
    const char* error;
  };
  // {"pad":"…"} around 20000 x's is 20010 bytes, large enough that the test expects even "here" to
  // go to a worker.
  const std::string large = "{\"pad\":\"" + std::string(20000, 'x') + "\"}";
  // Malformed and ungranted calls are expected to be answered at once even for "here", so both
  // checks run before any hand-off; "echo" goes to a worker even with a small body.
  const Case cases[] = {
      {"small body", json_text_request("plugin:demo|here", "{\"n\":7}"), true, false, nullptr},
      {"large body", json_text_request("plugin:demo|here", large), false, true, nullptr},
      {"on a worker by declaration", json_text_request("plugin:demo|echo", "{\"n\":7}"), false, true, nullptr},
      {"malformed body", json_text_request("plugin:demo|here", "{\"n\":"), true, false,
       "invalid JSON in the call's body"},
      {"not granted", json_text_request("plugin:other|here", "{}"), true, false,
       "Command plugin:other|here not allowed by ACL"},
  };
  for (const auto& c : cases) {
    auto promise = std::make_shared<std::promise<bridge::InvokeResponse>>();
    auto answer = promise->get_future();
    f.app->invoke(c.request, [promise](bridge::InvokeResponse r) { promise->set_value(std::move(r)); });
    if (c.answered_at_once) {
      // A zero wait succeeds only if the answer was already set when invoke returned.
      ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready) << c.label;
    }
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.label;
    auto r = answer.get();
    if (c.error) {
      EXPECT_FALSE(r.ok) << c.label;
      EXPECT_EQ(r.payload.json, c.error) << c.label;
      continue;
    }
    ASSERT_TRUE(r.ok) << c.label << ": " << r.payload.json.dump();
    EXPECT_EQ(r.payload.json["worker"], c.on_worker) << c.label;
    // The parsed body reaches the handler as a JSON object in every successful case, whichever
    // thread parsed it.
    EXPECT_TRUE(r.payload.json["args"].is_object()) << c.label;
  }
}

// 200 concurrent calls alternate throw (even i) and echo (odd i); every one must settle within
// five seconds, and only the odd ones succeed.
TEST(BridgeDispatch, ManyCallsAtOnceAllSettle) {
  auto f = make_fixture();
  std::vector<std::future<bridge::InvokeResponse>> answers;
  for (int i = 0; i < 200; ++i) {
    auto promise = std::make_shared<std::promise<bridge::InvokeResponse>>();
    answers.push_back(promise->get_future());
    f.app->invoke(request(i % 2 ? "plugin:demo|echo" : "plugin:demo|throw"),
                  [promise](bridge::InvokeResponse r) { promise->set_value(std::move(r)); });
  }
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(answers[i].wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answers[i].get().ok, i % 2 == 1);
  }
}

TEST(BridgeDispatch, ApplicationCommandHandlerMayAnswer) {
  // Returning false declines the call, and the dispatcher then reports it as not found (the "pong"
  // case); returning true means the handler answered.
  auto f = make_fixture(nullptr, [](const bridge::InvokeRequest& r, const Responder& respond) {
    if (r.command != "ping") return false;
    respond(bridge::InvokeResponse::success(bridge::Payload::of_json("pong")));
    return true;
  });
  EXPECT_EQ(call(*f.app, request("ping")).payload.json, "pong");
  EXPECT_EQ(call(*f.app, request("pong")).payload.json, "Command pong not found");
}

// Expected order: the loop starts, main is created, each service's window hook runs in
// registration order, then the configured show and focus, the setup hook, each service's exit work
// and one clean-up.
TEST(AppRun, FirstTurnCreatesConfiguredWindowsThenRunsSetupThenExitWorkOnce) {
  std::shared_ptr<Journal> journal;
  // journal is filled in after make_fixture returns; that is early enough because the hook runs
  // only inside run().
  auto f = make_fixture([&journal](App&) {
    journal->push_back("setup hook");
    return ok();
  });
  journal = f.journal;
  EXPECT_EQ(f.app->run(), 0);
  // The expected journal has one exit entry per service and a single cleanup, so run already did
  // the exit work and this second call adds nothing.
  f.app->exit_work_and_cleanup();  // a second call does nothing
  // The window appears only after the services have placed it.
  const Journal expected{"run",        "create_window main", "demo.created main", "other.created main",
                         "main.show",  "main.set_focus",     "setup hook",        "demo.exit",
                         "other.exit", "cleanup"};
  EXPECT_EQ(*f.journal, expected);
}

TEST(AppRun, ShowsTheCreatedWindowAsConfiguredUnlessAServiceShowedItAlready) {
  struct Case {
    bool visible, focus, shown_by_service;
    Journal after_services;
  };
  // visible and focus give show then focus; visible alone gives show; a hidden window gets
  // neither, even with focus set; a window already shown by a service gets nothing more from the
  // App.
  const Case cases[] = {
      {true, true, false, {"main.show", "main.set_focus"}},
      {true, false, false, {"main.show"}},
      {false, true, false, {}},
      {true, true, true, {}},
  };
  for (const auto& c : cases) {
    auto platform = std::make_unique<FakePlatform>();
    auto journal = platform->journal;
    config::ShellContext context = demo_context();
    context.config.windows[0].visible = c.visible;
    context.config.windows[0].focus = c.focus;
    std::vector<std::unique_ptr<Service>> services;
    auto placing = std::make_unique<DemoService>("placing", journal);
    placing->show_on_create = c.shown_by_service;
    services.push_back(std::move(placing));
    // Built directly, with no setup hook, listeners or handler, so the journal holds only the
    // window work, the service hooks and the exit work.
    App app(std::move(context), std::move(platform), std::move(services), nullptr, {}, nullptr);
    app.run();
    Journal expected{"run", "create_window main", "placing.created main"};
    // The service's own show comes right after its created entry and before anything the App adds.
    if (c.shown_by_service) expected.push_back("main.show");
    expected.insert(expected.end(), c.after_services.begin(), c.after_services.end());
    expected.insert(expected.end(), {"placing.exit", "cleanup"});
    EXPECT_EQ(*journal, expected) << "visible " << c.visible << ", focus " << c.focus;
  }
}

// With WindowMode::None no window is created, yet the setup hook runs and run returns 0.
TEST(AppRun, WindowlessModeStillRunsTheSetupHook) {
  bool ran = false;
  auto f = make_fixture([&ran](App&) {
    ran = true;
    return ok();
  });
  EXPECT_EQ(f.app->run(WindowMode::None), 0);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(f.platform->windows.empty());
}

TEST(AppRun, WindowHostCarriesScriptsInOrderAndRoutesEventsServicesFirst) {
  auto f = make_fixture();
  f.app->run();
  ASSERT_EQ(f.platform->windows.size(), 1u);
  auto& window = *f.platform->windows[0];
  // Scripts are collected in service registration order.
  EXPECT_EQ(window.host.page_scripts, (std::vector<std::string>{"first()", "second()"}));
  f.journal->clear();
  platform::WindowEvent moved(platform::WindowEventKind::Moved);
  // One event goes to each service in order, then to the listeners.
  window.host.on_event(window, moved);
  EXPECT_EQ(*f.journal, (Journal{"demo.event", "other.event", "listener"}));
}

TEST(AppRun, ReturnsTheRequestedExitCode) {
  // run returns the code the fake's event loop was asked to end with, here the code the setup hook
  // requested.
  auto f = make_fixture([](App& app) { return app.request_exit(0); });
  EXPECT_EQ(f.app->run(), 0);
}

TEST(AppRunDeathTest, WindowCreationFailureEndsWith101) {
  // Threadsafe style re-runs the test binary for the child, which matters because the App may have
  // worker threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A failed window creation ends the process with 101 and the platform's error after "Failed to
  // setup app: ".
  EXPECT_EXIT(
      {
        auto f = make_fixture();
        f.platform->fail_create_window = true;
        f.app->run();
      },
      ::testing::ExitedWithCode(101), "Failed to setup app: no browser view");
}

TEST(AppRunDeathTest, SetupHookFailureEndsWith101) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto f = make_fixture([](App&) { return Result<void>(make_error("tray broke")); });
        f.app->run();
      },
      ::testing::ExitedWithCode(101), "Failed to setup app: tray broke");
}

TEST(Builder, SetsUpServicesInRegistrationOrderAfterTheCoreModules) {
  auto journal = std::make_shared<Journal>();
  Builder builder;
  // Registering "b" again keeps its first position but replaces the service, as the page-script
  // check on "replacement" shows; setup runs once per name, in registration order.
  builder.register_service(std::make_unique<DemoService>("b", journal))
      .register_service(std::make_unique<DemoService>("a", journal))
      .register_service(std::make_unique<DemoService>("b", journal, "replacement"));
  EXPECT_EQ(builder.service_names(), (std::vector<std::string>{"b", "a"}));
  auto app = builder.build(demo_context(), std::make_unique<FakePlatform>());
  ASSERT_TRUE(app.ok()) << app.error().message;
  EXPECT_EQ(*journal, (Journal{"b.setup", "a.setup"}));
  std::vector<std::string> names;
  for (const auto& s : app.value()->services()) names.emplace_back(s->name());
  // The core modules "path" and "app" come first in the built list, ahead of registered services.
  EXPECT_EQ(names, (std::vector<std::string>{"path", "app", "b", "a"}));
  EXPECT_EQ(app.value()->service("b")->page_scripts(), (std::vector<std::string>{"replacement"}));
}

TEST(Builder, AServiceSetupFailureFailsTheBuildAndStopsTheRest) {
  auto journal = std::make_shared<Journal>();
  auto broken = std::make_unique<DemoService>("broken", journal);
  broken->fail_setup = true;
  Builder builder;
  // The failing setup stops the build: "after" never reaches its setup, and the error carries the
  // service's text.
  builder.register_service(std::move(broken))
      .register_service(std::make_unique<DemoService>("after", journal));
  auto app = builder.build(demo_context(), std::make_unique<FakePlatform>());
  ASSERT_FALSE(app.ok());
  EXPECT_NE(app.error().message.find("cannot open"), std::string::npos);
  EXPECT_EQ(*journal, (Journal{"broken.setup"}));
}

}  // namespace
}  // namespace sorv
