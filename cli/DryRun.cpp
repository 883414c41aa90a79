#include "cli/DryRun.h"

#include "base/Errors.h"
#include "base/SafeFileWriter.h"
#include "cli/OutputPolicy.h"
#include "engine/listing/PathText.h"
#include "engine/run/JpegOutputName.h"
#include "engine/run/OutputNames.h"
#include "engine/run/OutputPlan.h"

namespace vellumark::cli {

namespace {

FileOutcome Plan(
    const PhotoBatch& batch, size_t index, int number, const Filing& filing, const std::string& outputFolderGiven)
{
    const bool rename = filing.Renames();
    std::string path;
    try {
        const std::string& name = batch.names[index];
        const bool readsPhoto = rename && PatternReadsPhoto(filing.namePattern);
        path = OutputPathOf(name, rename, {filing.outputFolder, filing.namePattern},
            OutputFieldValues(JoinPath(batch.folder, name), number, readsPhoto));
    } catch (const EOutputName& failure) {
        return UnwrittenOutcome(batch.inputs[index], FileStatus::Failed, failure.Message());
    }
    if (HasOtherPhotoExtension(batch.names[index]))
        path = WithJpegExtension(path);
    if (!path.starts_with('/'))
        path = JoinPath(batch.folder, path);
    FileOutcome outcome = PlannedOutcome(batch.inputs[index], ShownOutput(batch, index, path, outputFolderGiven));
    const TargetKind kind = TargetKindOf(path);
    if (kind == TargetKind::Missing)
        return outcome;
    if (kind == TargetKind::Folder) {
        outcome.status = FileStatus::Failed;
        outcome.message = EFCreateError(outcome.output).Message();
    } else if (filing.replace || filing.ifExists == IfExists::Overwrite) {
        // Replaced as asked; a photo damaged at its reading would be kept,
        // which only the run finds out.
    } else if (filing.ifExists == IfExists::Rename) {
        const std::string free = FreeOutputPath(path);
        if (free.empty()) {
            outcome.status = FileStatus::Failed;
            outcome.message = NoFreeNameMessage(outcome.output);
        } else {
            outcome.output = ShownOutput(batch, index, free, outputFolderGiven);
        }
    } else {
        outcome.status = filing.ifExists == IfExists::Skip ? FileStatus::Skipped : FileStatus::Failed;
        outcome.skippedAsAsked = filing.ifExists == IfExists::Skip;
        outcome.message = ExistsMessage(filing.ifExists, outcome.output);
    }
    if (outcome.status != FileStatus::Planned)
        outcome.output.clear();
    return outcome;
}

} // namespace

void PlanRun(const std::vector<PhotoBatch>& batches, const Filing& filing, const std::string& outputFolderGiven,
    bool stampOnce, RunReport& report)
{
    for (const PhotoBatch& batch : batches) {
        int number = 0;
        for (size_t i = 0; i < batch.names.size(); ++i) {
            if (batch.allFiles && stampOnce && IsOwnOutputName(batch.names[i]))
                continue;
            report.Outcome(Plan(batch, i, ++number, filing, outputFolderGiven));
        }
    }
}

} // namespace vellumark::cli
