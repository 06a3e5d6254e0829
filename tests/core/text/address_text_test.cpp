#include "core/text/address_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace boardcast {
namespace {

// Only a password in the part before the host is hidden; an "@" or ":" in the path, the
// query or a fragment is no user part.
TEST(AddressText, PasswordsInAddressesAreHidden) {
    const std::pair<std::string, std::string> rows[] = {
        {"http://ann:secret@forum.example/t?id=1", "http://ann:***@forum.example/t?id=1"},
        {"https://ann:p%40ss:w@h:8080/", "https://ann:***@h:8080/"},
        {"http://ann:p@ss@h/", "http://ann:***@h/"},
        {"http://ann:@h", "http://ann:***@h"},
        {"http://ann@h/", "http://ann@h/"},
        {"http://h/page?mail=a@b.example", "http://h/page?mail=a@b.example"},
        {"http://h/x:y@z", "http://h/x:y@z"},
        {"http://h#a:b@c", "http://h#a:b@c"},
        {"ann:secret@h", "ann:secret@h"},
        {"no address", "no address"},
    };
    for (const auto& [address, shown] : rows) EXPECT_EQ(withHiddenPassword(address), shown);
}

}  // namespace
}  // namespace boardcast
