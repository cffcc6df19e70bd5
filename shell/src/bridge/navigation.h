// Where an address may go from the window: the application's own pages stay
// in it, web and mail links go to the user's programs, the rest nowhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bridge {

enum class Destination { App, Browser, Refused };

// "webui://localhost" and, in development builds, "http://localhost:1420".
using Origins = std::vector<std::string>;

// Whether `url` is a page of one of `origins` (scheme, host and port equal;
// no user information).
bool is_app_page(std::string_view url, const Origins& origins);

// Whether `url` holds a control character (C0, DEL or C1): such an address is
// refused whole, never handed to the desktop's handler as it is.
bool holds_control(std::string_view url);

// App for the application's pages; Browser for other http, https and mailto
// addresses; Refused for everything else (files, data, scripts, unknown
// schemes, malformed addresses, control characters).
Destination classify(std::string_view url, const Origins& origins);

// Allow-list patterns for the web view's page scripts ("<origin>/*").
std::vector<std::string> page_patterns(const Origins& origins);

}  // namespace bridge
