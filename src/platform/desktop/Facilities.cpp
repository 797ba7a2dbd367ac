/*
 * Keeps one instance of each facility in a process-wide registry. Each getter installs the desktop
 * implementation on first use when its slot is empty, and each setter replaces what is there.
 * resetToDefaults() empties every slot and the notifier. A reference returned by a getter points
 * at the current object, which a later set or reset destroys.
 */
#include "platform/desktop/Facilities.h"

#include "platform/Notifier.h"
#include "platform/desktop/DesktopFacilities.h"

namespace {

struct Registry {
    std::unique_ptr<UrlLauncher> launcher;
    std::unique_ptr<ShareService> share;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<FileDialogs> fileDialogs;
    std::unique_ptr<FileOpener> fileOpener;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Fills an empty slot lazily, so passing nullptr to a setter also means "desktop again on next
// use".
template <typename Interface, typename Desktop> Interface& orDesktop(std::unique_ptr<Interface>& slot) {
    if (!slot)
        slot = std::make_unique<Desktop>();
    return *slot;
}

} // namespace

UrlLauncher& Platform::launcher() {
    return orDesktop<UrlLauncher, DesktopUrlLauncher>(registry().launcher);
}

ShareService& Platform::share() {
    return orDesktop<ShareService, DesktopShareService>(registry().share);
}

Clipboard& Platform::clipboard() {
    return orDesktop<Clipboard, DesktopClipboard>(registry().clipboard);
}

FileDialogs& Platform::fileDialogs() {
    return orDesktop<FileDialogs, DesktopFileDialogs>(registry().fileDialogs);
}

FileOpener& Platform::fileOpener() {
    return orDesktop<FileOpener, DesktopFileOpener>(registry().fileOpener);
}

void Platform::setLauncher(std::unique_ptr<UrlLauncher> launcher) {
    registry().launcher = std::move(launcher);
}

void Platform::setShare(std::unique_ptr<ShareService> share) {
    registry().share = std::move(share);
}

void Platform::setClipboard(std::unique_ptr<Clipboard> clipboard) {
    registry().clipboard = std::move(clipboard);
}

void Platform::setFileDialogs(std::unique_ptr<FileDialogs> dialogs) {
    registry().fileDialogs = std::move(dialogs);
}

void Platform::setFileOpener(std::unique_ptr<FileOpener> opener) {
    registry().fileOpener = std::move(opener);
}

void Platform::resetToDefaults() {
    Registry& r = registry();
    r.launcher.reset();
    r.share.reset();
    r.clipboard.reset();
    r.fileDialogs.reset();
    r.fileOpener.reset();
    // The notifier is kept elsewhere but is reset together with the rest.
    Platform::resetNotifier();
}
