// The "one launcher per title" rule: a named mutex, and the channel through which a second start
// reaches the launcher that holds it.
#pragma once

#include <cstdint>
#include <string>

namespace qor::platform {

// A process-wide named mutex. The constructor either takes the name for this process or finds
// that another process holds it. Windows: a mutex object of the session; POSIX: an exclusive
// lock on a file in userRuntimeDir(). Either way it goes with the process, so a launcher that
// crashed never blocks the next start.
class NamedMutex {
public:
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Another process (or another object of this one) holds a mutex of this name.
    bool alreadyExists() const { return alreadyExists_; }
    // This object holds it until it is destroyed.
    bool held() const { return handle_ != kNoHandle; }
    // Why neither held nor already existing (the system's error text).
    const std::string& error() const { return error_; }

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
    bool alreadyExists_ = false;
    std::string error_;
};

// Name of the local socket (POSIX: a socket path in userRuntimeDir(); Windows: a pipe name of
// this session) through which a second start reaches the launcher that holds the named mutex.
std::string instanceChannelName(const std::string& mutexName);

} // namespace qor::platform
