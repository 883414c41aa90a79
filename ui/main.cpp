// The program: the application object with its title, the main window, the
// event loop. Closing the main window writes the settings, releases the codec
// object and ends the loop.

#include "engine/run/StartPhotoDecode.h"
#include "ui/ApplicationTitle.h"
#include "ui/CommandLine.h"
#include "ui/ErrorBox.h"
#include "ui/HandlerGuard.h"
#include "ui/Unit1.h"
#include "ui/controls/Pictures.h"

#include <QApplication>
#include <QByteArrayList>
#include <QFile>

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>

namespace {

// A failure that escapes a handler's own guard (from painting, say) is shown
// the same way instead of ending the program.
class VellumarkApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool handled = false;
        vellumark::RunGuarded(activeWindow(), [&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // `vellumark PHOTO`: a large photo is read and decoded while the toolkit
    // and the window start; the preview takes the picture if the file is
    // still the one listed. A display of 256 colours or fewer decodes it
    // anew. A small photo decodes in a few milliseconds once the window
    // shows, and decoding it ahead would only compete with the start.
    constexpr off_t kDecodeAheadFromBytes = 1 << 20;
    std::unique_ptr<vellumark::StartPhotoDecode> startPhoto;
    struct stat photo {};
    if (argc == 2 && argv[1][0] != '-' && stat(argv[1], &photo) == 0 && S_ISREG(photo.st_mode) &&
        photo.st_size >= kDecodeAheadFromBytes)
        startPhoto = std::make_unique<vellumark::StartPhotoDecode>(
            argv[1], vellumark::TJPEGImage::DefaultPixelFormatForDepth(24));
    const bool withoutDisplay = vellumark::StartWithoutDisplay(argc, argv);
    VellumarkApplication application(argc, argv);
    vellumark::SetApplicationTitle(
        vellumark::ApplicationTitleFromProgramPath(QFile::decodeName(argc > 0 ? argv[0] : "Vellumark")));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLUMARK_VERSION));
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELLUMARK_DESKTOP_ID));
    QApplication::setWindowIcon(vellumark::QuillIcon());
    // The arguments and the folder they are relative to as bytes: a name
    // need not be UTF-8.
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    std::error_code noFolder;
    const vellumark::StartPath start = vellumark::ReadCommandLine(
        arguments, QByteArray::fromStdString(std::filesystem::current_path(noFolder).native()));
    if (withoutDisplay)
        vellumark::RequireDisplayForTheWindow(QCoreApplication::arguments());

    // The settings storage attaches itself while the window is created; the
    // first show restores the stored choices, then opens the start path.
    TForm1 form;
    form.Engine().OfferStartPhoto(std::move(startPhoto));
    form.OpenAtFirstShow(start);
    form.show();
    application.exec();
    return 0;
}
