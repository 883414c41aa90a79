#pragma once
// The failure kinds of the engine. Every failure is an exception carrying the
// message the user sees; the window shows it in its error box.

#include <stdexcept>
#include <string>

namespace vellumark {

// printf-style formatting for the system's message patterns ("%s", "%d").
std::string FormatMessage(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }

    // What the message leaves out, for the line below it: the full path of
    // the file the failure concerns, and the system's reason for refusing,
    // in its own words. Either is empty when not known.
    const std::string& FilePath() const { return filePath_; }
    void SetFilePath(const std::string& path) { filePath_ = path; }
    const std::string& Reason() const { return reason_; }
    void SetReason(const std::string& reason) { reason_ = reason; }

private:
    std::string filePath_;
    std::string reason_;
};

// The system's own words for an errno value ("Read-only file system",
// "Permission denied", "No space left on device"); safe on any thread.
std::string SystemReason(int errnum);

// A path as the file system resolves it now: a relative one joined to the
// current directory.
std::string AbsolutePath(const std::string& path);

// Runs work; a failure of ours that names no file yet is given path, made
// absolute, as the file it concerns.
template <class Work> decltype(auto) NamingFile(const std::string& path, Work&& work)
{
    try {
        return work();
    } catch (Exception& failure) {
        if (failure.FilePath().empty())
            failure.SetFilePath(AbsolutePath(path));
        throw;
    }
}

// A text that is not a whole number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A list position that holds no entry: "List index out of bounds (%d)".
class EListError : public Exception {
public:
    using Exception::Exception;
    static EListError IndexOutOfBounds(int index);
};

// A failure of a file-system call, with the message of the input/output error table.
class EInOutError : public Exception {
public:
    EInOutError(int code, const std::string& message) : Exception(message), code_(code) {}
    // Maps errno by meaning: ENOENT "File not found", ENOTDIR "Invalid filename",
    // EMFILE "Too many open files", EACCES/EPERM/EROFS "File access denied",
    // ENOSPC "Disk full", anything else "I/O error %d".
    static EInOutError FromErrno(int errnum);
    int Code() const { return code_; }

private:
    int code_;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
};
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& path);
    // "Cannot open file %s: it is %s", for a path that names no file to read
    // (what it is: "a named pipe", "a device").
    EFOpenError(const std::string& path, const std::string& what);
};
class EFCreateError : public EStreamError {
public:
    // reason: why the file cannot be created, when known (see Reason).
    explicit EFCreateError(const std::string& path, const std::string& reason = std::string());
};

// Memory for a picture or a stream could not be had.
class EOutOfMemory : public Exception {
public:
    using Exception::Exception;
};

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A fatal libjpeg error: "JPEG error #%d".
class EJPEG : public EInvalidGraphic {
public:
    explicit EJPEG(int number);
    EJPEG(int number, const std::string& message) : EInvalidGraphic(message), number_(number) {}
    int Number() const { return number_; }

private:
    int number_;
};

} // namespace vellumark
