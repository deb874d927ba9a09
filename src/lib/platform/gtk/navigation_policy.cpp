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

// Two looks: before a load starts, refuse what no frame of ours may hold;
// when the main frame's answer arrives, refuse what the main frame may not
// show (the engine does not say at the start whether a load is the main
// frame's). Requests for new windows need nothing: no new window is ever made.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  const auto& rule = *static_cast<const NavigationRule*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (!rule.may_start(uri_of(webkit_navigation_action_get_request(action)))) return refuse(decision);
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
        !rule.may_show_in_main_frame(uri_of(webkit_response_policy_decision_get_request(response))))
      return refuse(decision);
  }
  return FALSE;
}

}  // namespace

void keep_to_app_pages(WebKitWebView* view, NavigationRule rule) {
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), new NavigationRule(std::move(rule)),
                        [](gpointer data, GClosure*) { delete static_cast<NavigationRule*>(data); },
                        GConnectFlags(0));
}

}  // namespace sorv::platform::gtk
