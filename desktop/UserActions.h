#pragma once
// Counts the user actions the desktop has under way. A window that comes back to the
// front while one runs (a message box of that action just closed) is not an activation
// of the screen: the screen is still inside its own handler.
namespace rg::desktop {

class UserActionScope {
 public:
  UserActionScope();
  ~UserActionScope();
  UserActionScope(const UserActionScope&) = delete;
  UserActionScope& operator=(const UserActionScope&) = delete;

  static bool Running();
};

}  // namespace rg::desktop
