// The notification service ("plugin:notification|..."): registered so its
// granted commands have a home; the page shows no notifications, so the only
// answer it gives is that it may not.
#include "services/factories.h"

namespace sorv {
namespace {

class NotificationService final : public Service {
 public:
  NotificationService() {
    add_command(
        "is_permission_granted",
        [](const CommandCall&) -> Result<bridge::Payload> { return bridge::Payload::of_json(false); },
        Runs::WhereReceived);
  }
  std::string_view name() const override { return "notification"; }
};

}  // namespace

std::unique_ptr<Service> make_notification_service() { return std::make_unique<NotificationService>(); }

}  // namespace sorv
