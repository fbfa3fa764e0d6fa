// Opening and saving scenes by extension.
#include "scenes/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "export/safe_save.h"
#include "scenes/zef_scene.h"
#ifdef ZEF_WITH_ASSIMP
#include "scenes/assimp_scene.h"
#endif

// std::filesystem takes the part after the last dot: "a.tar.GZ" yields ".gz", and a name that only
// starts with a dot, like ".zef", has no extension. Each char goes through unsigned char so that
// tolower gets a value it accepts.
std::string lowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

#ifndef ZEF_WITH_ASSIMP
namespace {
const char* kNeedsLinuxBuild = "this build opens and saves only .json and .zef scenes; other "
                               "formats need the Linux build (Assimp)";
} // namespace
#endif

OpenedScene openScene(const std::string& path, LoadProgress* progress) {
    std::string extension = lowerExtension(path);
    OpenedScene opened;
    // said plainly here, as each reader would word it its own way (or read a folder as an
    // empty file)
    std::error_code error;
    // The error_code overload does not throw. A path that cannot be checked for another reason
    // gets neither message below and goes on to the readers.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        opened.error = {path, "", "no such file"};
        return opened;
    }
    if (status.type() == std::filesystem::file_type::directory) {
        opened.error = {path, "", "is a folder, not a scene file"};
        return opened;
    }
    // progress is used only by the Assimp import; the .json and .zef readers report none.
    if (extension == ".json") {
        SceneLoadResult loaded = loadSceneFile(path);
        opened.scene = std::move(loaded.scene);
        opened.error = loaded.error;
        return opened;
    }
    if (extension == ".zef") return loadZefScene(path);
#ifdef ZEF_WITH_ASSIMP
    // Every other extension, an empty one included, goes to Assimp.
    return importWithAssimp(path, progress);
#else
    (void)progress;
    opened.error = {path, "", kNeedsLinuxBuild};
    return opened;
#endif
}

bool saveSceneAs(const Scene& scene, const std::string& path, FileError& error) {
    // Only .json is written here. Any other extension, .zef included, is handed to the exporter,
    // so canSaveSceneAs is where .zef and unknown extensions are refused.
    if (lowerExtension(path) == ".json") return saveSceneFile(scene, path, error);
#ifdef ZEF_WITH_ASSIMP
    return exportWithAssimp(scene, path, error);
#else
    error = {path, "", kNeedsLinuxBuild};
    return false;
#endif
}

bool canSaveSceneAs(const std::string& path, FileError& error) {
    std::string extension = lowerExtension(path);
    if (extension == ".json") return true;
    if (extension == ".zef") {
        error = {path, "", "a scene is saved as .json or a model format; a .zef comes from export"};
        return false;
    }
#ifdef ZEF_WITH_ASSIMP
    if (assimpCanSave(extension)) return true;
    error = {path, "", "no format for the extension '" + extension + "'"};
#else
    error = {path, "", kNeedsLinuxBuild};
#endif
    return false;
}

namespace {
// Whether the file at path holds exactly bytes.
bool holdsBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::error_code error;
    // The size is compared first, so a file of a different length is never read. A missing or
    // unreadable file counts as not holding the bytes.
    if (std::filesystem::file_size(path, error) != bytes.size() || error) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> held(bytes.size());
    // read fails, giving false, if the file gets shorter between the size check and the read.
    return in.read(reinterpret_cast<char*>(held.data()), std::streamsize(held.size())) &&
           held == bytes;
}
} // namespace

bool embeddedImagesFit(const std::vector<EmbeddedImage>& images, const std::string& path,
                       FileError& error) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (const EmbeddedImage& image : images) {
        std::filesystem::path target = folder / image.fileName;
        std::error_code missing;
        // exists reports false on an error, so a path that cannot be checked counts as free. The
        // loop stops at the first file in the way.
        if (!std::filesystem::exists(target, missing) || holdsBytes(target, image.bytes)) continue;
        error = {target.string(), "",
                 "a different file of this name is there, and the model's embedded image "
                 "would be written over it; move it, or write to another folder"};
        return false;
    }
    return true;
}

bool writeEmbeddedImages(const std::vector<EmbeddedImage>& images, const std::string& path,
                         FileError& error) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (const EmbeddedImage& image : images) {
        std::filesystem::path target = folder / image.fileName;
        if (holdsBytes(target, image.bytes)) continue; // written by an earlier export
        SafeSave out; // an old image stays whole if the write fails
        // Each step runs only if the one before worked, so commit is reached only after every byte
        // is written.
        bool written = out.open(target.string(), SaveMode::Binary) &&
                       std::fwrite(image.bytes.data(), 1, image.bytes.size(), out.stream()) ==
                           image.bytes.size() &&
                       out.commit();
        // Images written before a failing one stay in the folder.
        if (!written) {
            error = {target.string(), "", "cannot write the embedded image"};
            return false;
        }
    }
    return true;
}
