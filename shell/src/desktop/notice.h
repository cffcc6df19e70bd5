// Desktop notifications through the session's notification service: what
// the pages ask for and what the program itself has to tell the user.
#pragma once

#include <string>

namespace desktop {

struct Notice {
  std::string title;
  std::string body;  // may be empty
  std::string icon;  // an icon name or file; may be empty
};

// Whether a notification service runs in the session.
bool notices_available(const std::string& app_name);

// Shows `notice` as one of `app_name`'s. False with `error` when there is no
// service or it did not take the notice.
bool show_notice(const std::string& app_name, const Notice& notice, std::string* error);

}  // namespace desktop
