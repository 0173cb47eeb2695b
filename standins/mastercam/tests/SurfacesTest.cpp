#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "standins/mastercam/Entities.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Surfaces.h"
#include "testsupport/TestEnvironment.h"

using namespace mastercam;
namespace fs = std::filesystem;

namespace {

control::MeshSpec square(float z) { return {{0, 0, z, 1, 0, z, 1, 1, z, 0, 1, z}, {0, 1, 2, 0, 2, 3}}; }

class Storage : public ISldPMTriangleStorage {
public:
    std::vector<sld_triangle> triangles;
    bool AddTriangle(const sld_triangle& t) override {
        triangles.push_back(t);
        return true;
    }
    void CopyTriangles(std::vector<sld_triangle>& out) const override { out = triangles; }
};

// The surface's triangles as the surface library hands them out: corners of each triangle.
std::vector<double> surfaceCorners(const ent* surface) {
    init_poly_space(0);
    const int32_t* indices = nullptr;
    const double* points = nullptr;
    int32_t pointCount = 0;
    int count = generate_surf_triangles(surface, 0.01, &indices, &points, &pointCount);
    std::vector<double> corners;
    for (int i = 0; i < 3 * count; ++i) {
        if (indices[i] < 0 || indices[i] >= pointCount) {
            corners.push_back(-1);
            continue;
        }
        corners.insert(corners.end(), points + 3 * indices[i], points + 3 * indices[i] + 3);
    }
    return corners;
}

int32_t addOperation() {
    operation record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.opcode = OP_TYPE_CHOOK;
    return control::addOperation(record);
}

TEST(SurfacesTest, FaceEditLeavesOneSelectionPerSolid) {
    control::HostScope host;
    int32_t op = addOperation();
    DB_LIST_ENT* a = control::addSolid({square(0), square(1)});
    DB_LIST_ENT* b = control::addSolid({square(2)});
    std::vector<int32_t> faces = control::solidFaces(b);
    std::vector<int32_t> more = control::solidFaces(a);
    faces.insert(faces.end(), more.begin(), more.end());

    ASSERT_TRUE(sld_start_toolP_surf_edit(op, 0));
    int32_t zero = 0;
    sld_prep_face_for_slice(0, &zero, static_cast<int16_t>(faces.size()), faces.data(), 0);
    sld_sel_selected_solid_surfs(true, false);
    ASSERT_TRUE(sld_complete_toolP_surf_edit());
    const ent_tp* list = GetTpSurfList(op);
    ASSERT_EQ(msurf_ent_count(list), 2);
    EXPECT_EQ(list[0].eptr, b);
    EXPECT_EQ(list[1].eptr, a);
    EXPECT_EQ(list[1].face_count, 2);
    EXPECT_EQ(list[1].assoc, nullptr);  // not stored yet
    EXPECT_EQ(list[1].ent_kind, TP_FACES_ID);
    std::vector<sld_face_ref> refs(2);
    EXPECT_EQ(sld_toolp_surf_id_to_arr(&list[1], refs.data(), 2), 2);
    EXPECT_EQ(refs[0].tag, more[0]);
    EXPECT_EQ(msurf_ent_count(nullptr), 0);

    // The triangles of a face: 72-byte corners in mesh order.
    Storage storage;
    ASSERT_TRUE(PsGenerateTriangles({more[1]}, 0.01, nullptr, &storage));
    ASSERT_EQ(storage.triangles.size(), 2u);
    EXPECT_EQ(storage.triangles[1].pt[2][1], 1.0);
    EXPECT_EQ(storage.triangles[1].pt[2][2], 1.0);
    EXPECT_FALSE(PsGenerateTriangles({999}, 0.01, nullptr, &storage));
}

TEST(SurfacesTest, MeshesSurviveThePartFileInAnSTLFileNextToIt) {
    qortest::TempFolder folder;
    const std::string path = (folder / "part.json").string();
    std::vector<double> surfaceBefore, brokenBefore;
    std::vector<sld_face_ref> marks = {{0, 2, 0}};
    {
        control::HostScope host;
        int32_t op = addOperation();
        DB_LIST_ENT* surface = control::addSurface(square(3));
        control::MeshSpec broken = square(4);
        broken.indices[1] = -1;
        DB_LIST_ENT* bad = control::addSurface(broken);
        DB_LIST_ENT* solid = control::addSolid({square(5), square(6)}, {7, 8});
        marks[0].tag = control::solidFaces(solid)[1];
        control::addFaceSelection(op, solid, marks);
        surfaceBefore = surfaceCorners(control::findEntity(surface));
        brokenBefore = surfaceCorners(control::findEntity(bad));
        control::savePartFile(path);
    }
    ASSERT_TRUE(fs::exists(folder / "part.json.meshes.stl"));
    EXPECT_EQ(fs::file_size(folder / "part.json.meshes.stl"), 84u + 50u * 6);  // the broken mesh stays inline

    control::HostScope host;
    control::loadPartFile(path);
    std::vector<DB_LIST_ENT*> surfaces, solids, selections;
    for (DB_LIST_ENT* node = db_start(); node != nullptr; node = db_next(node)) {
        const ent* r = db_record(node);
        (r->id == SURF_ID ? surfaces : r->id == SOLID_ID ? solids : selections).push_back(node);
    }
    ASSERT_EQ(surfaces.size(), 2u);
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_EQ(surfaceCorners(db_record(surfaces[0])), surfaceBefore);
    EXPECT_EQ(surfaceCorners(db_record(surfaces[1])), brokenBefore);
    EXPECT_EQ(db_record(surfaces[0])->srf.box[1][2], 3.0);
    std::vector<sld_face_ref> loaded = control::faceSelection(selections.back());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].tag, marks[0].tag);
    EXPECT_EQ(loaded[0].check, 2);
    Storage storage;
    ASSERT_TRUE(PsGenerateTriangles({marks[0].tag}, 0.01, nullptr, &storage));
    EXPECT_EQ(storage.triangles[0].pt[0][2], 6.0);
}

// A mesh read back from the STL file holds each corner once: the triangles
// that meet there share it. Corners are one only when their bits are, so a
// corner at -0 stays apart from one at 0, and the file saved again is the same.
TEST(SurfacesTest, CornersReadFromTheMeshFileAreSharedWhereTheyAreEqual) {
    qortest::TempFolder folder;
    const std::string path = (folder / "part.json").string();
    // Two squares' triangles as separate corners, the second square's first
    // corner at -0 where the first's is at 0.
    control::MeshSpec soup;
    for (const float z : {0.0f, 1.0f}) {
        const control::MeshSpec q = square(z);
        for (int32_t index : q.indices) {
            soup.indices.push_back(static_cast<int32_t>(soup.points.size() / 3));
            soup.points.insert(soup.points.end(), q.points.begin() + 3 * index,
                               q.points.begin() + 3 * index + 3);
        }
    }
    soup.points[18] = -0.0f;
    std::vector<double> before;
    {
        control::HostScope host;
        before = surfaceCorners(control::findEntity(control::addSurface(soup)));
        control::savePartFile(path);
    }
    const std::string saved = qortest::readFile(folder / "part.json.meshes.stl");
    control::HostScope host;
    control::loadPartFile(path);
    const ent* surface = nullptr;
    for (DB_LIST_ENT* node = db_start(); node != nullptr; node = db_next(node)) {
        surface = db_record(node)->id == SURF_ID ? db_record(node) : surface;
    }
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surfaceCorners(surface), before);
    const int32_t* indices = nullptr;
    const double* points = nullptr;
    int32_t pointCount = 0;
    init_poly_space(0);
    ASSERT_EQ(generate_surf_triangles(surface, 0.01, &indices, &points, &pointCount), 4);
    EXPECT_EQ(pointCount, 9);  // four corners a square, and the one at -0
    EXPECT_TRUE(std::signbit(points[3 * indices[6]]));
    control::savePartFile(path);
    EXPECT_EQ(qortest::readFile(folder / "part.json.meshes.stl"), saved);
}

// Each record of the mesh file: the unit normal of the edges from the first
// corner in single precision (zero without area), the corners, no attribute.
TEST(SurfacesTest, TheMeshFileHoldsEachTriangleWithItsUnitNormal) {
    qortest::TempFolder folder;
    const std::string path = (folder / "part.json").string();
    {
        control::HostScope host;
        // A 3-4-5 normal, then a triangle on a line.
        control::addSurface({{0, 0, 0, 1, 0, 0, 0, -4, 3, 1, 1, 1, 2, 2, 2}, {0, 1, 2, 0, 3, 4}});
        control::savePartFile(path);
    }
    const std::string stl = qortest::readFile(folder / "part.json.meshes.stl");
    ASSERT_EQ(stl.size(), 84u + 2 * 50u);
    struct Record {
        float normal[3];
        float corners[9];
        uint16_t attribute;
    };
    const Record expected[] = {
        {{0, -0.6f, -0.8f}, {0, 0, 0, 1, 0, 0, 0, -4, 3}, 0},
        {{0, 0, 0}, {0, 0, 0, 1, 1, 1, 2, 2, 2}, 0},
    };
    for (size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        const char* record = stl.data() + 84 + 50 * t;
        EXPECT_EQ(std::memcmp(record, expected[t].normal, 12), 0);
        EXPECT_EQ(std::memcmp(record + 12, expected[t].corners, 36), 0);
        EXPECT_EQ(std::memcmp(record + 48, &expected[t].attribute, 2), 0);
    }
}

// Triangles that share no corner with the triangle before: the first hundred
// apart, the next hundred on the first ones' corners in the reverse order,
// more points than a closed mesh of as many triangles has.
TEST(SurfacesTest, CornersOfTrianglesApartAreSharedWhereverTheyRecur) {
    qortest::TempFolder folder;
    const std::string path = (folder / "part.json").string();
    constexpr int32_t kApart = 100;
    control::MeshSpec mesh;
    for (int32_t t = 0; t < kApart; ++t) {
        for (int32_t c = 0; c < 3; ++c) {
            mesh.points.insert(mesh.points.end(), {static_cast<float>(t), static_cast<float>(c), 0.5f * t});
        }
    }
    for (int32_t i = 0; i < 3 * kApart; ++i) {
        mesh.indices.push_back(i);
    }
    for (int32_t i = 3 * kApart - 1; i >= 0; --i) {
        mesh.indices.push_back(i);
    }
    {
        control::HostScope host;
        control::addSurface(mesh);
        control::savePartFile(path);
    }
    control::HostScope host;
    control::loadPartFile(path);
    const ent* surface = db_record(db_start());
    init_poly_space(0);
    const int32_t* indices = nullptr;
    const double* points = nullptr;
    int32_t pointCount = 0;
    ASSERT_EQ(generate_surf_triangles(surface, 0.01, &indices, &points, &pointCount), 2 * kApart);
    ASSERT_EQ(pointCount, 3 * kApart);
    EXPECT_EQ(std::vector<int32_t>(indices, indices + 6 * kApart), mesh.indices);
    EXPECT_EQ(std::vector<double>(points, points + 9 * kApart),
              std::vector<double>(mesh.points.begin(), mesh.points.end()));
}

// A strip of triangles, each meeting the one before at two corners in every
// position, broken now and then by a triangle on its own, across more than
// one block of the mesh file's records: read back, each triangle names the
// same points as before.
TEST(SurfacesTest, CornersSharedWithTheTriangleBeforeAreFoundInEveryPositionAndBlock) {
    qortest::TempFolder folder;
    const std::string path = (folder / "part.json").string();
    constexpr int32_t kTriangles = 5000;  // more than a block of 4096 records
    control::MeshSpec mesh;
    auto point = [&] {
        const auto id = static_cast<int32_t>(mesh.points.size() / 3);
        mesh.points.insert(mesh.points.end(),
                           {static_cast<float>(id), static_cast<float>(id % 5), 0.25f * id});
        return id;
    };
    std::vector<int32_t> last = {point(), point()};
    for (int32_t t = 0; t < kTriangles; ++t) {
        // Points are numbered as they first come, as the welding numbers them:
        // a triangle on its own keeps its new points in order.
        std::vector<int32_t> corners;
        if (t % 7 == 6) {
            corners = {point(), point(), point()};
        } else {
            corners = {last[last.size() - 2], last.back(), point()};
            std::rotate(corners.begin(), corners.begin() + t % 3, corners.end());
        }
        mesh.indices.insert(mesh.indices.end(), corners.begin(), corners.end());
        std::sort(corners.begin(), corners.end());
        last = corners;
    }
    {
        control::HostScope host;
        control::addSurface(mesh);
        control::savePartFile(path);
    }
    control::HostScope host;
    control::loadPartFile(path);
    init_poly_space(0);
    const int32_t* indices = nullptr;
    const double* points = nullptr;
    int32_t pointCount = 0;
    ASSERT_EQ(generate_surf_triangles(db_record(db_start()), 0.01, &indices, &points, &pointCount),
              kTriangles);
    ASSERT_EQ(static_cast<size_t>(pointCount), mesh.points.size() / 3);
    EXPECT_EQ(std::vector<int32_t>(indices, indices + 3 * kTriangles), mesh.indices);
}

// A surface with an empty mesh used to name an STL file that was never written.
TEST(SurfacesTest, APartWhoseMeshesAreEmptyLoadsAgain) {
    qortest::TempFolder folder;
    const std::string path = (folder / "part.json").string();
    {
        control::HostScope host;
        control::addSurface(control::MeshSpec{});
        control::savePartFile(path);
    }
    EXPECT_FALSE(fs::exists(folder / "part.json.meshes.stl"));
    control::HostScope host;
    ASSERT_NO_THROW(control::loadPartFile(path));
    DB_LIST_ENT* node = db_start();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(db_record(node)->id, SURF_ID);
    EXPECT_TRUE(surfaceCorners(db_record(node)).empty());
}

TEST(SurfacesTest, MeshReferencesOutsideTheFolderOrBrokenFilesAreRefused) {
    qortest::TempFolder folder;
    const std::string path = (folder / "part.json").string();
    {
        control::HostScope host;
        control::addSurface(square(1));
        control::savePartFile(path);
    }
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(folder / name) << content;
        return (folder / name).string();
    };
    std::string outside = text;
    outside.replace(outside.find("part.json.meshes.stl"), 20, "../part.json.meshes.stl");
    std::string missing = text;
    missing.replace(missing.find("part.json.meshes.stl"), 20, "none.stl");

    control::HostScope host;
    DB_LIST_ENT* kept = control::addSurface(square(9));
    EXPECT_THROW(control::loadPartFile(write("outside.json", outside)), PartFileError);
    EXPECT_THROW(control::loadPartFile(write("missing.json", missing)), PartFileError);
    fs::resize_file(folder / "part.json.meshes.stl", 84 + 50 + 7);
    EXPECT_THROW(control::loadPartFile(path), PartFileError);
    EXPECT_NE(control::findEntity(kept), nullptr);  // the state is unchanged
}

TEST(SurfacesTest, ToolpathItemsAndTheTemporaryFile) {
    control::HostScope host;
    int32_t op = addOperation();
    DB_LIST_ENT* surface = control::addSurface(square(0));
    DB_LIST_ENT* solid = control::addSolid({square(1), square(2), square(3)});
    control::addToolpathGeometry(op, surface, true);
    control::addAssociation(op, ASSOC_OPERATION_LINK, surface);
    ent_tp* items = nullptr;
    int32_t count = -1;
    bool ok = false;
    tp_get_all(op, nullptr, &items, &count, &ok, true);
    ASSERT_TRUE(ok);
    ASSERT_EQ(count, 1);  // the link is no toolpath geometry
    EXPECT_EQ(items[0].flag, 2);
    EXPECT_EQ(items[0].ent_kind, SURF_ID);
    std::free(items);

    EXPECT_EQ(sld_all_solid_surfs_to_temp_file(false), 3);
    ent record;
    int32_t number = 0, tag = 0;
    ASSERT_TRUE(read_next_solid_surf_from_temp_file_with_solid_info(&record, &number, &tag));
    ASSERT_TRUE(read_next_solid_surf_from_temp_file_with_solid_info(&record, &number, &tag));
    EXPECT_EQ(sld_get_temp_file_pos(), 2);
    EXPECT_EQ(tag, control::solidFaces(solid)[1]);
    EXPECT_EQ(number, control::findEntity(solid)->number);
    EXPECT_EQ(record.srf.box[0][2], 2.0);
    sld_rewind_temp_file();
    EXPECT_EQ(sld_get_temp_file_pos(), 0);
    sld_close_surf_temp_file();
    EXPECT_FALSE(read_next_solid_surf_from_temp_file_with_solid_info(&record, &number, &tag));

    control::injectFault("generate_surf_triangles");
    EXPECT_TRUE(surfaceCorners(control::findEntity(surface)).empty());
}

}  // namespace

// A save that runs out of space (here a file size limit) must leave the old
// part file and its mesh file as a pair: neither half of the new save may
// replace the old one.
TEST(SurfacesTest, ASaveThatRunsOutOfSpaceKeepsTheOldPair) {
    qortest::TempFolder folder;
    const std::string path = (folder / "part.json").string();
    std::vector<double> before;
    {
        control::HostScope host;
        before = surfaceCorners(control::findEntity(control::addSurface(square(3))));
        control::savePartFile(path);
    }
    control::HostScope host;
    control::addSurface(square(8));
    for (int i = 0; i < 200; ++i) {
        addOperation();  // makes the part file much larger than its mesh file
    }
    // Sizes of the new pair, from a save where space is plenty.
    fs::create_directory(folder / "sizes");
    control::savePartFile((folder / "sizes" / "part.json").string());
    const auto meshSize = fs::file_size(folder / "sizes" / "part.json.meshes.stl");
    const auto partSize = fs::file_size(folder / "sizes" / "part.json");
    ASSERT_LT(meshSize * 2, partSize);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The mesh file fits under the limit, the part file does not.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>((meshSize + partSize) / 2),
                           static_cast<rlim_t>((meshSize + partSize) / 2)};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            control::savePartFile(path);
            _exit(0);
        } catch (const PartFileError&) {
            _exit(1);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the save must fail with its error";

    for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().string().find(".saving"), std::string::npos) << entry.path();
    }
    control::HostScope reader;
    control::loadPartFile(path);
    ASSERT_NE(db_start(), nullptr);
    EXPECT_EQ(surfaceCorners(db_record(db_start())), before);
    EXPECT_EQ(control::operationCount(), 0u);
}

// The save's temporaries are its own: a link planted under a name an older
// save used (".saving", the process's number) is never written through, and
// the part file stays a plain file. What a killed save left goes.
TEST(SurfacesTest, ASaveWritesThroughNoLinkPlantedBesideItAndRemovesWhatAKilledOneLeft) {
    qortest::TempFolder folder;
    const fs::path victim = folder / "victim";
    std::ofstream(victim) << "keep";
    const std::string path = (folder / "part.json").string();
    std::vector<std::string> planted = {"part.json.saving", "part.json.meshes.stl.saving"};
    for (int n = 0; n < 8; ++n) {
        for (const char* name : {".part.json.", ".part.json.meshes.stl."}) {
            planted.push_back(name + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp");
        }
    }
    for (const std::string& name : planted) {
        fs::create_symlink(victim, folder / name);
    }
    const std::vector<std::string> killed = {".part.json.0123456789abcdef.tmp",
                                             ".part.json.meshes.stl.fedcba9876543210.tmp"};
    for (const std::string& name : killed) {
        std::ofstream(folder / name) << "half";
    }
    std::ofstream(folder / "other.json.saving") << "another part's";
    std::vector<double> saved;
    {
        control::HostScope host;
        saved = surfaceCorners(control::findEntity(control::addSurface(square(3))));
        control::savePartFile(path);
        control::savePartFile(path);  // the second time over the first
    }
    EXPECT_EQ(qortest::readFile(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_FALSE(fs::is_symlink(path + ".meshes.stl"));
    for (const std::string& name : planted) {
        // The fixed names of earlier saves are removed, the others left alone.
        EXPECT_EQ(fs::is_symlink(folder / name), !name.ends_with(".saving")) << name;
    }
    for (const std::string& name : killed) {
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    }
    EXPECT_TRUE(fs::exists(folder / "other.json.saving"));
    control::HostScope reader;
    control::loadPartFile(path);
    ASSERT_NE(db_start(), nullptr);
    EXPECT_EQ(surfaceCorners(db_record(db_start())), saved);
}

// Two processes saving into one folder at once: every save ends whole, and
// what stays is one save's part file with its own mesh file.
TEST(SurfacesTest, TwoSavesAtOnceLeaveOneWholePair) {
    qortest::TempFolder folder;
    const std::string path = (folder / "part.json").string();
    auto saver = [&](float z, int operations) {
        const pid_t child = fork();
        if (child != 0) {
            return child;
        }
        int failures = 0;
        try {
            control::HostScope host;
            control::addSurface(square(z));
            for (int i = 0; i < operations; ++i) {
                addOperation();
            }
            for (int i = 0; i < 40; ++i) {
                try {
                    control::savePartFile(path);
                } catch (const PartFileError&) {
                    ++failures;
                }
            }
        } catch (...) {
            _exit(2);
        }
        _exit(failures == 0 ? 0 : 1);
    };
    const pid_t first = saver(1, 2);
    const pid_t second = saver(5, 9);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    for (const pid_t child : {first, second}) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "every save succeeds";
    }
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
    control::HostScope reader;
    control::loadPartFile(path);
    ASSERT_NE(db_start(), nullptr);
    const std::vector<double> corners = surfaceCorners(db_record(db_start()));
    ASSERT_FALSE(corners.empty());
    const double z = corners[2];
    ASSERT_TRUE(z == 1 || z == 5) << z;
    EXPECT_EQ(control::operationCount(), z == 1 ? 2u : 9u)
        << "the part file and its mesh file are one save's";
}
