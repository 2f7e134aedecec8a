#include "browser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace qor::platform {

bool openUrl(const std::string& url) {
    return isOpenableUrl(url) && openAddress(url);
}

bool openAddress(const std::string& url) {
    if (!isOpenableAddress(url))
        return false;
    // The address is one argument of its own: no shell sees it.
    const char* args[] = {"xdg-open", url.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, "xdg-open", &actions, nullptr, const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    // xdg-open may wait for the browser; it is collected whenever it ends.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace qor::platform
