#pragma once
// A file of choices the user names ("Load choices…" in the window, --choices
// on the command line): the format "Save choices as…" writes, or a settings
// file. It is checked before any choice is set, so that a file that cannot
// be used says why and changes nothing.

#include "base/Errors.h"
#include "settings/ProfileFile.h"
#include "settings/StampChoices.h"

#include <string>
#include <string_view>

namespace vellumark {

// A file that holds neither section: "%s holds no saved choices (no [TForm1]
// or [Options] section)" with the bare file name.
class EChoicesFileError : public Exception {
public:
    explicit EChoicesFileError(const std::string& path);
};

struct ChoicesFileSections {
    ProfileSection window; // [TForm1], the window's stored choices
    ProfileSection options; // [Options]
};

// The two sections of the file. Throws EFOpenError when it cannot be read or
// is no regular file (it is opened without blocking, so that a pipe cannot
// hang the caller) and EChoicesFileError when it holds neither section.
ChoicesFileSections LoadChoicesFileSections(const std::string& path, std::string_view windowSection = kWindowSection);

// The choices the file keeps set over values as "Load choices…" sets them
// through the controls: a [TForm1] key the file lacks keeps its value, and
// the [Options] choices are the file's, the default for each it leaves out.
// Throws as LoadChoicesFileSections; nothing is set then.
void ReadChoicesFile(const std::string& path, StampChoiceValues& values);

} // namespace vellumark
