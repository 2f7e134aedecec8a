// Secrets kept in files (a remembered password): protected so that only the user who protected
// them, on this system, gets them back.
#pragma once

#include <string>

namespace qor::platform {

struct SecretResult {
    bool ok = false;
    std::string bytes; // the protected bytes, or the secret given back
    std::string error; // why not
};

// Protects `secret` for the current user. Windows: the system's data protection for the user
// (DPAPI); elsewhere AES-256-GCM under a random key of the user's own, kept in
// "qorlauncher/secret.key" under XDG_DATA_HOME (an absolute one), else under ~/.local/share, mode
// 0600 in a folder of mode 0700, and made on first use. Each call gives other bytes. Fails when no
// key can be made or read (a key file that others can read or that belongs to somebody else is
// not used).
SecretResult protectSecret(const std::string& secret);

// The secret back from protectSecret's bytes. Fails for bytes this user did not protect (another
// user's, another key's) and for damaged ones; never makes a key.
SecretResult unprotectSecret(const std::string& sealed);

} // namespace qor::platform
