// The photos a command line names, grouped as the engine stamps them: a
// folder's photos by the window's listing rules, named photos in the order
// given, each photo once, and the paths that name none told apart.

#include "cli/PhotoBatches.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace vellumark::cli {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

struct UnseenPointer final : PointerHost {
    PointerShape Pointer() override { return PointerShape::Normal; }
    void SetPointer(PointerShape) override {}
};

std::string Describe(const PhotoInputs& inputs, const std::string& root)
{
    std::string text;
    for (const PhotoBatch& batch : inputs.batches) {
        text += (batch.allFiles ? "all of " : "named in ") + batch.folder.substr(root.size()) + ":";
        for (size_t i = 0; i < batch.names.size(); ++i)
            text += " " + batch.names[i] + "=" + batch.inputs[i];
        text += "\n";
    }
    for (const InputProblem& problem : inputs.problems)
        text += problem.input + ": " + problem.message + "\n";
    for (const std::string& folder : inputs.emptyFolders)
        text += folder + ": empty\n";
    return text;
}

TEST(ResolvePhotoInputs, FoldersAsAllFilesNamedPhotosAsGivenEachOnce)
{
    TempDir dir;
    test::CurrentDirGuard guard;
    const std::string root = fs::canonical(dir.Path()).string();
    fs::create_directories(root + "/photos/sub");
    fs::create_directories(root + "/empty");
    for (const char* name : {"photos/b.jpg", "photos/A.JPG", "photos/.hidden.jpg", "photos/notes.txt", "photos/c.jpeg",
             "photos/sub/d.jpg", "other.jpg"})
        WriteBytes(root + "/" + name, {1});
    ASSERT_EQ(mkfifo((root + "/pipe.jpg").c_str(), 0600), 0);
    fs::current_path(root);

    UnseenPointer pointer;
    const PhotoInputs inputs = ResolvePhotoInputs(
        {"photos/sub/d.jpg", "photos/c.jpeg", "photos/notes.txt", "photos", "photos/b.jpg", "other.jpg",
            root + "/photos/.hidden.jpg", "missing.jpg", "photos/b.jpg/x", "pipe.jpg", "empty/"},
        pointer, false);
    EXPECT_EQ(Describe(inputs, root),
        "named in /photos/sub: d.jpg=photos/sub/d.jpg\n"
        "named in /photos: c.jpeg=photos/c.jpeg notes.txt=photos/notes.txt\n"
        "all of /photos: A.JPG=photos/A.JPG b.jpg=photos/b.jpg\n"
        "named in " +
            std::string() +
            ": other.jpg=other.jpg\n"
            "named in /photos: .hidden.jpg=" +
            root +
            "/photos/.hidden.jpg\n"
            "missing.jpg: File not found\n"
            "photos/b.jpg/x: Invalid filename\n"
            "pipe.jpg: Cannot open file pipe.jpg\n"
            "empty/: empty\n");

    // With subfolders, a folder's tree, each photo still once.
    fs::current_path(root);
    EXPECT_EQ(Describe(ResolvePhotoInputs({"photos/sub/d.jpg", "photos"}, pointer, true), root),
        "named in /photos/sub: d.jpg=photos/sub/d.jpg\n"
        "all of /photos: A.JPG=photos/A.JPG b.jpg=photos/b.jpg\n");
    fs::current_path(root);
    EXPECT_EQ(Describe(ResolvePhotoInputs({"photos"}, pointer, true), root),
        "all of /photos: A.JPG=photos/A.JPG b.jpg=photos/b.jpg sub/d.jpg=photos/sub/d.jpg\n");
    // An output folder inside the tree is not entered: a second run would
    // stamp the first one's outputs.
    fs::current_path(root);
    EXPECT_EQ(Describe(ResolvePhotoInputs({"photos"}, pointer, true, kPhotoMask, "photos/sub"), root),
        "all of /photos: A.JPG=photos/A.JPG b.jpg=photos/b.jpg\n");
}

} // namespace
} // namespace vellumark::cli
