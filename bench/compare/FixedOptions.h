#pragma once
// The user's choices for the comparison driver: the window's defaults from
// the table of choices, set once from the command line and never changed
// during a run.

#include "settings/ChoicesOptions.h"

namespace vellumark::bench {

struct FixedOptions final : ChoicesOptions {
    // The comparison always writes new files; an existing one is replaced
    // without a question, which no one could answer here.
    bool OverwriteExisting() override { return true; }
};

} // namespace vellumark::bench
