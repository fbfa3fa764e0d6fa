// zefhost's commands over one session.
#include <filesystem>

#include "app/export_dialog_user.h"
#include "app/export_progress.h"
#include "app/exporter_run.h"
#include "scenes/demo_scene.h"
#include "scenes/scene_file.h"
#include "scenes/scene_loader.h"
#include "scenes/zef_reader.h"
#include "app/progress_line.h"
#include "app/zefhost_session.h"
#include "host/hold.h"
#include "hostkit/hold/hold_history.h"
#include "hostkit/ui/hostui.h"
#include "resources/resource.h"

// A session starts with the demo scene and a HostSession over it; no plug-in is loaded until
// loadPlugin, and exportScene and runUtility return the bad-command-line code until then.
ZefhostSession::ZefhostSession(std::ostream& out, std::ostream& err)
    : out_(out), err_(err), scene_(makeDemoScene()), host_(std::make_unique<HostSession>(*scene_)) {
}

ZefhostSession::~ZefhostSession() {
    // Undo records live in the plug-in's code and point into the scene: drop them
    // before either goes.
    host_.reset();
    theHoldHistory.clear();
    scene_.reset();
    plugin_.reset();
}

bool ZefhostSession::loadPlugin(const std::string& path) {
    // A plug-in loads once per session: later calls succeed at once and keep the first library,
    // whatever path they name.
    if (plugin_) return true;
    std::string error;
    plugin_ = PluginLibrary::load(path, error);
    if (!plugin_) err_ << "zefhost: " << error << "\n";
    return plugin_ != nullptr;
}

bool ZefhostSession::loadScene(const std::string& path) {
    std::unique_ptr<Scene> loaded;
    std::vector<EmbeddedImage> images;
    // An empty path gives the demo scene, with no embedded images.
    if (path.empty()) {
        loaded = makeDemoScene();
    } else {
        ProgressLine progress("Opening " + path, ProgressLine::wanted(quiet_));
        OpenedScene result = openScene(path, &progress);
        if (!result.ok()) {
            err_ << "zefhost: " << result.error.message() << "\n";
            return false;
        }
        // Points and lines that were left out are only reported; the load still succeeds.
        if (result.leftOutPoints || result.leftOutLines)
            err_ << "zefhost: left out " << result.leftOutPoints << " points and "
                 << result.leftOutLines << " lines of " << path
                 << " (the host holds triangle meshes only)\n";
        loaded = std::move(result.scene);
        images = std::move(result.images);
    }
    // The session changes only from here on, so a failed open above leaves scene, host, images and
    // history as they were.
    images_ = std::move(images);
    // Host first, then history, then scene, the same order the destructor keeps.
    host_.reset();
    theHoldHistory.clear(); // its records point into the old scene
    scene_ = std::move(loaded);
    host_ = std::make_unique<HostSession>(*scene_);
    return true;
}

int ZefhostSession::saveScene(const std::string& path) {
    FileError error;
    if (!canSaveSceneAs(path, error)) { // a name no format is known for: a bad command line
        err_ << "zefhost: " << error.message() << "\n";
        return kExitUsage;
    }
    bool saved;
    {
        // Scoped so the progress line ends before the result is printed.
        ProgressLine progress("Saving " + path, ProgressLine::wanted(quiet_));
        // Short-circuit order: the images must fit before the scene file is written, and are
        // written only after it.
        saved = embeddedImagesFit(images_, path, error) && saveSceneAs(*scene_, path, error) &&
                writeEmbeddedImages(images_, path, error);
    }
    if (!saved) {
        err_ << "zefhost: " << error.message() << "\n";
        return kExitFailed;
    }
    out_ << "Saved the scene to " << path << "\n";
    return kExitOk;
}

bool ZefhostSession::selectNodes(const std::vector<std::string>& names, bool replace) {
    // Names are found one at a time; an unknown name stops the loop with the earlier names already
    // selected.
    if (replace) scene_->clearSelection();
    for (const std::string& name : names) {
        SceneNode* node = scene_->findNode(name);
        if (!node) {
            err_ << "zefhost: no node named '" << name << "' in the scene\n";
            return false;
        }
        scene_->select(node);
    }
    return true;
}

// Why a file cannot be made at path, as far as the file system tells without trying: it
// names a folder, its folder is missing or is no folder; else a general word.
static std::string whyNotCreated(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(path, error)) return "is a folder";
    fs::path folder = fs::path(path).parent_path();
    // A bare file name has an empty parent, so its folder is the current one: out.zef checks the
    // folder named by a dot.
    if (folder.empty()) folder = ".";
    const fs::file_status status = fs::status(folder, error);
    if (status.type() == fs::file_type::not_found)
        return "the folder '" + folder.string() + "' does not exist";
    if (status.type() != fs::file_type::directory)
        return "'" + folder.string() + "' is not a folder";
    return "the system refused to create it (permissions, or a full or read-only disk)";
}

static void printSummary(std::ostream& out, const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) { // a device or FIFO: nothing to read back
        out << "Exported to " << path << "\n";
        return;
    }
    ZefSummary summary;
    FileError problem;
    // The summary comes from reading the written file, not from the scene in memory.
    if (!readZefFile(path, summary, problem)) {
        out << "Wrote " << path << ", but it does not read back: " << problem.message() << "\n";
        return;
    }
    out << "Exported " << summary.objects.size() << " objects, " << summary.vertices
        << " vertices, " << summary.faces << " faces, " << summary.materials << " materials to "
        << path << "\n";
}

int ZefhostSession::exportScene(const std::string& path, const Scenario& steps, bool cancel) {
    // Export needs the plug-in; without it the command counts as a bad command line.
    if (!plugin_) return kExitUsage;
    FileError imageError;
    if (!embeddedImagesFit(images_, path, imageError)) { // before the file that names them
        err_ << "zefhost: " << imageError.message() << "\n";
        return kExitFailed;
    }
    // The instance comes from the plug-in and is deleted here once runExporter returns.
    auto* exporter =
        static_cast<HostSceneExporter*>(plugin_->createInstance(SCENE_EXPORT_CLASS_ID));
    if (!exporter) {
        err_ << "zefhost: the plug-in offers no scene exporter\n";
        return kExitUsage;
    }
    ExportDialogUser user(steps, cancel, &out_);
    int result;
    {
        // The progress line and the per-object callback live only for the export call.
        ProgressLine progress("Exporting " + path, ProgressLine::wanted(quiet_));
        ExportProgress objects([&](int current, int total) { progress.part(current, total); });
        result = runExporter(*exporter, path, *host_, user);
    }
    delete exporter;

    bool noData = false, writeError = false;
    for (const ExportDialogUser::Message& message : user.messages()) {
        err_ << message.caption << ": " << message.text << "\n";
        // The plug-in's message boxes are matched by their exact text.
        noData = noData || message.text == "No data to export";
        writeError = writeError || message.text == "Write error on file";
        if (message.text == "Can't create output file") // the box names no file
            err_ << "zefhost: " << path << ": " << whyNotCreated(path) << "\n";
    }
    if (!user.error().empty()) { // a step could not be played: the dialog was closed
        err_ << "zefhost: " << user.error() << "\n";
        return kExitUsage;
    }
    // Checks in order: a step that could not be played, then a failed run or write, then cancel,
    // then no data, so one export gives one code.
    if (result < 0 || writeError) return kExitFailed;
    // An export whose dialog never appeared counts as cancelled.
    if (user.cancelled() || !user.sawDialog()) {
        out_ << "Export cancelled\n";
        return kExitCancelled;
    }
    if (noData) return kExitNoData;
    // Images are written only after the exporter has written the file and reported no error.
    if (!writeEmbeddedImages(images_, path, imageError)) {
        err_ << "zefhost: " << imageError.message() << "\n";
        return kExitFailed;
    }
    printSummary(out_, path);
    return kExitOk;
}

int ZefhostSession::runUtility(const Scenario& steps, bool apply) {
    if (!plugin_) return kExitUsage;
    auto* utility = static_cast<HostUtilityPlugin*>(plugin_->createInstance(UTILITY_CLASS_ID));
    if (!utility) {
        err_ << "zefhost: the plug-in offers no utility\n";
        return kExitUsage;
    }
    // The page is found through the host once the utility is open, and a seam over it plays the
    // steps as a user would.
    host_->openUtility(utility);
    HWND page = host_->panelPage();
    std::unique_ptr<UserSeam> seam = page ? hostkit::ui::seamFor(page) : nullptr;
    if (!seam) {
        err_ << "zefhost: the utility opened no page\n";
        host_->closeUtility();
        return kExitFailed;
    }
    SeamResult played = runScenario(steps, *seam, &out_);
    // Apply (IDOK) is pressed only when every step played; a missing button is reported like a
    // failed step.
    if (played.ok() && apply) {
        std::optional<ControlInfo> applyButton = seam->findById(IDOK);
        played = applyButton ? seam->click(applyButton->index) : SeamResult{"no Apply button"};
    }
    // Close (IDCANCEL) is pressed even after a failed step, and the utility is closed directly
    // when the click left it open.
    std::optional<ControlInfo> closeButton = seam->findById(IDCANCEL);
    if (closeButton) seam->click(closeButton->index);
    if (host_->utilityOpen()) host_->closeUtility();
    if (!played.ok()) {
        err_ << "zefhost: " << played.error << "\n";
        return kExitUsage;
    }
    if (apply) out_ << "Applied the utility as one undoable step\n";
    return kExitOk;
}

// Undoes or redoes the newest step the hold has, and says which.
static int moveThroughHistory(bool undo, std::ostream& out, std::ostream& err) {
    // theHoldHistory is one global history, the same one loadScene clears; an empty history in
    // either direction is a bad command line.
    if (!(undo ? theHoldHistory.undo() : theHoldHistory.redo())) {
        err << "zefhost: nothing to " << (undo ? "undo" : "redo") << "\n";
        return kExitUsage;
    }
    out << (undo ? "Undone" : "Redone") << "\n";
    return kExitOk;
}

int ZefhostSession::undo() {
    return moveThroughHistory(true, out_, err_);
}

int ZefhostSession::redo() {
    return moveThroughHistory(false, out_, err_);
}
