#include "platform/gtk/navigation_policy.h"

namespace sorv::platform::gtk {
namespace {

const char* uri_of(WebKitURIRequest* request) {
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  return uri != nullptr ? uri : "";
}

gboolean refuse(WebKitPolicyDecision* decision) {
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Requests for new windows need nothing: no new window is ever made.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  const auto& rule = *static_cast<const NavigationRule*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return rule.allows(uri_of(webkit_navigation_action_get_request(action))) ? FALSE : refuse(decision);
}

}  // namespace

void keep_to_app_pages(WebKitWebView* view, NavigationRule rule) {
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), new NavigationRule(std::move(rule)),
                        [](gpointer data, GClosure*) { delete static_cast<NavigationRule*>(data); },
                        GConnectFlags(0));
}

}  // namespace sorv::platform::gtk
