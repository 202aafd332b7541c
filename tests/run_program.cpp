/*
 * Starts a program with its standard output and standard error redirected into two pipes, and
 * returns its exit code with all the text it wrote, once through Win32 and once through fork and
 * execv. In both versions the parent first closes its own copies of the write ends, as a pipe
 * reports its end only when no writer is left. It then drains both pipes at once, one on a second
 * thread, and only afterwards waits for the exit code.
 */
#include "run_program.h"

#include <stdexcept>
#include <string>
#include <thread>

#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace textsearch::testing {

#ifdef _WIN32

namespace {

// Copying unit by unit is enough because wchar_t holds a UTF-16 unit on Windows.
std::wstring Wide(const std::string& utf8) {
    const std::u16string text = U16(utf8);
    return std::wstring(text.begin(), text.end());
}

// One argument as the C runtime splits the command line back.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: there n of them become 2n+1, so a\"b gets
        // three before its quote, while a\b keeps its one.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    // A trailing run is doubled, or its last backslash would escape the closing quote.
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

std::string Drain(HANDLE pipe) {
    std::string text;
    char chunk[4096];
    DWORD got;
    while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
    CloseHandle(pipe);
    return text;
}

}  // namespace

ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::wstring commandLine = Quoted(Wide(program));
    for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        throw std::runtime_error("CreatePipe");
    }
    // Both pipes were created inheritable; this keeps the read ends out of the child.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    const std::wstring application = Wide(program);
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        throw std::runtime_error("CreateProcessW " + program + ": error " + std::to_string(GetLastError()));
    }
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    std::string errText;
    // Reading one pipe after the other could hang: the child would block on a full error pipe
    // while the parent still waited for its output to end.
    std::thread errReader([&] { errText = Drain(errRead); });
    std::string outText = Drain(outRead);
    errReader.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return {static_cast<int>(code), outText, errText};
}

#else

namespace {

// Reads until the end or a failed read, then closes the descriptor, which the caller must not use
// again.
std::string Drain(int fd) {
    std::string text;
    char chunk[4096];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(got));
    close(fd);
    return text;
}

}  // namespace

ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        // With the streams on 1 and 2, the child drops the original descriptors.
        close(out[0]); close(out[1]); close(err[0]); close(err[1]);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and buffered output copied
        // from the parent, and the caller sees 127.
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    std::string errText;
    std::thread errReader([&] { errText = Drain(err[0]); });
    std::string outText = Drain(out[0]);
    errReader.join();
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, outText, errText};
}

#endif

}  // namespace textsearch::testing
