/*
 * Tests the processor identity text, the adapter address text and the Windows version words and
 * texts. ProcessorHold records the processors the process may use and the thread's own affinity.
 * It lets a test hold the calling thread to single processors to take CPUID leaf 1 readings there,
 * and puts the thread's earlier affinity back when it goes. The processor tests compare
 * readCpuIdLeaf1 with a reading taken on processor 0 or on the first allowed processor, and skip
 * wherever the readings cannot tell the processors apart. On Windows the system text is checked
 * against the version that ntdll's RtlVerifyVersionInfo confirms.
 */
#include "device_identity.h"
#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <regex>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sched.h>
#include <unistd.h>
#endif

using namespace qor::platform;
using namespace qor::platform::test;

namespace {

// The processors a thread of this process may be held to, and holding the calling thread to
// one of them. The thread's affinity is put back when the object goes.
class ProcessorHold {
public:
    ProcessorHold() {
#ifdef _WIN32
        DWORD_PTR system = 0;
        // The system mask is not used; processMask_ keeps the processors this process may run on.
        GetProcessAffinityMask(GetCurrentProcess(), &processMask_, &system);
        // Returns the thread's previous mask, or 0 on failure, in which case the destructor
        // restores nothing.
        earlier_ = SetThreadAffinityMask(GetCurrentThread(), processMask_);
#else
        CPU_ZERO(&earlier_);
        // Pid 0 means the calling thread; its current set is what the destructor restores.
        sched_getaffinity(0, sizeof earlier_, &earlier_);
#endif
    }
    ~ProcessorHold() {
#ifdef _WIN32
        if (earlier_)
            SetThreadAffinityMask(GetCurrentThread(), earlier_);
#else
        sched_setaffinity(0, sizeof earlier_, &earlier_);
#endif
    }
    ProcessorHold(const ProcessorHold&) = delete;
    ProcessorHold& operator=(const ProcessorHold&) = delete;

    // The processors the calling thread may be held to, in order.
    std::vector<int> allowed() const {
        std::vector<int> cpus;
#ifdef _WIN32
        // Bit i of the mask is processor i, e.g. mask 0b1010 gives {1, 3}.
        for (int cpu = 0; cpu < int(8 * sizeof processMask_); ++cpu)
            if (processMask_ & (DWORD_PTR(1) << cpu))
                cpus.push_back(cpu);
#else
        // On Linux each configured processor is tried by holding the thread on it; this moves the
        // thread, so its earlier set is restored after the loop.
        const long count = sysconf(_SC_NPROCESSORS_CONF);
        for (int cpu = 0; cpu < count && cpu < CPU_SETSIZE; ++cpu)
            if (holdOn(cpu))
                cpus.push_back(cpu);
        sched_setaffinity(0, sizeof earlier_, &earlier_);
#endif
        return cpus;
    }

    // Holds the calling thread to the one processor; false when the system refuses.
    static bool holdOn(int cpu) {
#ifdef _WIN32
        if (!SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(1) << cpu))
            return false;
        // Yielding lets the scheduler move the thread onto the new processor before the caller
        // reads there.
        Sleep(0);
        return true;
#else
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return sched_setaffinity(0, sizeof one, &one) == 0;
#endif
    }

    static TCPUID readingOn(int cpu) {
        // EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void;
        // the failing processor is printed.
        EXPECT_TRUE(holdOn(cpu)) << cpu;
        return detail::executeCpuIdLeaf1();
    }

    // The calling thread is held to exactly this processor.
    static bool heldOn(int cpu) {
#ifdef _WIN32
        // Windows reads the mask by setting the same single processor and comparing the previous
        // mask returned.
        const DWORD_PTR mask = SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(1) << cpu);
        return mask == (DWORD_PTR(1) << cpu);
#else
        cpu_set_t now;
        CPU_ZERO(&now);
        sched_getaffinity(0, sizeof now, &now);
        return CPU_COUNT(&now) == 1 && CPU_ISSET(cpu, &now);
#endif
    }

private:
#ifdef _WIN32
    DWORD_PTR processMask_ = 0;
    DWORD_PTR earlier_ = 0;
#else
    cpu_set_t earlier_;
#endif
};

bool operator==(const TCPUID& a, const TCPUID& b) {
    return a.EAX == b.EAX && a.EBX == b.EBX && a.ECX == b.ECX && a.EDX == b.EDX;
}

} // namespace

TEST(DeviceIdentity, ProcessorTextIs32UpperCaseHexDigitsAndStable) {
    const std::string first = TCPUIDInfo().GetCPUIDstr();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{32}"))) << first;
    const TCPUIDInfo info;
    // Twenty readings from one object must all match the first.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(info.GetCPUIDstr(), first);
    EXPECT_EQ(info.FCPUIDStr(), first);
    // The four registers are written as eight uppercase hex digits each, in the order EAX, EBX,
    // ECX, EDX.
    EXPECT_EQ(cpuIdText({0x000306A9, 0x00100800, 0x7FBAE3FF, 0xBFEBFBFF}),
              "000306A9001008007FBAE3FFBFEBFBFF");
}

// The identity is read on processor 0, as a process restricted to it reads it, whatever
// processor the calling thread is held to; and the thread's own restriction comes back.
TEST(DeviceIdentity, ProcessorIsReadOnProcessorZeroWhereverTheThreadRuns) {
    const ProcessorHold hold;
    const std::vector<int> cpus = hold.allowed();
    if (cpus.size() < 2)
        GTEST_SKIP() << "one processor only: every reading comes from it";
    if (cpus.front() != 0)
        GTEST_SKIP() << "this process may not run on processor 0";
    const TCPUID onZero = ProcessorHold::readingOn(0);
    const int last = cpus.back();
    // Equal readings cannot show which processor was read, so the test has nothing to prove.
    if (ProcessorHold::readingOn(last) == onZero)
        GTEST_SKIP() << "processors 0 and " << last << " report the same identity";

    // The thread is held to the last processor, yet the reading must match processor 0 and the
    // thread must stay held there afterwards.
    ASSERT_TRUE(ProcessorHold::holdOn(last));
    EXPECT_EQ(cpuIdText(readCpuIdLeaf1()), cpuIdText(onZero));
    EXPECT_TRUE(ProcessorHold::heldOn(last));
}

// A process kept off processor 0 reads on the first processor it may use.
TEST(DeviceIdentity, ProcessorIsReadOnTheFirstAllowedWhenProcessorZeroIsNot) {
#ifdef _WIN32
    DWORD_PTR processMask = 0, systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    // Needs processor 0 and at least one other allowed.
    if ((processMask & ~DWORD_PTR(1)) == 0 || !(processMask & 1))
        GTEST_SKIP() << "needs processor 0 and another one in the process mask";
    const DWORD_PTR withoutZero = processMask & ~DWORD_PTR(1);
    // Index of the lowest set bit: mask 0b1110 gives processor 1.
    const int first = __builtin_ctzll(withoutZero);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), withoutZero));
    const TCPUID onFirst = ProcessorHold::readingOn(first);
    const TCPUID read = readCpuIdLeaf1();
    // Both masks are put back before checking, so a failing expectation never leaves the process
    // restricted.
    SetProcessAffinityMask(GetCurrentProcess(), processMask);
    SetThreadAffinityMask(GetCurrentThread(), processMask);
    EXPECT_EQ(cpuIdText(read), cpuIdText(onFirst));
#else
    GTEST_SKIP() << "a Linux thread may be held to any processor of its cpuset; keeping the "
                    "process off processor 0 needs a cpuset without it";
#endif
}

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

    // Windows, the word, two blanks, then the service pack with its surrounding blanks and tabs
    // removed.
    EXPECT_EQ(windowsVersionText(2, 10, 0, ""), "Windows10  ");
    EXPECT_EQ(trimmed(windowsVersionText(2, 10, 0, "")), "Windows10");
    EXPECT_EQ(trimmed(windowsVersionText(2, 6, 3, "")), "Windows");
    EXPECT_EQ(windowsVersionText(2, 5, 1, " Service Pack 3\t"), "WindowsXP  Service Pack 3");
}

#ifdef _WIN32
namespace {

struct SystemVersion {
    unsigned major = 0;
    unsigned minor = 0;
};

// The system's version asked the other way round: which of the known versions the system
// confirms it is (the kernel's own check, which no compatibility setting bends).
SystemVersion confirmedSystemVersion() {
    using VerifyFn = LONG(WINAPI*)(OSVERSIONINFOEXW*, ULONG, ULONGLONG);
    // Looked up at run time; if it is missing no version is confirmed and {0, 0} comes back.
    const auto verify = reinterpret_cast<VerifyFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlVerifyVersionInfo")));
    // Newest first; the first version the system confirms is returned.
    const std::pair<unsigned, unsigned> known[] = {{10, 0}, {6, 3}, {6, 2}, {6, 1},
                                                   {6, 0},  {5, 2}, {5, 1}, {5, 0}};
    for (const auto& [major, minor] : known) {
        OSVERSIONINFOEXW info{};
        info.dwOSVersionInfoSize = sizeof info;
        info.dwMajorVersion = major;
        info.dwMinorVersion = minor;
        ULONGLONG condition = 0;
        condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_EQUAL);
        condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_EQUAL);
        // 0 is the success status, meaning the system is exactly this major.minor.
        if (verify && verify(&info, VER_MAJORVERSION | VER_MINORVERSION, condition) == 0)
            return {major, minor};
    }
    return {};
}

} // namespace
#endif

TEST(DeviceIdentity, SystemTextNamesTheSystemAndEndsInTwoBlanksWithoutServicePack) {
    const std::string text = TPCUserInfo().WindowsVertion();
    if (kIsWindows) {
#ifdef _WIN32
        // Whichever Windows this is (10 and 11 both confirm 10.0).
        const SystemVersion version = confirmedSystemVersion();
        const std::string expected = windowsVersionText(2, version.major, version.minor, "");
        // Only Windows and the word are compared, all but the two trailing blanks, since the real
        // text may carry a service pack after them.
        EXPECT_EQ(text.substr(0, expected.size() - 2), expected.substr(0, expected.size() - 2))
            << text;
#endif
    } else {
        // Outside Windows: letters, digits, an optional dotted part, then exactly two blanks.
        EXPECT_TRUE(std::regex_match(text, std::regex("[A-Za-z]+[0-9]+(\\.[0-9]+)?  "))) << text;
    }
}
