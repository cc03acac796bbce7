#pragma once
// The host's user store and the rights that tell planning-tool users from others.

namespace Auth {

class UserManager {
};

} // namespace Auth

namespace Lurn {

class UserRights {
};

} // namespace Lurn
