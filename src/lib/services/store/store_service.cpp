/*
 * Serves the store commands. load opens a file and returns a numeric resource id, which every
 * other per-store command then names. stores_ maps ids to the open file and its save delay and
 * by_path_ maps each resolved path to its current id, both guarded by mutex_. Changes go through
 * change or erase, which schedule a delayed save on timer_ when the store has a delay, and reads
 * go through read. Explicit save and reload cancel the file's pending timer, and on_exit stops the
 * timer and saves every open file.
 */
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "core/paths.h"
#include "services/factories.h"
#include "services/store/save_timer.h"
#include "services/store/store_args.h"
#include "services/store/store_file.h"

namespace sorv {

namespace {

using bridge::Payload;
using nlohmann::json;
using store::StoreFile;

struct OpenStore {
  std::shared_ptr<StoreFile> file;
  // find returns a copy of this, so a command works on the file without mutex_, and the shared_ptr
  // keeps the file alive even if load replaces its id meanwhile.
  std::optional<std::chrono::milliseconds> save_delay;  // nothing: no delayed write
};

class StoreService final : public Service {
 public:
  StoreService() {
    add_command("load", [this](const CommandCall& c) { return load(c); });
    add_command("get_store", [this](const CommandCall& c) { return get_store(c); });
    add_command("get", [this](const CommandCall& c) { return get(c); });
    add_command("set", [this](const CommandCall& c) { return set(c); });
    add_command("has", [this](const CommandCall& c) { return has(c); });
    add_command("delete", [this](const CommandCall& c) { return erase(c); });
    add_command("clear", [this](const CommandCall& c) { return change(c, [](StoreFile& f) { f.clear(); }); });
    add_command("reset", [this](const CommandCall& c) { return change(c, [](StoreFile& f) { f.reset(); }); });
    add_command("keys", [this](const CommandCall& c) {
      return read(c, [](StoreFile& f) { return json(f.keys()); });
    });
    add_command("values", [this](const CommandCall& c) {
      return read(c, [](StoreFile& f) { return json(f.values()); });
    });
    add_command("entries",
                [this](const CommandCall& c) { return read(c, [](StoreFile& f) { return f.entries(); }); });
    add_command("length", [this](const CommandCall& c) {
      return read(c, [](StoreFile& f) { return json(f.length()); });
    });
    add_command("reload", [this](const CommandCall& c) { return reload(c); });
    add_command("save", [this](const CommandCall& c) { return save(c); });
  }

  std::string_view name() const override { return "store"; }

  // Every open file is written once more; one that fails does not stop the exit.
  void on_exit(App&) override {
    // The timer is stopped before the final writes below.
    timer_.stop();
    // open_files copies the pointers under mutex_, so the saves themselves run without it.
    for (const auto& file : open_files()) {
      if (auto saved = file->save(); !saved)
        std::fprintf(stderr, "failed to save store %s\n", saved.error().message.c_str());
    }
  }

 private:
  Result<Payload> load(const CommandCall& call) {
    auto path = store::resolve_path(call);
    if (!path) return path.error();
    auto given = store::load_options(call);
    if (!given) return given.error();
    const store::LoadOptions& options = given.value();
    std::lock_guard lock(mutex_);
    // An already loaded path returns its existing id unless createNew is set; overrideDefaults
    // replaces only the defaults, and the map is untouched until reset.
    if (auto known = by_path_.find(path.value()); known != by_path_.end() && !options.create_new) {
      if (options.override_defaults) stores_[known->second].file->replace_defaults(options.defaults);
      return Payload::of_json(known->second);
    }
    auto file = std::make_shared<StoreFile>(path.value(), options.defaults);
    // createNew starts from the defaults alone and ignores what the file on disk holds.
    if (options.create_new)
      file->start_empty();
    else
      file->reload();
    // When createNew reopens a known path, the old id is dropped, so later commands naming it get
    // the invalid-id error.
    if (auto old = by_path_.find(path.value()); old != by_path_.end()) stores_.erase(old->second);
    // Ids start at 1 and only increase, so a dropped id is never handed out again.
    const std::uint64_t rid = next_rid_++;
    stores_[rid] = OpenStore{std::move(file), options.save_delay};
    by_path_[path.value()] = rid;
    return Payload::of_json(rid);
  }

  Result<Payload> get_store(const CommandCall& call) {
    auto path = store::resolve_path(call);
    if (!path) return path.error();
    std::lock_guard lock(mutex_);
    auto known = by_path_.find(path.value());
    // An unloaded path answers null rather than an error.
    return Payload::of_json(known == by_path_.end() ? json(nullptr) : json(known->second));
  }

  Result<Payload> get(const CommandCall& call) {
    auto key = call.arguments().get<std::string>("key");
    if (!key) return key.error();
    return read(call, [&](StoreFile& f) {
      auto value = f.get(key.value());
      // The pair separates a stored null, [null, true], from a missing key, [null, false].
      return value ? json::array({*value, true}) : json::array({nullptr, false});
    });
  }

  Result<Payload> has(const CommandCall& call) {
    auto key = call.arguments().get<std::string>("key");
    if (!key) return key.error();
    return read(call, [&](StoreFile& f) { return json(f.has(key.value())); });
  }

  Result<Payload> set(const CommandCall& call) {
    auto key = call.arguments().get<std::string>("key");
    if (!key) return key.error();
    // A call without value stores null under the key.
    auto value = call.arguments().get_or("value", json(nullptr));
    if (!value) return value.error();
    return change(call, [&](StoreFile& f) { f.set(key.value(), std::move(value).value()); });
  }

  Result<Payload> erase(const CommandCall& call) {
    auto key = call.arguments().get<std::string>("key");
    if (!key) return key.error();
    auto open = find(call);
    if (!open) return open.error();
    const bool present = open.value().file->erase(key.value());
    // Only an actual removal schedules a save; deleting a missing key writes nothing.
    if (present) schedule_save(open.value());
    return Payload::of_json(present);
  }

  Result<Payload> reload(const CommandCall& call) {
    auto open = find(call);
    if (!open) return open.error();
    // The pending delayed write is dropped, then the map is read again from disk, discarding
    // changes not yet saved.
    timer_.cancel(open.value().file.get());
    open.value().file->reload();
    return Payload::null();
  }

  Result<Payload> save(const CommandCall& call) {
    auto open = find(call);
    if (!open) return open.error();
    // Saving now makes the pending delayed write unneeded; a failed write is returned to the
    // caller.
    timer_.cancel(open.value().file.get());
    if (auto saved = open.value().file->save(); !saved) return saved.error();
    return Payload::null();
  }

  template <class Change>
  Result<Payload> change(const CommandCall& call, Change apply) {
    auto open = find(call);
    if (!open) return open.error();
    // apply runs without mutex_ held; StoreFile takes its own lock for each call.
    apply(*open.value().file);
    schedule_save(open.value());
    return Payload::null();
  }

  template <class Read>
  Result<Payload> read(const CommandCall& call, Read answer) {
    auto open = find(call);
    if (!open) return open.error();
    return Payload::of_json(answer(*open.value().file));
  }

  void schedule_save(const OpenStore& open) {
    // A store loaded with autoSave false has no delay, so its changes reach the disk only on save
    // or at exit.
    if (open.save_delay) timer_.schedule(open.file, *open.save_delay);
  }

  Result<OpenStore> find(const CommandCall& call) {
    auto rid = call.arguments().get<std::uint64_t>("rid");
    if (!rid) return rid.error();
    std::lock_guard lock(mutex_);
    auto found = stores_.find(rid.value());
    // An id never issued, or one dropped by a createNew reload, gives the invalid-id error.
    if (found == stores_.end()) return store::invalid_rid(rid.value());
    return found->second;
  }

  std::vector<std::shared_ptr<StoreFile>> open_files() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<StoreFile>> files;
    for (const auto& [rid, open] : stores_) files.push_back(open.file);
    return files;
  }

  std::mutex mutex_;
  std::map<std::uint64_t, OpenStore> stores_;
  std::map<std::string, std::uint64_t> by_path_;
  std::uint64_t next_rid_ = 1;
  store::SaveTimer timer_;
};

}  // namespace

std::unique_ptr<Service> make_store_service() { return std::make_unique<StoreService>(); }

}  // namespace sorv
