#include "device_identity.h"

#include <gtest/gtest.h>

#include <regex>

#ifdef __linux__
#include <sched.h>
#endif

using namespace platform;

TEST(DeviceIdentity, ProcessorTextIs32UpperCaseHexDigitsAndStable) {
    const std::string first = TCPUIDInfo().GetCPUIDstr();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{32}"))) << first;
    const TCPUIDInfo info;
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(info.GetCPUIDstr(), first);
    EXPECT_EQ(info.FCPUIDStr(), first);
    EXPECT_EQ(cpuIdText({0x000306A9, 0x00100800, 0x7FBAE3FF, 0xBFEBFBFF}),
              "000306A9001008007FBAE3FFBFEBFBFF");
}

#ifdef __linux__
namespace {
cpu_set_t currentAffinity() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    return set;
}
} // namespace

TEST(DeviceIdentity, ReadingTheProcessorPutsTheEarlierAffinityBack) {
    const cpu_set_t original = currentAffinity();
    (void)readCpuIdLeaf1();
    cpu_set_t after = currentAffinity();
    EXPECT_TRUE(CPU_EQUAL(&original, &after));

    // A thread kept off the first processor keeps that restriction, and the reading is
    // still the same on every call.
    int last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original))
            last = cpu;
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    CPU_SET(last, &narrowed);
    ASSERT_EQ(::sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
    const std::string text = TCPUIDInfo().GetCPUIDstr();
    EXPECT_EQ(TCPUIDInfo().GetCPUIDstr(), text);
    after = currentAffinity();
    EXPECT_TRUE(CPU_EQUAL(&narrowed, &after));
    ::sched_setaffinity(0, sizeof original, &original);
}
#endif

TEST(DeviceIdentity, AdapterAddressHasTheDashedFormOrIsEmpty) {
    EXPECT_EQ(adapterAddressText({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(adapterAddressText({0xFF, 0xA0, 0x0B, 0, 1, 0xEF}), "FF-A0-0B-00-01-EF");
    const std::string address = TMacAdressInfo().MacAdrress();
    EXPECT_TRUE(address.empty() ||
                std::regex_match(address, std::regex("[0-9A-F]{2}(-[0-9A-F]{2}){5}")))
        << address;
    EXPECT_EQ(TMacAdressInfo().MacAdrress(), address);
}

TEST(DeviceIdentity, WindowsVersionWords) {
    struct Case {
        unsigned platformId, major, minor;
        const char* word;
    };
    const Case cases[] = {
        {0, 3, 1, "32"},   {1, 4, 0, "95"},  {1, 4, 10, "98"},      {1, 4, 1, "98"},
        {1, 4, 90, "Me"},  {1, 4, 20, "9x"}, {2, 3, 51, "NT 3.51"}, {2, 4, 0, "NT 4.0"},
        {2, 5, 0, "2000"}, {2, 5, 1, "XP"},  {2, 5, 2, "2003"},     {2, 6, 0, "Vista"},
        {2, 6, 1, "7"},    {2, 6, 10, "7"},  {2, 6, 2, ""},         {2, 6, 3, ""},
        {2, 10, 0, "10"},  {2, 11, 0, "11"}, {2, 3, 5, ""},         {3, 10, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowsVersionWord(c.platformId, c.major, c.minor), c.word)
            << c.platformId << " " << c.major << "." << c.minor;

    EXPECT_EQ(windowsVersionText(2, 10, 0, ""), "Windows10  ");
    EXPECT_EQ(trimmed(windowsVersionText(2, 10, 0, "")), "Windows10");
    EXPECT_EQ(trimmed(windowsVersionText(2, 6, 3, "")), "Windows");
    EXPECT_EQ(windowsVersionText(2, 5, 1, " Service Pack 3\t"), "WindowsXP  Service Pack 3");
}

TEST(DeviceIdentity, SystemTextNamesTheSystemAndEndsInTwoBlanksWithoutServicePack) {
    const std::string text = TPCUserInfo().WindowsVertion();
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 2), "  ");
    EXPECT_FALSE(trimmed(text).empty());
    if (!kIsWindows) {
        EXPECT_TRUE(std::regex_match(text, std::regex("[A-Za-z]+[0-9]+(\\.[0-9]+)?  "))) << text;
    }
}
