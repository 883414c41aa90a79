#include "engine/JpegErrorManager.h"

#include "base/Errors.h"

#include <jerror.h>

namespace vellumark::jpeg {

namespace {

[[noreturn]] void ErrorExit(j_common_ptr cinfo) { Abandon(cinfo, Failure::Library); }
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}
void FormatNothing(j_common_ptr, char*) {}

// The numbers users meet with real files are those of libjpeg release 6a;
// libjpeg-turbo has renumbered its messages, so they are found by name.
int ShownNumber(int code)
{
    switch (code) {
    case JERR_ARITH_NOTIMPL:
        return 1;
    case JERR_BAD_PRECISION:
        return 13;
    case JERR_IMAGE_TOO_BIG:
        return 40;
    case JERR_INPUT_EMPTY:
        return 41;
    case JERR_NO_IMAGE:
        return 50;
    case JERR_NO_SOI:
        return 52;
    case JERR_SOF_NO_SOS:
        return 58;
    default:
        return code;
    }
}

} // namespace

ErrorManager& ErrorsOf(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }

[[noreturn]] void Abandon(j_common_ptr cinfo, Failure failure)
{
    ErrorManager& err = ErrorsOf(cinfo);
    err.failure = failure;
    longjmp(err.jump, 1);
}

jpeg_error_mgr* InitErrors(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputMessage;
    err.pub.format_message = FormatNothing;
    err.failure = Failure::Library;
    return &err.pub;
}

[[noreturn]] void ThrowFailure(const ErrorManager& err, const char* memoryMessage)
{
    switch (err.failure) {
    case Failure::TooManyScans:
        throw EJPEG(0, FormatMessage("Damaged JPEG file: more than %d scans", err.scanLimit));
    case Failure::StreamMemory:
        throw EStreamError(kStreamMemoryMessage);
    case Failure::Library:
        break;
    }
    if (err.pub.msg_code == JERR_OUT_OF_MEMORY)
        throw EOutOfMemory(memoryMessage);
    throw EJPEG(ShownNumber(err.pub.msg_code));
}

} // namespace vellumark::jpeg
