// Where a finished sign-in goes: the launch phase of the start, which the game launch provides.
// The start operation calls it once the player is signed in (user id and token set,
// boLoginSucess); the application layer hands it in.
#pragma once

namespace qor {

class ILaunchPort {
public:
    virtual void launchGame() = 0;

protected:
    ~ILaunchPort() = default;
};

} // namespace qor
