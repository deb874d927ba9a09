/*
 * Remembers each window's placement by label across runs. setup reads the records file once,
 * on_window_created applies and stores a record for each new window, on_window_event keeps it
 * current, and on_exit refreshes open windows and writes the file. records_, file_ and app_ are
 * shared under mutex_ between the event-loop hooks and the commands. The commands hand window work
 * to the event loop through on_event_loop and wait at most kLoopWait for it.
 */
#include <chrono>
#include <future>
#include <memory>
#include <mutex>

#include "app/app.h"
#include "core/paths.h"
#include "services/factories.h"
#include "services/window_state/placement.h"
#include "services/window_state/window_record.h"

namespace sorv {

namespace {

using bridge::Payload;
using window_state::Aspects;
using window_state::WindowRecord;

// How long a command waits for the event loop to reach the windows.
constexpr std::chrono::seconds kLoopWait{5};

class WindowStateService final : public Service {
 public:
  explicit WindowStateService(WindowStateSettings settings)
      : settings_(std::move(settings)), aspects_(Aspects::from(settings_)) {
    // filename needs no window, so it runs where the call arrives.
    add_command(
        "filename", [this](const CommandCall&) { return Result<Payload>(Payload::of_json(settings_.filename)); },
        Runs::WhereReceived);
    add_command("save_window_state", [this](const CommandCall& c) { return save_window_state(c); });
    add_command("restore_state", [this](const CommandCall& c) { return restore_state(c); });
  }

  std::string_view name() const override { return "window-state"; }

  // The file is read once, before any window exists.
  Result<void> setup(App& app) override {
    std::lock_guard lock(mutex_);
    app_ = &app;
    // Without a data folder, file_ stays empty, no records are read, and every later write fails
    // with "unknown path".
    if (auto folder = paths::roaming_data_dir(app.context().config.identifier)) {
      file_ = *folder + "/" + settings_.filename;
      records_ = window_state::read_records_file(file_);
    }
    return ok();
  }

  void on_window_created(App& app, platform::Window& window) override {
    // The record is copied out under the lock, and restore runs without mutex_ held; restore fills
    // the copy from the window when none was saved.
    std::optional<WindowRecord> record = find_record(window.label());
    window_state::restore(window, record, app.platform().monitors(), aspects_);
    std::lock_guard lock(mutex_);
    // After restore the record always holds a value, either the saved one or the window's
    // snapshot.
    records_[window.label()] = *record;
  }

  void on_window_event(App&, platform::Window& window, const platform::WindowEvent& event) override {
    std::lock_guard lock(mutex_);
    auto found = records_.find(window.label());
    // A window first seen through an event gets a record taken from its current placement.
    if (found == records_.end())
      found = records_.emplace(window.label(), window_state::snapshot(window)).first;
    window_state::track(found->second, window, event, aspects_);
  }

  void on_exit(App& app) override {
    refresh_open_windows(app, aspects_);
    (void)write_file();
  }

 private:
  Result<Payload> save_window_state(const CommandCall& call) {
    auto requested = requested_aspects(call);
    if (!requested) return requested.error();
    // An aspect is used only when both the settings and the flags allow it: settings without
    // position and flags 3 leave size alone. No flags means all aspects, so the settings decide.
    const Aspects aspects = aspects_ & requested.value();
    if (App* app = current_app())
      on_event_loop(*app, [this, app, aspects] { refresh_open_windows(*app, aspects); });
    if (auto written = write_file(); !written) return written.error();
    return Payload::null();
  }

  Result<Payload> restore_state(const CommandCall& call) {
    auto given = call.arguments().get<std::string>("label");
    if (!given) return given.error();
    const std::string label = std::move(given).value();
    auto requested = requested_aspects(call);
    if (!requested) return requested.error();
    const Aspects aspects = aspects_ & requested.value();
    App* app = current_app();
    // Before setup there is no app, and the command does nothing.
    if (app == nullptr) return Payload::null();
    on_event_loop(*app, [this, app, label, aspects] {
      platform::Window* window = app->find_window(label);
      std::optional<WindowRecord> record = find_record(label);
      // A label with no saved record is left alone here, unlike at window creation where a
      // snapshot is taken.
      if (window == nullptr || !record) return;
      window_state::restore(*window, record, app->platform().monitors(), aspects);
    });
    return Payload::null();
  }

  // The aspects that the call's `flags` name; none without flags.
  static Result<Aspects> requested_aspects(const CommandCall& call) {
    auto flags = call.arguments().optional<unsigned>("flags");
    if (!flags) return flags.error();
    return flags.value() ? Aspects::from_bits(*flags.value()) : Aspects{};
  }

  // Windows belong to the event-loop thread; a command waits for its turn
  // there, but not for ever (a loop that has stopped never gets to it).
  static void on_event_loop(App& app, std::function<void()> task) {
    // The promise is shared so the posted task can still set it after the wait has given up.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    app.platform().post([task = std::move(task), done] {
      task();
      done->set_value();
    });
    // The wait's outcome is ignored; after kLoopWait the command continues and the task may run
    // later.
    finished.wait_for(kLoopWait);
  }

  void refresh_open_windows(App& app, const Aspects& aspects) {
    std::lock_guard lock(mutex_);
    // Only labels that have a record and an open window are refreshed; records of closed windows
    // stay as they were.
    for (auto& [label, record] : records_)
      if (platform::Window* window = app.find_window(label)) window_state::refresh(record, *window, aspects);
  }

  Result<void> write_file() {
    std::lock_guard lock(mutex_);
    // An empty file_ means setup found no data folder.
    if (file_.empty()) return make_error("unknown path");
    return window_state::write_records_file(file_, records_);
  }

  std::optional<WindowRecord> find_record(const std::string& label) {
    std::lock_guard lock(mutex_);
    auto found = records_.find(label);
    if (found == records_.end()) return std::nullopt;
    return found->second;
  }

  App* current_app() {
    std::lock_guard lock(mutex_);
    return app_;
  }

  const WindowStateSettings settings_;
  const Aspects aspects_;
  std::mutex mutex_;
  App* app_ = nullptr;
  std::string file_;
  window_state::WindowRecords records_;
};

}  // namespace

std::unique_ptr<Service> make_window_state_service(WindowStateSettings settings) {
  return std::make_unique<WindowStateService>(std::move(settings));
}

}  // namespace sorv
