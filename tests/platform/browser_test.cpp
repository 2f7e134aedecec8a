#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "win32_text.h"
#else
#include <sys/stat.h>
#endif

using namespace qor::platform;
using namespace qor::platform::test;
namespace fs = std::filesystem;

namespace {

// What the stand-in browser wrote, once it has written it (at most 20 s).
std::string waitForText(const fs::path& path) {
    // 200 tries 100 ms apart give the 20 s limit; the text counts as finished only once it ends
    // with a newline, and on timeout it is returned empty.
    for (int i = 0; i < 200; ++i) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        if (!text.str().empty() && text.str().back() == '\n')
            return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

#ifdef _WIN32
// The machine's http and https handlers replaced by platform_check, which records the address
// (Wine's shell reads the machine's classes only; the tests run this under Wine only).
class ScopedHttpHandler {
public:
    explicit ScopedHttpHandler(const fs::path& record) {
        // %1 is the shell's slot for the address; quoting it lets an address with separators
        // arrive as one argument.
        const std::wstring command = L"\"" + siblingProgram("platform_check").wstring() +
                                     L"\" record-url \"" + record.wstring() + L"\" \"%1\"";
        // Each old value is saved before it is overwritten; the destructor puts it back.
        for (int i = 0; i < 2; ++i) {
            earlier_[i] = read(kKeys[i]);
            write(kKeys[i], command);
        }
    }
    ~ScopedHttpHandler() {
        // A key that could not be read is restored as an empty string.
        for (int i = 0; i < 2; ++i)
            write(kKeys[i], earlier_[i]);
    }

private:
    static std::wstring read(const wchar_t* key) {
        wchar_t buffer[2048];
        // RegGetValueW takes and returns the size in bytes, not in characters.
        DWORD size = sizeof buffer;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, key, nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
            ERROR_SUCCESS)
            return {};
        return buffer;
    }
    static void write(const wchar_t* key, const std::wstring& value) {
        // The byte count includes the terminating null, as REG_SZ data needs it.
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, nullptr, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

    static constexpr const wchar_t* kKeys[2] = {L"Software\\Classes\\http\\shell\\open\\command",
                                                L"Software\\Classes\\https\\shell\\open\\command"};
    std::wstring earlier_[2];
};
#endif

} // namespace

TEST(Browser, OnlyEncodedHttpAddressesAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    };
    // Rejected: addresses with nothing after the scheme, other schemes, bare words, leading
    // characters before the scheme, spaces, quotes, backslashes, control characters and raw UTF-8;
    // the same bytes in percent-encoded form are accepted.
    const Case cases[] = {
        {"http://example.com/", true},
        {"https://example.com/page?gameid=5&appid=1001", true},
        {"HTTPS://Example.com", true},
        {"http://h/%E4%B8%AD", true},
        {"http://", false},
        {"https://", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"calc.exe", false},
        {"-http://x", false},
        {" http://example.com", false},
        {"http://example.com/a b", false},
        {"http://example.com/\"--flag", false},
        {"http://example.com/\\..", false},
        {"http://example.com/\n", false},
        {"http://h/\xE4\xB8\xAD", false}, // not encoded
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isOpenableUrl(c.url), c.openable) << c.url;
        // An address that isOpenableUrl rejects must also be refused by openUrl itself.
        if (!c.openable) {
            EXPECT_FALSE(openUrl(c.url)) << c.url;
        }
    }
}

// The address reaches the system's handler as one argument.
TEST(Browser, TheHandlerGetsTheAddress) {
    TempFolder temp;
    const fs::path record = temp.path() / "opened.txt";
    // The semicolon and $(id) would be split off or run if the address passed through a shell, so
    // the recorded text shows that it arrived unchanged.
    const std::string url = "https://example.com/register?gameid=5&appid=1001&ID=00-1A-2B;x=$(id)";
#ifdef _WIN32
    if (!underWine())
        GTEST_SKIP() << "replaces the machine's browser for a moment: run under Wine only";
    const ScopedHttpHandler handler(record);
#else
    // A stand-in xdg-open first on the path.
    const fs::path bin = temp.path() / "bin";
    fs::create_directories(bin);
    {
        std::ofstream script(bin / "xdg-open");
        // The script records the argument count and the first argument; "1|" followed by the full
        // address proves a single argument.
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << u8string(record) << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const ScopedEnvironment onPath("PATH", u8string(bin) + ":" + (path ? path : ""));
#endif
    ASSERT_TRUE(openUrl(url));
    const std::string seen = waitForText(record);
    // On Windows platform_check writes only the address, without a count in front.
    EXPECT_EQ(seen, (kIsWindows ? "" : "1|") + url + "\n");
}
