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
#include <memory>
#include <string>
#include <vector>

#include "platform/os/LargeMemory.h"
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
    // A negative index is taken as a large one: one pass with no branch.
    uint32_t highest = 0;
    for (int32_t index : mesh.indices) {
        highest = std::max(highest, static_cast<uint32_t>(index));
    }
    return mesh.indices.empty() || highest < mesh.pointCount();
}

// The mesh's triangles as binary STL records, written out in blocks. The
// normal is the unit cross product of the edges from the first corner, in
// single precision (zero for a triangle without area).
bool writeTriangles(const Mesh& mesh, std::ostream& out) {
    constexpr size_t kBlockRecords = 4096;
    const auto block = std::make_unique<char[]>(kBlockRecords * kRecord);
    const float* points = mesh.points.data();
    const size_t triangles = mesh.triangleCount();
    for (size_t t = 0; t < triangles;) {
        const size_t n = std::min(kBlockRecords, triangles - t);
        char* record = block.get();
        for (size_t k = 0; k < n; ++k, ++t, record += kRecord) {
            const float* p0 = points + 3 * static_cast<size_t>(mesh.indices[3 * t]);
            const float* p1 = points + 3 * static_cast<size_t>(mesh.indices[3 * t + 1]);
            const float* p2 = points + 3 * static_cast<size_t>(mesh.indices[3 * t + 2]);
            const float a0 = p1[0] - p0[0], a1 = p1[1] - p0[1], a2 = p1[2] - p0[2];
            const float b0 = p2[0] - p0[0], b1 = p2[1] - p0[1], b2 = p2[2] - p0[2];
            float n0 = a1 * b2 - a2 * b1, n1 = a2 * b0 - a0 * b2, n2 = a0 * b1 - a1 * b0;
            const float length = std::sqrt(n0 * n0 + n1 * n1 + n2 * n2);
            if (length > 0) {
                n0 /= length;
                n1 /= length;
                n2 /= length;
            } else {
                n0 = n1 = n2 = 0;
            }
            std::memcpy(record, &n0, 4);
            std::memcpy(record + 4, &n1, 4);
            std::memcpy(record + 8, &n2, 4);
            std::memcpy(record + 12, p0, 12);
            std::memcpy(record + 24, p1, 12);
            std::memcpy(record + 36, p2, 12);
            record[48] = 0;
            record[49] = 0;
        }
        if (!out.write(block.get(), static_cast<std::streamsize>(n * kRecord))) {
            return false;
        }
    }
    return true;
}

template <class T, class Allocator>
std::string encodeArray(const std::vector<T, Allocator>& values) {
    return encodeBase64(reinterpret_cast<const uint8_t*>(values.data()), values.size() * sizeof(T));
}

template <class Values>
Values decodeArray(const PartFileSection& item, const std::string& key) {
    using T = typename Values::value_type;
    std::vector<uint8_t> bytes;
    if (!decodeBase64(item.getText(key), bytes) || bytes.size() % sizeof(T) != 0) {
        item.fail("\"" + key + "\" is not base64 of whole values");
    }
    Values values(bytes.size() / sizeof(T));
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
//
// The table is sized once from the triangle count: a closed mesh has about
// half as many points as triangles, so it grows (a full rehash) only for
// meshes whose triangles share few corners. A slot keeps a tag of the
// point's hash beside its index, so a probe past another point costs no read
// of the points. The table is large memory: its huge pages spare the TLB the
// scattered probes, and once given back it serves later large buffers
// without new page faults.
class PointWelder {
public:
    PointWelder(Mesh& mesh, size_t triangles) : mesh_(mesh) {
        const size_t expected = triangles / 2 + triangles / 16 + 16;
        mesh_.points.reserve(3 * expected);
        slots_.assign(2 * expected, Slot{kEmpty, 0});
    }

    // The slot where the search for `p` starts, to be fetched ahead. (A
    // member that prefetched would be found free of effects and dropped.)
    const void* firstSlot(const float* p) const { return &slots_[start(hash(p))]; }

    // The point of corner `p`, a new one when no point has its bits.
    int32_t add(const float* p) {
        const uint64_t h = hash(p);
        const auto tag = static_cast<uint32_t>(h);
        size_t at = start(h);
        for (;; at = next(at)) {
            const Slot slot = slots_[at];
            if (slot.index == kEmpty) {
                break;
            }
            if (slot.tag == tag &&
                std::memcmp(&mesh_.points[3 * static_cast<size_t>(slot.index)], p, 3 * sizeof(float)) == 0) {
                return slot.index;
            }
        }
        const auto index = static_cast<int32_t>(mesh_.pointCount());
        mesh_.points.insert(mesh_.points.end(), p, p + 3);
        slots_[at] = Slot{index, tag};
        if (2 * mesh_.pointCount() > slots_.size()) {
            grow();
        }
        return index;
    }

private:
    struct Slot {
        int32_t index;
        uint32_t tag;  // the low half of the point's hash
    };
    static constexpr int32_t kEmpty = -1;

    static uint64_t hash(const float* p) {
        uint64_t xy;
        uint32_t z;
        std::memcpy(&xy, p, sizeof xy);
        std::memcpy(&z, p + 2, sizeof z);
        uint64_t h = (xy * 0x9E3779B97F4A7C15ULL) ^ ((uint64_t{z} + 0x165667B1ULL) * 0xC2B2AE3D27D4EB4FULL);
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ULL;
        return h ^ (h >> 32);
    }

    // The high half of the hash scaled to the table.
    size_t start(uint64_t h) const { return static_cast<size_t>(((h >> 32) * slots_.size()) >> 32); }
    size_t next(size_t at) const { return at + 1 == slots_.size() ? 0 : at + 1; }

    void grow() {
        slots_.assign(2 * slots_.size(), Slot{kEmpty, 0});
        for (size_t i = 0; i < mesh_.pointCount(); ++i) {
            const uint64_t h = hash(&mesh_.points[3 * i]);
            size_t at = start(h);
            while (slots_[at].index != kEmpty) {
                at = next(at);
            }
            slots_[at] = Slot{static_cast<int32_t>(i), static_cast<uint32_t>(h)};
        }
    }

    Mesh& mesh_;
    std::vector<Slot, platform::LargeAllocator<Slot>> slots_;
};

// The mesh's records of the file, read in blocks, their equal corners welded.
Mesh readStlMesh(const PartFileSection& item, MeshFile& file) {
    const int64_t first = item.getInteger("first");
    const int64_t count = item.getInteger("count");
    const int64_t total = file.count;
    if (first < 0 || count < 0 || first > total || count > total - first) {
        item.fail("\"first\" and \"count\" lie outside the mesh file");
    }
    const auto triangles = static_cast<size_t>(count);
    Mesh mesh;
    mesh.indices.reserve(3 * triangles);
    PointWelder welder(mesh, triangles);
    file.in.seekg(static_cast<std::streamoff>(kHeader + static_cast<size_t>(first) * kRecord));
    constexpr size_t kBlockRecords = 4096;
    // How many records ahead the table slots of corners are fetched.
    constexpr size_t kAhead = 8;
    std::vector<char> block(kBlockRecords * kRecord);
    auto cornersOf = [&block](size_t k) { return block.data() + k * kRecord + 12; };
    // A corner of the triangle before is looked at before the table: a mesh
    // written in order has most of its triangles meet the one before it there.
    auto inTriangleBefore = [](const char* corner, const char* before) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::memcmp(corner, before + 12 * c, 12) == 0) {
                return static_cast<int>(c);
            }
        }
        return -1;
    };
    char before[36] = {};
    int32_t beforeIndices[3] = {};
    // What the look ahead found of each corner in the triangle before, kept
    // for when the record comes up: the same test, made once. One more than
    // kAhead, so that the record looked ahead at never takes the slot of the
    // one that comes up.
    int aheadKnown[kAhead + 1][3] = {};
    for (size_t t = 0; t < triangles;) {
        const size_t n = std::min(kBlockRecords, triangles - t);
        if (!file.in.read(block.data(), static_cast<std::streamsize>(n * kRecord))) {
            item.fail("cannot read the mesh file " + item.getText("stl"));
        }
        for (size_t k = 0; k < n; ++k, ++t) {
            if (k + kAhead < n) {
                const char* ahead = cornersOf(k + kAhead);
                int* known = aheadKnown[(k + kAhead) % (kAhead + 1)];
                for (size_t c = 0; c < 3; ++c) {
                    known[c] = inTriangleBefore(ahead + 12 * c, cornersOf(k + kAhead - 1));
                    if (known[c] < 0) {
                        float p[3];
                        std::memcpy(p, ahead + 12 * c, sizeof p);
                        __builtin_prefetch(welder.firstSlot(p), 1);
                    }
                }
            }
            const char* corners = cornersOf(k);
            int32_t indices[3];
            for (size_t c = 0; c < 3; ++c) {
                // The look ahead met every record of the block from kAhead on.
                const int known = k >= kAhead ? aheadKnown[k % (kAhead + 1)][c]
                                  : t > 0     ? inTriangleBefore(corners + 12 * c, before)
                                              : -1;
                if (known >= 0) {
                    indices[c] = beforeIndices[known];
                } else {
                    float p[3];
                    std::memcpy(p, corners + 12 * c, sizeof p);
                    indices[c] = welder.add(p);
                }
            }
            mesh.indices.insert(mesh.indices.end(), indices, indices + 3);
            std::memcpy(before, corners, sizeof before);
            std::copy_n(indices, 3, beforeIndices);
        }
    }
    // The points reserved and not used are never touched; only when they are
    // many is a copy made to give them back.
    if (mesh.points.capacity() - mesh.points.size() > mesh.points.size() / 4) {
        mesh.points.shrink_to_fit();
    }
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
            mesh.points = decodeArray<decltype(mesh.points)>(item, "points");
            mesh.indices = decodeArray<decltype(mesh.indices)>(item, "indices");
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
