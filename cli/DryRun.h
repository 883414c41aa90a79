#pragma once
// --dry-run: what a run would write, file by file, as it stands now: each
// photo's output and what --if-exists makes of one that exists. Nothing is
// read beyond the folders' listings, and the information of the photos for
// a name pattern that takes it; nothing is written.

#include "cli/CommandOptions.h"
#include "cli/PhotoBatches.h"
#include "cli/RunReport.h"

#include <string>
#include <vector>

namespace vellumark::cli {

void PlanRun(const std::vector<PhotoBatch>& batches, const Filing& filing, const std::string& outputFolderGiven,
    bool stampOnce, RunReport& report);

} // namespace vellumark::cli
