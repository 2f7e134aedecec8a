#include "process.h"
#include "win32_text.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <shellapi.h>

namespace qor::platform {

std::string executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return win32::narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

void useBinaryStandardOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void endProgram(int code) {
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(code));
    std::exit(code); // not reached
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) // out of memory: the ANSI arguments are all there is
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(win32::narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

namespace {

// One argument as CommandLineToArgvW reads it back: quoted when it is empty or holds a blank,
// a tab or a quote; backslashes doubled only before a quote.
std::string quoteArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

} // namespace

ProcessStartResult startProcess(const ProcessStart& start) {
    std::string line = start.commandLine;
    if (line.empty()) {
        line = quoteArgument(start.program);
        for (const std::string& argument : start.arguments)
            line += " " + quoteArgument(argument);
    }
    std::wstring commandLine = win32::widen(line); // CreateProcessW may write into it
    const std::wstring program = win32::widen(start.program);
    const std::wstring workingDir = win32::widen(start.workingDir);

    // The launcher's own startup information with the fill attribute as the only flag: the
    // show-window value is carried but not applied.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    startup.wShowWindow = SW_SHOW;
    startup.dwFlags = STARTF_USEFILLATTRIBUTE;
    startup.dwFillAttribute = 0x18;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        workingDir.empty() ? nullptr : workingDir.c_str(), &startup, &info)) {
        ProcessStartResult result;
        result.failure = ProcessStartResult::Failure::System;
        result.errorCode = GetLastError();
        result.error = win32::systemErrorText(result.errorCode);
        return result;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    ProcessStartResult result;
    result.processId = info.dwProcessId;
    return result;
}

} // namespace qor::platform
