// The surface model in a part file. Meshes go into one binary STL file next to
// the part file, each named by its first triangle and count there; a mesh
// whose indices cannot be written as triangles (a broken mesh a test made)
// or that has none is kept inline as base64 of its points and indices. Bodies and face lists
// are plain JSON.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/PartFileError.h"
#include "standins/mastercam/SurfaceModel.h"

namespace mastercam {

MCHOST_REGISTER_AREA(SurfaceModel, "surfaces", 12)

namespace {

constexpr size_t kHeader = 84;
constexpr size_t kRecord = 50;

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isPlainTriangles(const Mesh& mesh) {
    if (mesh.indices.size() % 3 != 0) {
        return false;
    }
    for (int32_t index : mesh.indices) {
        if (index < 0 || static_cast<size_t>(index) >= mesh.pointCount()) {
            return false;
        }
    }
    return true;
}

// The mesh's triangles as binary STL records, written out in blocks.
bool writeTriangles(const Mesh& mesh, std::ostream& out) {
    constexpr size_t kBlockRecords = 4096;
    std::string block;
    block.reserve(kBlockRecords * kRecord);
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        float corners[3][3];
        for (size_t c = 0; c < 3; ++c) {
            std::memcpy(corners[c], &mesh.points[3 * static_cast<size_t>(mesh.indices[3 * t + c])],
                        sizeof corners[c]);
        }
        float a[3], b[3], n[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = corners[1][k] - corners[0][k];
            b[k] = corners[2][k] - corners[0][k];
        }
        n[0] = a[1] * b[2] - a[2] * b[1];
        n[1] = a[2] * b[0] - a[0] * b[2];
        n[2] = a[0] * b[1] - a[1] * b[0];
        float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& v : n) {
            v = length > 0 ? v / length : 0;
        }
        char record[kRecord] = {};
        std::memcpy(record, n, sizeof n);
        std::memcpy(record + 12, corners, sizeof corners);
        block.append(record, kRecord);
        if (block.size() == kBlockRecords * kRecord || t + 1 == mesh.triangleCount()) {
            if (!out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
                return false;
            }
            block.clear();
        }
    }
    return true;
}

template <class T>
std::string encodeArray(const std::vector<T>& values) {
    return encodeBase64(reinterpret_cast<const uint8_t*>(values.data()), values.size() * sizeof(T));
}

template <class T>
std::vector<T> decodeArray(const PartFileSection& item, const std::string& key) {
    std::vector<uint8_t> bytes;
    if (!decodeBase64(item.getText(key), bytes) || bytes.size() % sizeof(T) != 0) {
        item.fail("\"" + key + "\" is not base64 of whole values");
    }
    std::vector<T> values(bytes.size() / sizeof(T));
    // An empty mesh decodes to no bytes, whose data pointers may be null.
    if (!bytes.empty()) {
        std::memcpy(values.data(), bytes.data(), bytes.size());
    }
    return values;
}

// A binary STL named by a part file, open for reading its records.
struct MeshFile {
    std::ifstream in;
    uint32_t count = 0;  // its triangles
};

// A binary STL named by a part file: a plain file name in the part file's
// folder, opened once and checked whole (its header's count against its length).
MeshFile& openMeshFile(const PartFileSection& item, const std::string& folder,
                       std::map<std::string, MeshFile>& files) {
    std::string name = item.getText("stl");
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
        item.fail("\"stl\" must name a file next to the part file");
    }
    auto found = files.find(name);
    if (found != files.end()) {
        return found->second;
    }
    MeshFile file;
    file.in.open(folder + name, std::ios::binary | std::ios::ate);
    if (!file.in) {
        item.fail("cannot open the mesh file " + name);
    }
    const std::streamoff size = file.in.tellg();
    char header[kHeader] = {};
    file.in.seekg(0);
    if (size < static_cast<std::streamoff>(kHeader) || !file.in.read(header, kHeader)) {
        item.fail("the mesh file " + name + " is not a binary STL file");
    }
    std::memcpy(&file.count, header + 80, sizeof file.count);
    const auto records = static_cast<uint64_t>(size) - kHeader;
    if (records / kRecord != file.count || records % kRecord != 0) {
        item.fail("the mesh file " + name + " is not a binary STL file");
    }
    return files.emplace(name, std::move(file)).first->second;
}

// Equal corners of a mesh read from triangles become one point: a part's
// triangles meet at their corners, each shared by about six, so the model
// and every triangulation handed out of it hold a sixth of the points.
// Corners are equal when their bits are: the triangles read back exactly.
class PointWelder {
public:
    explicit PointWelder(Mesh& mesh) : mesh_(mesh) { slots_.assign(kFirstSlots, kEmpty); }

    // The point of corner `p`; `recent` are points of the triangle before,
    // which meets this one at most corners of a mesh written in order and is
    // looked at before the table.
    int32_t add(const float* p, const int32_t recent[3]) {
        for (int k = 0; k < 3; ++k) {
            if (recent[k] >= 0 &&
                std::memcmp(&mesh_.points[3 * static_cast<size_t>(recent[k])], p, 3 * sizeof(float)) == 0) {
                return recent[k];
            }
        }
        uint32_t bits[3];
        std::memcpy(bits, p, sizeof bits);
        size_t at = hash(bits) & (slots_.size() - 1);
        for (;; at = (at + 1) & (slots_.size() - 1)) {
            const int32_t index = slots_[at];
            if (index == kEmpty) {
                break;
            }
            if (std::memcmp(&mesh_.points[3 * static_cast<size_t>(index)], p, 3 * sizeof(float)) == 0) {
                return index;
            }
        }
        const auto index = static_cast<int32_t>(mesh_.pointCount());
        mesh_.points.insert(mesh_.points.end(), p, p + 3);
        slots_[at] = index;
        if (2 * mesh_.pointCount() > slots_.size()) {
            grow();
        }
        return index;
    }

private:
    static constexpr int32_t kEmpty = -1;
    static constexpr size_t kFirstSlots = size_t{1} << 12;

    static size_t hash(const uint32_t bits[3]) {
        uint64_t h = (uint64_t{bits[0]} * 0x9E3779B97F4A7C15ULL) ^
                     (uint64_t{bits[1]} * 0xC2B2AE3D27D4EB4FULL) ^
                     (uint64_t{bits[2]} * 0x165667B19E3779F9ULL);
        return static_cast<size_t>(h ^ (h >> 29));
    }

    void grow() {
        std::vector<int32_t> slots(2 * slots_.size(), kEmpty);
        for (size_t i = 0; i < mesh_.pointCount(); ++i) {
            uint32_t bits[3];
            std::memcpy(bits, &mesh_.points[3 * i], sizeof bits);
            size_t at = hash(bits) & (slots.size() - 1);
            while (slots[at] != kEmpty) {
                at = (at + 1) & (slots.size() - 1);
            }
            slots[at] = static_cast<int32_t>(i);
        }
        slots_ = std::move(slots);
    }

    Mesh& mesh_;
    std::vector<int32_t> slots_;
};

// The mesh's records of the file, read in blocks, their equal corners welded.
Mesh readStlMesh(const PartFileSection& item, MeshFile& file) {
    const int64_t first = item.getInteger("first");
    const int64_t count = item.getInteger("count");
    const int64_t total = file.count;
    if (first < 0 || count < 0 || first > total || count > total - first) {
        item.fail("\"first\" and \"count\" lie outside the mesh file");
    }
    Mesh mesh;
    mesh.indices.resize(static_cast<size_t>(count) * 3);
    PointWelder welder(mesh);
    file.in.seekg(static_cast<std::streamoff>(kHeader + static_cast<size_t>(first) * kRecord));
    constexpr size_t kBlockRecords = 4096;
    std::vector<char> block(kBlockRecords * kRecord);
    for (size_t t = 0; t < static_cast<size_t>(count);) {
        const size_t n = std::min(kBlockRecords, static_cast<size_t>(count) - t);
        if (!file.in.read(block.data(), static_cast<std::streamsize>(n * kRecord))) {
            item.fail("cannot read the mesh file " + item.getText("stl"));
        }
        for (size_t k = 0; k < n; ++k, ++t) {
            float corners[9];
            std::memcpy(corners, block.data() + k * kRecord + 12, sizeof corners);
            int32_t recent[3] = {-1, -1, -1};
            if (t > 0) {
                std::copy_n(&mesh.indices[3 * (t - 1)], 3, recent);
            }
            for (size_t c = 0; c < 3; ++c) {
                mesh.indices[3 * t + c] = welder.add(corners + 3 * c, recent);
            }
        }
    }
    mesh.points.shrink_to_fit();
    return mesh;
}

}  // namespace

void SurfaceModel::save(PartFileSection& out) const {
    std::vector<PartFileSection> meshes;
    PartFileSave& save = out.save();
    const std::string name = fileNameOf(save.path) + ".meshes.stl";
    // The meshes the STL file holds, in its order; it is written while the
    // part is saved, from the meshes themselves.
    std::vector<const Mesh*> inFile;
    uint32_t written = 0;
    for (const auto& [number, mesh] : meshes_) {
        PartFileSection item(out.name(), {});
        item.put("id", number);
        // An empty mesh has no triangles to put in the STL file, which is not
        // written at all when no mesh has any: it stays inline.
        if (isPlainTriangles(mesh) && mesh.triangleCount() > 0) {
            item.putText("stl", name);
            item.put("first", written);
            item.put("count", static_cast<int64_t>(mesh.triangleCount()));
            inFile.push_back(&mesh);
            written += static_cast<uint32_t>(mesh.triangleCount());
        } else {
            item.putText("points", encodeArray(mesh.points));
            item.putText("indices", encodeArray(mesh.indices));
        }
        meshes.push_back(std::move(item));
    }
    if (written > 0) {
        save.sideFiles.push_back({name, [inFile, written](std::ostream& stl) {
                                      char header[kHeader] = {};
                                      const char title[] = "qor host meshes";
                                      std::memcpy(header, title, sizeof title);
                                      std::memcpy(header + 80, &written, sizeof written);
                                      if (!stl.write(header, kHeader)) {
                                          return false;
                                      }
                                      for (const Mesh* mesh : inFile) {
                                          if (!writeTriangles(*mesh, stl)) {
                                              return false;
                                          }
                                      }
                                      return true;
                                  }});
    }
    out.putObjects("meshes", meshes);

    std::vector<PartFileSection> bodies;
    for (const auto& [body, faces] : bodies_) {
        PartFileSection item(out.name(), {});
        item.put("body", body);
        std::vector<PartFileSection> list;
        for (const SolidFace& face : faces) {
            PartFileSection entry(out.name(), {});
            entry.put("tag", face.tag);
            entry.put("color", face.color);
            entry.put("mesh", face.mesh);
            list.push_back(std::move(entry));
        }
        item.putObjects("faces", list);
        bodies.push_back(std::move(item));
    }
    out.putObjects("bodies", bodies);

    std::vector<PartFileSection> lists;
    for (const auto& [number, faces] : faceLists_) {
        PartFileSection item(out.name(), {});
        item.put("id", number);
        std::vector<PartFileSection> list;
        for (const sld_face_ref& face : faces) {
            PartFileSection entry(out.name(), {});
            entry.put("tag", face.tag);
            entry.put("check", face.check);
            list.push_back(std::move(entry));
        }
        item.putObjects("faces", list);
        lists.push_back(std::move(item));
    }
    out.putObjects("face lists", lists);
}

void SurfaceModel::load(const PartFileSection& in, Host& host) {
    const std::string folder = folderOf(host.partFilePath());
    std::map<std::string, MeshFile> files;
    auto number = [](const PartFileSection& item, const std::string& key) {
        int64_t value = item.getInteger(key);
        if (value <= 0 || value > INT32_MAX) {
            item.fail("\"" + key + "\" is not a positive 32-bit number");
        }
        return static_cast<int32_t>(value);
    };
    for (const PartFileSection& item : in.getObjects("meshes")) {
        int32_t id = number(item, "id");
        if (meshes_.count(id) != 0) {
            item.fail("the mesh number is taken");
        }
        Mesh mesh;
        if (item.has("stl")) {
            mesh = readStlMesh(item, openMeshFile(item, folder, files));
        } else {
            mesh.points = decodeArray<float>(item, "points");
            mesh.indices = decodeArray<int32_t>(item, "indices");
            if (mesh.points.size() % 3 != 0 || mesh.indices.size() % 3 != 0) {
                item.fail("a mesh holds whole points and whole triangles");
            }
        }
        meshes_[id] = std::move(mesh);
        nextMesh_ = std::max(nextMesh_, id + 1);
    }
    for (const PartFileSection& item : in.getObjects("bodies")) {
        int32_t body = number(item, "body");
        if (bodies_.count(body) != 0 || faceBodies_.count(body) != 0) {
            item.fail("the body tag is taken");
        }
        std::vector<SolidFace>& faces = bodies_[body];
        nextTag_ = std::max(nextTag_, body + 1);
        for (const PartFileSection& entry : item.getObjects("faces")) {
            SolidFace face;
            face.tag = number(entry, "tag");
            face.color = static_cast<int32_t>(entry.getInteger("color"));
            face.mesh = number(entry, "mesh");
            if (faceBodies_.count(face.tag) != 0 || bodies_.count(face.tag) != 0) {
                entry.fail("the face tag is taken");
            }
            if (meshes_.count(face.mesh) == 0) {
                entry.fail("\"mesh\" names no mesh");
            }
            faces.push_back(face);
            faceBodies_[face.tag] = body;
            nextTag_ = std::max(nextTag_, face.tag + 1);
        }
    }
    for (const PartFileSection& item : in.getObjects("face lists")) {
        int32_t id = number(item, "id");
        if (faceLists_.count(id) != 0) {
            item.fail("the face list number is taken");
        }
        std::vector<sld_face_ref>& faces = faceLists_[id];
        for (const PartFileSection& entry : item.getObjects("faces")) {
            faces.push_back(
                sld_face_ref{number(entry, "tag"), static_cast<int16_t>(entry.getInteger("check")), 0});
        }
        nextFaceList_ = std::max(nextFaceList_, id + 1);
    }
}

}  // namespace mastercam
