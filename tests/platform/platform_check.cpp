// Links every platform function and prints what it reports; run under wine after a cross build.
#include "device_identity.h"
#include "platform.h"

#include <cstdio>

int main() {
    std::printf("executable: %s\n", platform::executablePath().c_str());
    std::printf("runtime dir: %s\n", platform::userRuntimeDir().c_str());
    platform::NamedMutex first("_QOR_LOGIN_check"), second("_QOR_LOGIN_check");
    std::printf("mutex: first held %d, second sees it %d\n", first.held(), second.alreadyExists());
    std::printf("channel: %s\n", platform::instanceChannelName("_QOR_LOGIN_check").c_str());
    std::printf("display bits: %d\n", platform::displayBitsPerPixel());
    std::printf("processor: %s\n", platform::TCPUIDInfo().GetCPUIDstr().c_str());
    std::printf("adapter: %s\n", platform::TMacAdressInfo().MacAdrress().c_str());
    std::printf("system: [%s]\n", platform::TPCUserInfo().WindowsVertion().c_str());
    return first.held() && second.alreadyExists() ? 0 : 1;
}
