#pragma once
// Which named values are secrets, and how a named value is printed: the call
// journal and the host's printouts show keys, passwords and PINs as "***".

#include <map>
#include <string>
#include <string_view>

namespace StandIn {

// True for a name that ends in "key", "password", "pin" or "pincode", in any
// letter case ("WexAuthorizationKey", "password", "PinCode"; not
// "WexAuthorizationKeyName").
bool IsSecretName(std::string_view name);

// "***" for the value of a secret, the value itself otherwise.
std::string Printable(std::string_view name, std::string value);

// "name=value, name=value" with every secret's value masked.
std::string PrintableList(const std::map<std::string, std::string>& values);

// A call's argument text with the value of every secret "name=value" item
// masked. Items are separated by ", "; the name is the item's text before
// its first "=" ("Alarm/PinCode=1234" is masked by its key). A secret's value
// runs to the next item that has a name of its own, so that a ", " inside
// it does not end the masking.
std::string PrintableArguments(std::string text);

} // namespace StandIn
