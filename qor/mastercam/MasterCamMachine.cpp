// The host's machine group seen from the add-in: milling kinds, tool offset
// numbering, feeds, stock and post processor.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "base/CodePage.h"
#include "base/system/Files.h"
#include "geometry/BoundingBox3D.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/StockCylinder.h"
#include "standins/mastercam/MachineGroups.h"
#include "standins/mastercam/Modules.h"
#include "standins/mastercam/StockWriters.h"

using mastercam::op_group;

namespace {

// The control of the active group's machine, when the group, the machine
// (looked up by name in the host) and its control all exist.
struct Control {
    bool found = false;
    mastercam::nc_path_ctrl path{};
    mastercam::control_type type{};
};

// The path record is filled first, and the type is not asked for if that fails. path may therefore
// hold data while found is false, so callers test found before reading either.
Control activeControl() {
    Control control;
    mastercam::CCNCMachine* machine = MasterCam::getActiveMachine();
    if (machine == nullptr) {
        return control;
    }
    auto params = std::make_unique<mastercam::cnc_machine_type>();
    machine->GetParams(params.get());
    control.found = mastercam::CControlInterface::GetControlNcPath(*params, &control.path) &&
                    mastercam::CControlInterface::GetControl(*params, &control.type);
    return control;
}

bool machineKindIs(std::initializer_list<int> kinds) {
    op_group* group = MasterCam::getActiveMachineGroup();
    if (group == nullptr) {
        return false;
    }
    for (int kind : kinds) {
        if (group->machine_kind == kind) {
            return true;
        }
    }
    return false;
}

// The group's stock box, the zero box without one.
BoundingBox3D stockBox(const op_group* group) {
    const BoundingBox3D zero = MasterCam::makeBox(Vector3D(), Vector3D());
    if (group == nullptr) {
        return zero;
    }
    switch (group->stock_kind) {
        case mastercam::STOCK_BOX:
            for (double size : group->stock_size) {
                // The negated comparison also rejects NaN, which size <= 1e-9 would let through.
                // One flat side is enough: sizes 100, 50 and 0 give the zero box.
                if (!(size > 1e-9)) {
                    return zero;
                }
            }
            break;
        case mastercam::STOCK_CYLINDER:
        case mastercam::STOCK_SOLID:
            break;
        // Stock from a file ends here too, and so reports the zero box even when a file is named.
        default:
            return zero;
    }
    auto point = [group](int i) {
        return Vector3D(group->outline[i][0], group->outline[i][1], group->outline[i][2]);
    };
    // Starting from the first outline point keeps the origin out of the box unless the stock
    // reaches it. The loop then adds points 1 to 23.
    BoundingBox3D box(point(0));
    for (int i = 1; i < 24; ++i) {
        box.extend(point(i));
    }
    return box;
}

// Stops at the capacity, so a fixed array filled to its last character without a terminator is not
// read past its end.
size_t textLength(const char16_t* text, size_t capacity) {
    size_t length = 0;
    while (length < capacity && text[length] != 0) {
        ++length;
    }
    return length;
}

}  // namespace

op_group* MasterCam::getActiveMachineGroup() { return mastercam::GroupsMachineGroup(nullptr); }

bool MasterCam::hasActiveMachineGroup() { return getActiveMachineGroup() != nullptr; }

// Resolves the host's function by its decorated name and hands it the group's machine id. The cast
// has to agree with the signature behind that name, since nothing checks it at run time.
mastercam::CCNCMachine* MasterCam::getActiveMachine() {
    op_group* group = getActiveMachineGroup();
    void* symbol =
        mastercam::findSymbol(mastercam::HOST_EXECUTABLE, "?OMgetOpMachine@@YAPAVCCNCMachine@@J@Z");
    if (group == nullptr || symbol == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<mastercam::OMgetOpMachineFunction>(symbol)(group->machine_id);
}

// Without a machine or a control, and for another control kind, the machine
// kind of the group decides.
bool MasterCam::isMillingGroupA() {
    Control control = activeControl();
    // The control kind can only add a yes; it never overrules the group. With control kind 1 and
    // machine kind 0 this is true through the group, and isMillingGroupB is true through the
    // control, so the two do not exclude each other.
    return (control.found && (control.type.kind == 0 || control.type.kind == 4)) || machineKindIs({0});
}

bool MasterCam::isMillingGroupB() {
    Control control = activeControl();
    return (control.found && control.type.kind == 1) || machineKindIs({5});
}

bool MasterCam::isMillingGroupKind() { return machineKindIs({0, 1, 5}); }

bool MasterCam::useToolNumberForOffsets() {
    Control control = activeControl();
    return control.found && control.path.offsets_from_tool == 0;
}

int32_t MasterCam::getLengthOffsetAdd() {
    Control control = activeControl();
    return control.found ? control.path.length_offset_add : 0;
}

int32_t MasterCam::getDiameterOffsetAdd() {
    Control control = activeControl();
    return control.found ? control.path.diameter_offset_add : 0;
}

bool MasterCam::isFeedCalculationFromTool() {
    op_group* group = getActiveMachineGroup();
    return group != nullptr && group->feeds_from_tool != 0;
}

bool MasterCam::useNextFreeToolNumber() {
    op_group* group = getActiveMachineGroup();
    return group != nullptr && group->next_free_tool != 0;
}

BoundingBox3D MasterCam::getBoundingBoxOfStock() { return stockBox(getActiveMachineGroup()); }

// Group id 0 falls back to the active group. If the look-up by id gives null, the result is the
// zero box, because stockBox accepts null.
BoundingBox3D MasterCam::getBoundingBoxOfStock(uint32_t operationId) {
    const int32_t groupId = mastercam::Operation(operationId).getGroupId();
    return stockBox(groupId == 0 ? getActiveMachineGroup() : mastercam::GroupsMachineGroupById(groupId));
}

// Does not look at the stock kind, so the values describe a cylinder only when isStockCylinder
// holds. Without a group the default StockCylinder comes back.
StockCylinder MasterCam::getStockCylinder() {
    StockCylinder cylinder;
    op_group* group = getActiveMachineGroup();
    if (group != nullptr) {
        cylinder.base = Vector3D(group->cylinder_base[0], group->cylinder_base[1], group->cylinder_base[2]);
        // The first size is the diameter: 50 gives a radius of 25.
        cylinder.radius = group->stock_size[0] * 0.5;
        cylinder.length = group->stock_size[1];
        cylinder.axis = group->cylinder_axis;
    }
    return cylinder;
}

bool MasterCam::isStockCylinder() {
    op_group* group = getActiveMachineGroup();
    return group != nullptr && group->stock_kind == mastercam::STOCK_CYLINDER;
}

bool MasterCam::isStockSolid() {
    op_group* group = getActiveMachineGroup();
    return group != nullptr && group->stock_kind == mastercam::STOCK_SOLID && group->stock_solid > 0;
}

bool MasterCam::isStockFile() {
    op_group* group = getActiveMachineGroup();
    return group != nullptr && group->stock_kind == mastercam::STOCK_FILE && group->stock_file[0] != 0;
}

int32_t MasterCam::getStockSolid() {
    op_group* group = getActiveMachineGroup();
    return group != nullptr ? group->stock_solid : -1;
}

std::u16string MasterCam::getStockFileName() {
    op_group* group = getActiveMachineGroup();
    if (group == nullptr) {
        return std::u16string();
    }
    return std::u16string(group->stock_file, textLength(group->stock_file, std::size(group->stock_file)));
}

bool MasterCam::writeStockModelStl(uint32_t operationId, const std::u16string& path) {
    return mastercam::pl2CreateSTLFileFromStockModelOperation(static_cast<int32_t>(operationId),
                                                              path.c_str());
}

bool MasterCam::writeSolidStl(const std::u16string& path, double tolerance, const char* name, int32_t solid) {
    // The host writes into memory; the file is put in place whole, through a
    // temporary of its own that follows no link.
    char* bytes = nullptr;
    size_t size = 0;
    // The C library allocates and grows this buffer; bytes and size are dependable only after a
    // flush or close, and the caller frees the memory.
    std::FILE* file = ::open_memstream(&bytes, &size);
    if (file == nullptr) {
        return false;
    }
    const bool written = mastercam::wr_stl(file, tolerance, name, solid, false, true, false, true, true);
    // Closing comes before bytes is read or owned: it flushes the rest, and the buffer may move
    // while it grows. It also runs when the writer failed, so the stream is not leaked.
    const bool closed = std::fclose(file) == 0;
    const std::unique_ptr<char, decltype(&std::free)> owned(bytes, &std::free);
    // An existing file at the path is replaced only after both the export and the close succeeded;
    // replaceFile reports success as 0.
    return written && closed && replaceFile(path, std::string_view(bytes, size)) == 0;
}

// Centre (0, 0, 0) with size (10, 20, 30) gives the corners (-5, -10, -15) and (5, 10, 15).
BoundingBox3D MasterCam::makeBox(const Vector3D& center, const Vector3D& size) {
    return BoundingBox3D(center - size * 0.5, center + size * 0.5);
}

std::string MasterCam::getPostProcessorFileName() {
    const char16_t* path = mastercam::PostProcFile(nullptr, nullptr, nullptr, nullptr);
    return path != nullptr ? toNarrow(std::u16string_view(path)) : std::string();
}

bool MasterCam::runPost(const std::u16string& first, const std::u16string& second) {
    getActiveMachineGroup();
    return mastercam::run_post_exe_dll(u"", first.c_str(), u"", second.c_str()) != 0;
}
