#pragma once
// ICU, loaded at its first use rather than at every start: a run that folds
// only ASCII names and lists a single photo never needs it, and loading its
// libraries was a fixed part of every start of the command. The functions are
// ICU's own, of the version the program was built against.

#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace vellumark::icu {

struct Functions {
    decltype(&::u_strFoldCase) strFoldCase = nullptr;
    decltype(&::u_errorName) errorName = nullptr;
    decltype(&::ucol_open) collatorOpen = nullptr;
    decltype(&::ucol_close) collatorClose = nullptr;
    decltype(&::ucol_setStrength) setStrength = nullptr;
    decltype(&::ucol_setAttribute) setAttribute = nullptr;
    decltype(&::ucol_getSortKey) sortKey = nullptr;
};

// Loads ICU at the first call; the libraries stay for the rest of the
// process. Throws Exception when they cannot be loaded.
const Functions& Library();

} // namespace vellumark::icu
