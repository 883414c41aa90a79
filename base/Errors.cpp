#include "base/Errors.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vellumark {

std::string FormatMessage(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), pattern, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return text;
}

std::string SystemReason(int errnum) { return std::generic_category().message(errnum); }

std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (error)
        return path;
    const std::string folder = here.string();
    return path.empty() ? folder : folder + (folder.back() == '/' ? "" : "/") + path;
}

EListError EListError::IndexOutOfBounds(int index)
{
    return EListError(FormatMessage("List index out of bounds (%d)", index));
}

EInOutError EInOutError::FromErrno(int errnum)
{
    switch (errnum) {
    case ENOENT:
        return EInOutError(2, "File not found");
    case ENOTDIR:
        return EInOutError(3, "Invalid filename");
    case EMFILE:
        return EInOutError(4, "Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
        return EInOutError(5, "File access denied");
    case ENOSPC:
        return EInOutError(101, "Disk full");
    default:
        return EInOutError(errnum, FormatMessage("I/O error %d", errnum));
    }
}

EFOpenError::EFOpenError(const std::string& path) : EStreamError(FormatMessage("Cannot open file %s", path.c_str())) {}

EFOpenError::EFOpenError(const std::string& path, const std::string& what)
    : EStreamError(FormatMessage("Cannot open file %s: it is %s", path.c_str(), what.c_str()))
{
}

EFCreateError::EFCreateError(const std::string& path, const std::string& reason)
    : EStreamError(FormatMessage("Cannot create file %s", path.c_str()))
{
    SetReason(reason);
}

EJPEG::EJPEG(int number) : EInvalidGraphic(FormatMessage("JPEG error #%d", number)), number_(number) {}

} // namespace vellumark
