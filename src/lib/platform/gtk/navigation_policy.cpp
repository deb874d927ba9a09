#include "platform/gtk/navigation_policy.h"

namespace sorv::platform::gtk {
namespace {

const char* uri_of(WebKitURIRequest* request) {
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  return uri != nullptr ? uri : "";
}

// The engine asks before a load starts without saying whether the load is
// the window's or a frame's; it says so once the answer arrives, so that is
// where the window's loads are looked at. A download is no answer the window
// shows: the pages save theirs from addresses the rule allows.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
  const auto& rule = *static_cast<const NavigationRule*>(data);
  if (rule.allows(uri_of(webkit_response_policy_decision_get_request(response)))) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// An address that cannot be reached would otherwise get the engine's error
// page in place of the application.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError*, gpointer data) {
  const auto& rule = *static_cast<const NavigationRule*>(data);
  return rule.allows(failing_uri != nullptr ? failing_uri : "") ? FALSE : TRUE;
}

}  // namespace

void keep_to_app_pages(WebKitWebView* view, NavigationRule rule) {
  auto* kept = new NavigationRule(std::move(rule));
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), kept);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), kept);
  g_object_set_data_full(G_OBJECT(view), "sorv-navigation-rule", kept,
                         [](gpointer p) { delete static_cast<NavigationRule*>(p); });
}

}  // namespace sorv::platform::gtk
