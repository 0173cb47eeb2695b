/*
 * Writes ready-made meshes as binary STL, either the stock of a stock-model operation to a path or
 * a solid to a file the caller opened. Both look up their meshes under the host lock, turn them
 * into one byte string with stlBytes, and do the file work after the lock is released. The link
 * from operation to mesh lives in StockModelArea, is saved with the part file and is filled by
 * setStockModelMesh. The triangles themselves belong to SurfaceModel, so a link is only a number
 * to be looked up there.
 */
#include "standins/mastercam/StockWriters.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/os/FileSystem.h"
#include "standins/mastercam/EntityDatabase.h"
#include "standins/mastercam/OperationDatabase.h"
#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/SurfaceControl.h"
#include "standins/mastercam/SurfaceModel.h"

namespace mastercam {

namespace {

// The stock kept by each stock-model operation: the number of its mesh in
// the surface model.
class StockModelArea final : public HostArea {
public:
    // Operation number to mesh number; an operation without an entry has no stock.
    std::map<int32_t, int32_t> meshes;

    void save(PartFileSection& out) const override {
        std::vector<PartFileSection> items;
        for (const auto& [op, mesh] : meshes) {
            PartFileSection item(out.name(), {});
            item.put("op", op);
            item.put("mesh", mesh);
            items.push_back(std::move(item));
        }
        out.putObjects("stock models", items);
    }
    void load(const PartFileSection& in, Host& host) override {
        // The links are checked against the surface model, so its meshes must be in place before
        // this area loads.
        const SurfaceModel& surfaces = host.area<SurfaceModel>();
        for (const PartFileSection& item : in.getObjects("stock models")) {
            const int64_t op = item.getInteger("op");
            const int64_t mesh = item.getInteger("mesh");
            // Tested as 64-bit values, before the casts below could wrap a large number into a
            // valid-looking one.
            if (op <= 0 || op > INT32_MAX || mesh <= 0 || mesh > INT32_MAX) {
                item.fail("\"op\" and \"mesh\" are positive 32-bit numbers");
            }
            if (surfaces.findMesh(static_cast<int32_t>(mesh)) == nullptr) {
                item.fail("\"mesh\" names no mesh");
            }
            // If an operation is listed twice, the later entry wins.
            meshes[static_cast<int32_t>(op)] = static_cast<int32_t>(mesh);
        }
    }
    // Removes the link only; the mesh stays in the surface model.
    void dropOperation(Host&, int32_t id) override { meshes.erase(id); }
};

}  // namespace

MCHOST_REGISTER_AREA(StockModelArea, "stock models", 30)

namespace {

// Binary STL starts with an 80-byte header, followed by a 4-byte triangle count and 50 bytes for
// each triangle.
constexpr size_t kHeaderSize = 80;

// The mesh's triangles as binary STL records (normals left zero); triangles
// with an index outside the points are left out.
std::string stlBytes(const std::vector<const Mesh*>& meshes, const char* name) {
    // Header and count are reserved as zeros and filled in place. Two written triangles give 84 +
    // 100 = 184 bytes.
    std::string bytes(kHeaderSize + 4, '\0');
    if (name != nullptr) {
        // Copies at most 80 bytes, so a long name is cut and cannot run into the count. A name of
        // 80 or more has no terminator, which the fixed-size header does not need.
        std::strncpy(bytes.data(), name, kHeaderSize);
    }
    uint32_t count = 0;
    for (const Mesh* mesh : meshes) {
        for (size_t t = 0; t < mesh->triangleCount(); ++t) {
            // 12 bytes of normal, 36 of corners and 2 of attributes, all zero until the corners
            // are copied in.
            char record[50] = {};
            bool inside = true;
            for (size_t v = 0; v < 3; ++v) {
                const int32_t index = mesh->indices[3 * t + v];
                if (index < 0 || static_cast<size_t>(index) >= mesh->pointCount()) {
                    inside = false;
                    // Leaves the corner loop only; the half-filled record is thrown away and the
                    // next triangle starts with a fresh one.
                    break;
                }
                // Copies three 4-byte coordinates at once: corners 0, 1 and 2 land at offsets 12,
                // 24 and 36, ending at 48, just before the attributes.
                std::memcpy(record + 12 + 12 * v, &mesh->points[3 * static_cast<size_t>(index)], 12);
            }
            if (inside) {
                bytes.append(record, sizeof record);
                ++count;
            }
        }
    }
    // Written last, because skipped triangles make the count smaller than the sum over the meshes.
    std::memcpy(bytes.data() + kHeaderSize, &count, 4);
    // An empty string, rather than a bare header, reports that no triangle was usable.
    return count > 0 ? bytes : std::string();
}

bool writeAll(std::FILE* file, const std::string& bytes) {
    // Empty bytes fail before the file is touched. The flush brings a buffered write error out
    // here, in time for the answer; closing the file is left to the caller.
    return !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
           std::fflush(file) == 0;
}

}  // namespace

bool pl2CreateSTLFileFromStockModelOperation(int32_t op_idn, const char16_t* path) {
    if (path == nullptr) {
        return false;
    }
    std::string bytes;
    {
        // The lock covers the lookups and the copying into bytes, since the mesh pointer is into
        // the host's own data; the slow file write then runs without it.
        HostLock host;
        const operation* record = host->area<OperationDatabase>().find(op_idn);
        if (record == nullptr || record->opcode != OP_TYPE_STOCK_MODEL) {
            return false;
        }
        const auto& meshes = host->area<StockModelArea>().meshes;
        const auto found = meshes.find(op_idn);
        const Mesh* mesh =
            found == meshes.end() ? nullptr : host->area<SurfaceModel>().findMesh(found->second);
        if (mesh == nullptr) {
            return false;
        }
        bytes = stlBytes({mesh}, "stock model");
    }
    const std::string file = utf16ToUtf8(path, std::char_traits<char16_t>::length(path));
    return platform::replaceFile(file, bytes, 0666) == 0;
}

bool wr_stl(std::FILE* file, double /*tolerance*/, const char* name, int32_t solid, bool, bool, bool, bool,
            bool) {
    if (file == nullptr || solid <= 0) {
        return false;
    }
    // Stays empty when no entity matches or the solid has no usable triangle; writeAll then
    // answers false for both.
    std::string bytes;
    {
        HostLock host;
        const auto& entities = host->area<EntityDatabase>();
        const SurfaceModel& surfaces = host->area<SurfaceModel>();
        for (const DB_LIST_ENT* node = entities.first(); node != nullptr; node = entities.next(node)) {
            // Numbers are compared together with the kind, so a surface or other entity with the
            // same number is passed over.
            if (node->record.id != SOLID_ID || node->record.number != solid) {
                continue;
            }
            std::vector<const Mesh*> meshes;
            if (const std::vector<SolidFace>* faces = surfaces.findBody(node->record.sld.body)) {
                for (const SolidFace& face : *faces) {
                    // A face whose mesh is not found is left out, and the remaining faces are
                    // still written.
                    if (const Mesh* mesh = surfaces.findMesh(face.mesh)) {
                        meshes.push_back(mesh);
                    }
                }
            }
            bytes = stlBytes(meshes, name);
            // The first solid with the number decides, even if it yields no triangles.
            break;
        }
    }
    return writeAll(file, bytes);
}

namespace control {

bool setStockModelMesh(int32_t op, const MeshSpec& mesh) {
    HostLock host;
    const operation* record = host->area<OperationDatabase>().find(op);
    if (record == nullptr || record->opcode != OP_TYPE_STOCK_MODEL) {
        return false;
    }
    // A second call for the same operation points it at the new mesh; the earlier one is not
    // removed from the surface model.
    host->area<StockModelArea>().meshes[op] =
        host->area<SurfaceModel>().addMesh(makeMesh(mesh.points, mesh.indices));
    return true;
}

}  // namespace control

}  // namespace mastercam
