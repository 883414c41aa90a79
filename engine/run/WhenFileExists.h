#pragma once
// What a run does with an output whose name an existing file holds.

namespace vellumark {

enum class WhenFileExists {
    // The overwrite question, unless "Overwrite" is ticked.
    Ask,
    // Replaced without a question; a damaged original still asks.
    ReplaceAll,
    // Left as it is, the output not written.
    KeepAll,
    // Written under the first free numbered name: name_New (2).jpg, (3)…
    AddNumber,
};

} // namespace vellumark
