#pragma once
// The tool system's state inside the host: assemblies by slot, the holder
// database and the scripts of the tool and holder editors and the tool-library
// dialogs. Internal to the host library.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "standins/mastercam/Host.h"
#include "standins/mastercam/ToolSystem.h"

namespace mastercam {

class ToolSystemArea final : public HostArea {
public:
    std::map<int32_t, std::shared_ptr<Cnc::Tool::TlAssembly>> assemblies;
    std::map<int32_t, tp_holder> holders;
    int32_t nextHolderId = 1;
    std::u16string currentLibrary;
    // The tools CreateTool made that no assembly stored yet: stored without
    // feeds, they get the host's.
    std::vector<Cnc::Tool::TlID> createdTools;

    std::deque<std::function<bool(Cnc::Tool::TlToolMill&)>> toolEditor;
    std::deque<std::function<bool(Cnc::Tool::TlHolder&)>> holderEditor;
    std::deque<std::function<void(std::u16string&)>> libraryBrowser;
    std::deque<std::function<int(size_t)>> libraryToolPicker;

    // The first slot from 1 up that holds no assembly and no classic record.
    int32_t firstFreeSlot(Host& host) const;
    // Puts a copy of the assembly into its slot and the slot's classic record
    // into the host's tool table.
    void place(Host& host, const Cnc::Tool::TlAssembly& assembly);
    void remove(Host& host, int32_t slot);

    void save(PartFileSection& out) const override;
    void load(const PartFileSection& in, Host& host) override;
};

// A tool assembly made from a classic record: the kind its code names, the
// record's sizes, numbers, texts and operation values.
std::shared_ptr<Cnc::Tool::TlAssembly> assemblyFromRecord(const tp_tool& record);

}  // namespace mastercam
