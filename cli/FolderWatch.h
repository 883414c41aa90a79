#pragma once
// --watch FOLDER: stamps each photo that arrives in the folder, one closed
// after writing or moved in (inotify's IN_CLOSE_WRITE and IN_MOVED_TO), with
// the command's choices and filing, until a stop is asked for. A photo is a
// name the window would list ("*.jpg", not hidden, a regular file). The
// arrivals of a moment are stamped together, as one run on every core, so
// that a burst keeps the workers busy; the command's own outputs, which
// arrive too, are known by their identity and never stamped.

#include "engine/listing/FolderListing.h"

#include <string>

namespace vellumark::cli {

class BatchStamper;
class RunReport;
class StopSignals;

// Returns the exit status: 0 after a stop asked for, 1 when the folder
// cannot be watched or goes away.
// mask: the photos the folder's listing takes (kPhotoMask, or kAllPhotosMask).
int WatchFolder(const std::string& folderGiven, BatchStamper& stamper, RunReport& report, const StopSignals& signals,
    const char* mask = kPhotoMask);

} // namespace vellumark::cli
