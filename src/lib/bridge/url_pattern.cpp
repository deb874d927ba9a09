#include "bridge/url_pattern.h"

#include "bridge/glob.h"
#include "core/text.h"

namespace sorv::bridge {
namespace {

using text::ascii_lower;

// Group syntax ("(...)", "{...}", ":name", modifiers) is not used by any scope
// of this application; a pattern holding it is refused as a whole rather than
// read in some other way than the standard would.
bool plain_component(std::string_view s) { return s.find_first_of("(){}+\\:?") == std::string_view::npos; }

// "*" is the only wildcard; it matches any run of characters, "/" included.
// Every other character stands for itself.
bool component_matches(const std::optional<std::string>& pattern, std::string_view value) {
  if (!pattern) return true;
  std::string glob;
  for (char c : *pattern) glob += c == '*' ? std::string("*") : glob_escape(std::string_view(&c, 1));
  return glob_match(glob, value);
}

}  // namespace

std::optional<UrlPattern> UrlPattern::parse(std::string_view text) {
  std::size_t sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  UrlPattern p;
  p.protocol_ = ascii_lower(text.substr(0, sep));
  for (char c : p.protocol_)
    if (!(c == '*' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
      return std::nullopt;
  std::string_view rest = text.substr(sep + 3);

  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    p.hash_ = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (std::size_t q = rest.find('?'); q != std::string_view::npos) {
    p.search_ = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (slash != std::string_view::npos) p.pathname_ = std::string(rest.substr(slash));

  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view info = authority.substr(0, at);
    std::size_t colon = info.find(':');
    p.username_ = std::string(info.substr(0, colon));
    if (colon != std::string_view::npos) p.password_ = std::string(info.substr(colon + 1));
    authority = authority.substr(at + 1);
  }
  std::size_t colon = authority.find(':');
  std::string_view host = authority.substr(0, colon);
  if (host.empty() || !plain_component(host)) return std::nullopt;
  p.hostname_ = ascii_lower(host);
  if (colon != std::string_view::npos) {
    std::string port(authority.substr(colon + 1));
    if (port != "*") {
      for (char c : port)
        if (c < '0' || c > '9') return std::nullopt;
      if (port == default_port(p.protocol_)) port.clear();
    }
    p.port_ = port;
  } else {
    p.port_ = "";  // a named host without a port: the default port only
  }
  if (p.pathname_ && !plain_component(*p.pathname_)) return std::nullopt;
  return p;
}

bool UrlPattern::matches(const Url& url) const {
  if (!url.has_host) return false;
  return component_matches(protocol_, url.scheme) && component_matches(username_, url.username) &&
         component_matches(password_, url.password) && component_matches(hostname_, url.host) &&
         component_matches(port_, url.port) && component_matches(pathname_, url.path) &&
         component_matches(search_, url.query.value_or("")) &&
         component_matches(hash_, url.fragment.value_or(""));
}

}  // namespace sorv::bridge
