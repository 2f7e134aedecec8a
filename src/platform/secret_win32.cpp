/*
 * Windows side of the secret helpers: the bytes go to CryptProtectData and CryptUnprotectData for
 * the current user, with a fixed entropy text and no prompts allowed. The system allocates each
 * result, which takeBlob copies into a string, wipes and frees.
 */
#include "secret.h"
#include "win32_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <dpapi.h>
#include <wincrypt.h>

namespace qor::platform {

namespace {

// Bound to the bytes, so that they cannot pass for another program's protected data.
constexpr char kEntropy[] = "qorlauncher protected secret";

DATA_BLOB blobOf(const std::string& bytes) {
    return {static_cast<DWORD>(bytes.size()),
            reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

DATA_BLOB entropy() {
    // The terminating zero is left out, and both calls pass this same entropy, without which
    // unprotecting fails.
    return {static_cast<DWORD>(sizeof kEntropy - 1),
            reinterpret_cast<BYTE*>(const_cast<char*>(kEntropy))};
}

// Takes the system's buffer, wiping it before it is freed.
std::string takeBlob(DATA_BLOB& blob) {
    std::string bytes(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return bytes;
}

} // namespace

SecretResult protectSecret(const std::string& secret) {
    DATA_BLOB in = blobOf(secret);
    DATA_BLOB extra = entropy();
    DATA_BLOB out{};
    // CRYPTPROTECT_UI_FORBIDDEN makes the call fail rather than show a prompt; the description is
    // stored with the data.
    if (!CryptProtectData(&in, L"qorlauncher", &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out))
        return {false,
                {},
                "the system did not protect the secret: " + win32::systemErrorText(GetLastError())};
    return {true, takeBlob(out), {}};
}

SecretResult unprotectSecret(const std::string& sealed) {
    DATA_BLOB in = blobOf(sealed);
    DATA_BLOB extra = entropy();
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, &extra, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return {false,
                {},
                "the secret was protected by another user, or is damaged: " +
                    win32::systemErrorText(GetLastError())};
    return {true, takeBlob(out), {}};
}

} // namespace qor::platform
