// The engine's failures. Each carries the message the user may see; what()
// gives it in UTF-8 (host bytes for names that are not UTF-8).
#pragma once

#include <exception>
#include <string>

namespace textsearch {

class Exception : public std::exception {
public:
    explicit Exception(std::u16string message);
    const std::u16string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    std::u16string message_;
    std::string utf8_;
};

// A file that could not be read, with the system's text for the reason.
class EFileError : public Exception {
public:
    EFileError(std::u16string message, std::u16string_view systemText);
    // The system's text for the reason alone.
    const std::u16string& Reason() const noexcept { return reason_; }

private:
    std::u16string reason_;
};

// A file could not be opened. The message names the path made absolute and
// the system's text for the reason: Cannot open file "<path>". <reason>
class EFOpenError : public EFileError {
public:
    EFOpenError(std::u16string_view absolutePath, std::u16string_view systemText);
};

// A read of a file that was open failed (an input/output error, a share
// whose server went away), or it ended before the size the file had when
// opened while the file had not shrunk: what is left of the file is not its
// text. Cannot read file "<path>". <reason>
class EReadError : public EFileError {
public:
    EReadError(std::u16string_view absolutePath, std::u16string_view systemText);
};

// The entry is a named pipe, a socket or a device, which is never opened:
// opening one can block, or take data meant for another program.
class ESpecialFile : public EFOpenError {
public:
    explicit ESpecialFile(std::u16string_view absolutePath);
};

// The process had no descriptor (or handle) left to open the file with; the
// search tries again once another of its files is closed.
class ETooManyOpenFiles : public EFOpenError {
public:
    using EFOpenError::EFOpenError;
};

// Memory for a file's buffer or text ran out: "Out of memory".
class EOutOfMemory : public Exception {
public:
    EOutOfMemory();
};

// A string list was asked for an index it does not hold:
// "List index out of bounds (<index>)".
class EStringListError : public Exception {
public:
    using Exception::Exception;
    static EStringListError IndexOutOfBounds(long long index);
};

}  // namespace textsearch
