/*
 * Seals secrets with AES-256-GCM from nettle under a per-user key file, and opens them again.
 * protectSecret makes the key folder if needed, reads the key, and makes a key only when the file
 * is missing. It then writes a version byte, a fresh nonce, the cipher text and the tag.
 * unprotectSecret checks the length and version, reads the key without ever making one, decrypts,
 * and compares the tag. The key sits in a KeyHolder on the stack, so it is wiped on every return
 * path.
 */
#include "posix_files.h"
#include "secret.h"

#include <nettle/gcm.h>
#include <nettle/memops.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qor::platform {

namespace {

// version byte, nonce, cipher text, tag
constexpr unsigned char kVersion = 1;
constexpr std::size_t kNonceSize = GCM_IV_SIZE;
constexpr std::size_t kTagSize = GCM_DIGEST_SIZE;
// nettle's GCM nonce is 12 bytes and its tag 16, so this is 29; a 5-byte secret seals to 34 bytes.
constexpr std::size_t kOverhead = 1 + kNonceSize + kTagSize;
// Bound to the bytes, so that they cannot pass for another use of the same key.
constexpr char kAssociated[] = "qorlauncher protected secret";

using Key = std::array<std::uint8_t, AES256_KEY_SIZE>;

// Wipes the key when it goes.
struct KeyHolder {
    Key key{};
    ~KeyHolder() { explicit_bzero(key.data(), key.size()); }
};

SecretResult failure(std::string error) {
    return {false, {}, std::move(error)};
}

std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// getrandom may fill fewer bytes than asked or be interrupted by a signal, so the loop advances
// until all are filled, retries on EINTR and fails on any other error.
bool randomBytes(std::uint8_t* out, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::getrandom(out, size, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The key file of this user; empty when there is no folder for it.
std::string keyFilePath(bool makeFolder) {
    // With makeFolder false nothing is created and only the path is formed; otherwise the folder
    // goes through makePrivateFolder, and an empty path comes back when that fails.
    if (!makeFolder) {
        const std::string base = posix::userBaseFolderPath("XDG_DATA_HOME", ".local/share");
        return base.empty() ? std::string() : base + "/qorlauncher/secret.key";
    }
    const std::string base = posix::userBaseFolder("XDG_DATA_HOME", ".local/share");
    if (base.empty())
        return {};
    const std::string dir = base + "/qorlauncher";
    return posix::makePrivateFolder(dir) ? dir + "/secret.key" : std::string();
}

// Reads the key; `missing` is set when there is no key file.
bool readKey(const std::string& path, Key& key, bool& missing, std::string& error) {
    missing = false;
    // O_NOFOLLOW makes open fail on a symbolic link, and missing is true only for ENOENT, so no
    // other open error ever leads to a new key being made.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        error = errnoText("cannot open the key file " + path);
        return false;
    }
    struct stat st {};
    // The key is used only when the file is regular, owned by the real user id, has no group or
    // other permission bits and holds exactly 32 bytes.
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        error = errnoText("cannot read the key file " + path);
    else if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        error = "the key file " + path + " is not a file that only this user can read", ok = false;
    else if (st.st_size != static_cast<off_t>(key.size()))
        error = "the key file " + path + " is damaged", ok = false;
    else
        ok = ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    // A short read sets no message of its own, so it falls back to the errno text.
    if (ok)
        error.clear();
    else if (error.empty())
        error = errnoText("cannot read the key file " + path);
    ::close(fd);
    return ok;
}

// A new random key, written completely before it takes the key file's name, so that a launcher
// beside this one never reads half a key; when another one was quicker, its key is used.
bool makeKey(const std::string& path, Key& key, std::string& error) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data()); // mode 0600
    if (fd < 0) {
        error = errnoText("cannot make a key file beside " + path);
        return false;
    }
    KeyHolder fresh;
    const bool written = randomBytes(fresh.key.data(), fresh.key.size()) &&
                         writeAll(fd, fresh.key.data(), fresh.key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // link, unlike rename, fails with EEXIST rather than replacing a key another launcher has just
    // put in place, so a key already in use is never overwritten.
    const bool linked = written && ::link(temporary.c_str(), path.c_str()) == 0;
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (!written) {
        error = errnoText("cannot write the key file " + path);
        return false;
    }
    // EEXIST means another launcher won; its key is read below instead of the fresh one.
    if (!linked && linkError != EEXIST) {
        errno = linkError;
        error = errnoText("cannot make the key file " + path);
        return false;
    }
    bool missing = false;
    return readKey(path, key, missing, error);
}

} // namespace

SecretResult protectSecret(const std::string& secret) {
    const std::string path = keyFilePath(true);
    if (path.empty())
        return failure("no folder for the key file (HOME is not set)");
    KeyHolder holder;
    std::string error;
    bool missing = false;
    // A key file that exists but fails the checks is an error and is never replaced.
    if (!readKey(path, holder.key, missing, error) &&
        !(missing && makeKey(path, holder.key, error)))
        return failure(error);

    // Layout is byte 0 the version, then the nonce, then cipher text as long as the secret, then
    // the tag.
    std::string sealed(kOverhead + secret.size(), '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(sealed.data());
    out[0] = kVersion;
    std::uint8_t* nonce = out + 1;
    if (!randomBytes(nonce, kNonceSize))
        return failure(errnoText("no random bytes"));
    gcm_aes256_ctx ctx;
    gcm_aes256_set_key(&ctx, holder.key.data());
    gcm_aes256_set_iv(&ctx, kNonceSize, nonce);
    // The associated text is authenticated but not stored, without its terminating zero;
    // unprotectSecret must feed the same bytes or the tag differs.
    gcm_aes256_update(&ctx, sizeof kAssociated - 1,
                      reinterpret_cast<const std::uint8_t*>(kAssociated));
    gcm_aes256_encrypt(&ctx, secret.size(), nonce + kNonceSize,
                       reinterpret_cast<const std::uint8_t*>(secret.data()));
    gcm_aes256_digest(&ctx, kTagSize, nonce + kNonceSize + secret.size());
    explicit_bzero(&ctx, sizeof ctx);
    return {true, std::move(sealed), {}};
}

SecretResult unprotectSecret(const std::string& sealed) {
    // Checked before any file access; the minimum length also keeps the size below from wrapping.
    if (sealed.size() < kOverhead || static_cast<unsigned char>(sealed[0]) != kVersion)
        return failure("not a protected secret");
    const std::string path = keyFilePath(false);
    if (path.empty())
        return failure("no key file (HOME is not set)");
    KeyHolder holder;
    std::string error;
    bool missing = false;
    if (!readKey(path, holder.key, missing, error))
        return failure(missing ? "this user has no key for protected secrets" : error);

    const auto* in = reinterpret_cast<const std::uint8_t*>(sealed.data());
    const std::uint8_t* nonce = in + 1;
    const std::size_t size = sealed.size() - kOverhead;
    std::string secret(size, '\0');
    gcm_aes256_ctx ctx;
    gcm_aes256_set_key(&ctx, holder.key.data());
    gcm_aes256_set_iv(&ctx, kNonceSize, nonce);
    gcm_aes256_update(&ctx, sizeof kAssociated - 1,
                      reinterpret_cast<const std::uint8_t*>(kAssociated));
    // The plain text is written before the tag is known, so it is wiped below when the tag does
    // not match.
    gcm_aes256_decrypt(&ctx, size, reinterpret_cast<std::uint8_t*>(secret.data()),
                       nonce + kNonceSize);
    std::uint8_t tag[kTagSize];
    gcm_aes256_digest(&ctx, kTagSize, tag);
    explicit_bzero(&ctx, sizeof ctx);
    // memeql_sec compares every byte, so the time taken does not show how much of the tag was
    // right.
    if (!memeql_sec(tag, nonce + kNonceSize + size, kTagSize)) {
        explicit_bzero(secret.data(), secret.size());
        return failure("the secret was protected by another user or key, or is damaged");
    }
    return {true, std::move(secret), {}};
}

} // namespace qor::platform
