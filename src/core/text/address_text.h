#pragma once
// Web addresses as the program shows them to the user.

#include <string>

namespace boardcast {

// The user part of an address ("http://user:secret@host/") with the password hidden:
// "http://user:***@host/". Addresses without one are returned as they are.
std::string withHiddenPassword(const std::string& address);

}  // namespace boardcast
