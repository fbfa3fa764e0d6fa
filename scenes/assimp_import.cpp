// Importing through Assimp: the node tree with composed transforms, one triangle
// mesh object per node, standard materials, bitmap maps (embedded images kept for
// writing out), cameras and lights.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <filesystem>
#include <map>

#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "hostkit/scene/camera_light.h"
#include "hostkit/scene/mesh_object.h"
#include "scenes/assimp_material.h"
#include "scenes/assimp_mesh.h"
#include "scenes/assimp_scene.h"
#include "scenes/c_numeric_locale.h"

namespace {

// Assimp's reading is the first half of an import, building the host's scene the
// second.
constexpr float kReadShare = 0.5f;

// Assimp's progress, passed on as the reading's share.
class ProgressRelay : public Assimp::ProgressHandler {
  public:
    // progress may be null, and then Update passes nothing on.
    explicit ProgressRelay(LoadProgress* progress) : progress_(progress) {}
    // Negative percentages are skipped and values above 1 are clamped, so the reading reports 0 to
    // 0.5; for example 0.8 becomes 0.4. Returning true lets Assimp go on reading, since false
    // would abort the import.
    bool Update(float percentage) override {
        if (progress_ && percentage >= 0)
            progress_->fraction(kReadShare * std::min(percentage, 1.0f));
        return true;
    }

  private:
    LoadProgress* progress_;
};

// Assimp's matrices map column vectors; the host's rows map row vectors.
Matrix3 toMatrix3(const aiMatrix4x4& m) {
    // Row i of the host matrix takes Assimp's column i. The first three rows are the axes and the
    // fourth is the translation (a4, b4, c4); Assimp's bottom row is dropped.
    return Matrix3({m.a1, m.b1, m.c1}, {m.a2, m.b2, m.c2}, {m.a3, m.b3, m.c3}, {m.a4, m.b4, m.c4});
}

// For FBX the file's UpAxis metadata decides, with 1 meaning Y. When the file is not FBX or has no
// such entry, the extension alone decides.
bool fileIsYUp(const aiScene& s, const std::string& extension) {
    int upAxis = 1;
    if (extension == ".fbx" && s.mMetaData && s.mMetaData->Get("UpAxis", upAxis))
        return upAxis == 1;
    return isYUpExtension(extension);
}

// A ZEF file has no way to write an infinite or undefined coordinate: such a file
// is refused with a clear message (thrown to importWithAssimp).
void requireFinite(const aiMesh& m) {
    auto finite = [](const aiVector3D& a) {
        return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
    };
    for (unsigned v = 0; v < m.mNumVertices; ++v) {
        const aiVector3D& p = m.mVertices[v];
        // Only the first texture channel is checked. A mesh without one is checked as if each
        // coordinate were zero, which always passes.
        const aiVector3D uv = m.HasTextureCoords(0) ? m.mTextureCoords[0][v] : aiVector3D();
        if (!finite(p) || !finite(uv)) // each on its own: a sum of large ones overflows
            throw std::runtime_error("mesh '" + std::string(m.mName.C_Str()) + "' has vertex " +
                                     std::to_string(v) +
                                     (finite(p) ? " with a non-finite texture coordinate"
                                                : " at a non-finite position"));
    }
}

// All sixteen entries are checked, the bottom row too, although toMatrix3 does not use Assimp's
// fourth row.
void requireFinite(const aiNode& node, const aiMatrix4x4& m) {
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            if (!std::isfinite(m[i][j]))
                throw std::runtime_error("node '" + std::string(node.mName.C_Str()) +
                                         "' has a non-finite transform");
}

// Builds the kit scene while walking Assimp's node tree.
class SceneBuilder {
  public:
    SceneBuilder(const aiScene& source, OpenedScene& result, const std::string& path,
                 LoadProgress* progress)
        : source_(source), result_(result), scene_(*result.scene),
          materials_(source.mNumMaterials, nullptr), progress_(progress) {
        // stem_ is the file name with neither folder nor extension, handed to standardFromAssimp
        // for each material. totalFaces_ counts every mesh once and all its faces, points and
        // lines included, as the denominator of reportBuilt.
        stem_ = std::filesystem::path(path).stem().string();
        for (unsigned i = 0; i < source.mNumMeshes; ++i)
            totalFaces_ += source.mMeshes[i]->mNumFaces;
    }

    void build(const Matrix3& axes) {
        // This must run first, because objectFor reads the camera and light maps it fills.
        indexCamerasAndLights();
        const aiNode* root = source_.mRootNode;
        Matrix3 world = toMatrix3(root->mTransformation) * axes;
        // Row vectors compose child first (world = local * parentWorld), so axes applies after
        // every file transform. The root becomes a host node only when it carries meshes or names
        // a camera or light. Otherwise it is skipped and its transform is folded into the world
        // its children start from.
        if (root->mNumMeshes > 0 || objectFor(root)) {
            addNode(root, nullptr, axes);
            return;
        }
        for (unsigned i = 0; i < root->mNumChildren; ++i)
            addNode(root->mChildren[i], nullptr, world);
    }

  private:
    // Cameras and lights are found by the name of the node they sit on. With duplicate names,
    // emplace keeps the first.
    void indexCamerasAndLights() {
        for (unsigned i = 0; i < source_.mNumCameras; ++i)
            cameras_.emplace(source_.mCameras[i]->mName.C_Str(), source_.mCameras[i]);
        for (unsigned i = 0; i < source_.mNumLights; ++i)
            lights_.emplace(source_.mLights[i]->mName.C_Str(), source_.mLights[i]);
    }

    // The camera or light named like node, as a kit object; null when none is.
    std::unique_ptr<HostObject> objectFor(const aiNode* node) const {
        std::string name = node->mName.C_Str();
        if (auto camera = cameras_.find(name); camera != cameras_.end()) {
            auto object = std::make_unique<CameraObject>();
            object->fieldOfView = 2 * camera->second->mHorizontalFOV; // Assimp keeps half
            // The length of mLookAt becomes the target distance; a zero vector keeps the object's
            // default.
            float distance = camera->second->mLookAt.Length();
            if (distance > 0) object->targetDistance = distance;
            return object;
        }
        if (auto light = lights_.find(name); light != lights_.end()) {
            auto object = std::make_unique<LightObject>();
            const aiLight& l = *light->second;
            // Point, ambient, area and any other type become Omni.
            object->kind = l.mType == aiLightSource_SPOT          ? LightObject::Kind::Spot
                           : l.mType == aiLightSource_DIRECTIONAL ? LightObject::Kind::Directional
                                                                  : LightObject::Kind::Omni;
            // The brightest diffuse channel becomes the intensity, and the colour is scaled so
            // that channel is 1: diffuse (2, 1, 0) gives intensity 2 and colour (1, 0.5, 0). A
            // black light gets intensity 0 and keeps the default colour.
            float peak = std::max({l.mColorDiffuse.r, l.mColorDiffuse.g, l.mColorDiffuse.b});
            object->intensity = peak;
            if (peak > 0)
                object->color = {l.mColorDiffuse.r / peak, l.mColorDiffuse.g / peak,
                                 l.mColorDiffuse.b / peak};
            return object;
        }
        return nullptr;
    }

    void addNode(const aiNode* node, SceneNode* parent, const Matrix3& parentWorld) {
        // The transform is checked before use, so a non-finite one throws before this node or any
        // child is created.
        requireFinite(*node, node->mTransformation);
        Matrix3 world = toMatrix3(node->mTransformation) * parentWorld;
        // Every Assimp node becomes a host node, even one with nothing attached, so the hierarchy
        // is kept. An unnamed node is called Object.
        std::string name = node->mName.length ? node->mName.C_Str() : "Object";
        SceneNode* host = scene_.createNode(name, parent);
        host->setTransform(world);
        std::vector<const aiMesh*> triangles;
        std::vector<unsigned> materialIndices;
        // Points and lines are counted for every mesh. Only meshes with triangles are kept, and
        // all of them are merged into one mesh object, with materialIndices parallel to triangles.
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            const aiMesh* m = source_.mMeshes[node->mMeshes[i]];
            countLeftOut(*m);
            if (!(m->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
            requireFinite(*m);
            triangles.push_back(m);
            materialIndices.push_back(m->mMaterialIndex);
        }
        std::unique_ptr<HostObject> other = objectFor(node);
        if (!triangles.empty()) {
            host->setObject(std::make_unique<MeshObject>(meshFromAssimp(triangles)));
            reportBuilt(triangles);
            host->setMaterial(nodeMaterial(materialIndices, name));
            // A node holds one object, so a camera or light sharing its name with a node that has
            // meshes goes on a child node of the same name.
            if (other) scene_.createNode(name, host)->setObject(std::move(other));
        } else if (other) {
            host->setObject(std::move(other));
        }
        // Children start from this node's world, so the recursion goes as deep as the node tree.
        for (unsigned i = 0; i < node->mNumChildren; ++i) addNode(node->mChildren[i], host, world);
    }

    // A mesh shared by several nodes counts each time, so the fraction is capped.
    void reportBuilt(const std::vector<const aiMesh*>& meshes) {
        // The built share is mapped onto the second half of the bar: 300 of 1000 faces gives 0.5 +
        // 0.5 * 0.3 = 0.65.
        for (const aiMesh* m : meshes) builtFaces_ += m->mNumFaces;
        if (progress_ && totalFaces_ > 0)
            progress_->fraction(kReadShare +
                                (1 - kReadShare) * float(std::min(1.0, builtFaces_ / totalFaces_)));
    }

    void countLeftOut(const aiMesh& m) {
        for (unsigned f = 0; f < m.mNumFaces; ++f) {
            // A face of one index is a point and a face of two is a line; the bool adds 0 or 1.
            // Faces of three or more indices are counted in neither.
            unsigned corners = m.mFaces[f].mNumIndices;
            result_.leftOutPoints += corners == 1;
            result_.leftOutLines += corners == 2;
        }
    }

    // One material, or a multi-material whose slot i is the material of mesh i.
    HostMaterial* nodeMaterial(const std::vector<unsigned>& indices, const std::string& name) {
        // A single mesh uses the shared material itself. Several meshes get a new multi-material
        // for this node, with one slot per mesh even when two meshes share a material.
        if (indices.size() == 1) return material(indices[0]);
        MultiMtl* multi = scene_.createMultiMaterial(name + " Materials", int(indices.size()));
        for (size_t i = 0; i < indices.size(); ++i)
            multi->setSubMaterial(int(i), material(indices[i]));
        return multi;
    }

    StdMaterial* material(unsigned index) {
        // An index with no Assimp material gives null. Each material is converted once, on first
        // use, and shared by every node that uses it; result_.images is passed to the conversion.
        if (index >= materials_.size()) return nullptr;
        if (!materials_[index])
            materials_[index] = standardFromAssimp(*source_.mMaterials[index], source_, scene_,
                                                   stem_, result_.images);
        return materials_[index];
    }

    const aiScene& source_;
    OpenedScene& result_;
    Scene& scene_;
    std::vector<StdMaterial*> materials_;
    std::map<std::string, const aiCamera*> cameras_;
    std::map<std::string, const aiLight*> lights_;
    std::string stem_;
    LoadProgress* progress_;
    // These are doubles so that reportBuilt divides in floating point.
    double totalFaces_ = 0, builtFaces_ = 0;
};

// Turns Y-up into the host's Z-up: y becomes z and z becomes -y.
Matrix3 yUpToZUp() {
    // As row vectors, (x, y, z) becomes (x, -z, y), so the point (0, 1, 0) ends at (0, 0, 1).
    return Matrix3({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 0});
}

} // namespace

namespace {
OpenedScene importFile(const std::string& path, LoadProgress* progress) {
    OpenedScene result;
    // It is declared before the importer, so it outlives both the reading and the building.
    CNumericLocale classic;
    Assimp::Importer importer;
    importer.SetProgressHandler(new ProgressRelay(progress)); // the importer owns it
    // SortByPType removes no primitive type, so points and lines reach countLeftOut instead of
    // being dropped unseen.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, 0);
    // The returned scene belongs to the importer and is freed with it, so everything the host
    // keeps is built before this function returns.
    const aiScene* source = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_SortByPType |
                                                        aiProcess_ValidateDataStructure);
    if (!source || !source->mRootNode) {
        std::string why = importer.GetErrorString();
        // An empty error string gets a general message. Otherwise Assimp's own wording is kept,
        // except in the empty-scene case.
        if (why.empty())
            why = "Assimp could not import the file";
        else if (why.find("mNumMeshes is 0") != std::string::npos) // its validation's words
            why = "no mesh in the file that Assimp could read";
        // scene stays null, so ok() is false.
        result.error = {path, "", why};
        return result;
    }
    result.scene = std::make_unique<Scene>();
    bool yUp = fileIsYUp(*source, lowerExtension(path));
    // When the file is not Y-up, the default Matrix3 is passed as the axes.
    SceneBuilder(*source, result, path, progress).build(yUp ? yUpToZUp() : Matrix3());
    return result;
}
} // namespace

OpenedScene importWithAssimp(const std::string& path, LoadProgress* progress) {
    // Any std::exception, such as one thrown by requireFinite, becomes an error result. The partly
    // built scene is dropped, along with the images and counts gathered so far.
    try {
        return importFile(path, progress);
    } catch (const std::exception& e) { // for example out of memory
        OpenedScene failed;
        failed.error = {path, "", std::string("import failed: ") + e.what()};
        return failed;
    }
}
