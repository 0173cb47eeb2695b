/*
 * Moves holders between HolderSpecification values and the host's TlHolder objects, which come
 * from tool library files, from the host's editor or from the assembly in a tool slot.
 * toHostHolder and fromHostHolder do the field copying for all of these paths. Library work goes
 * through OpenedLibrary, whose destructor closes the library. The Tool methods fetch an assembly
 * by slot, work on a clone and hand that to UpdateAssembly.
 */
#include "qor/mastercam/HolderLibrary.h"

#include "qor/mastercam/Tool.h"
#include "qor/tools/HolderSpecification.h"
#include "standins/mastercam/ToolLibrary.h"
#include "standins/mastercam/ToolSystem.h"

using namespace mastercam::Cnc::Tool;

namespace {

// A library opened for one call and closed on every way out.
class OpenedLibrary {
public:
    explicit OpenedLibrary(const std::u16string& path) { opened_ = system_.OpenLibrary(path, false, true); }
    ~OpenedLibrary() {
        if (opened_) {
            system_.CloseLibrary();
        }
    }
    OpenedLibrary(const OpenedLibrary&) = delete;
    OpenedLibrary& operator=(const OpenedLibrary&) = delete;

    bool isOpen() const { return opened_; }
    ToolLibrarySystem& operator*() { return system_; }
    ToolLibrarySystem* operator->() { return &system_; }
    // Closes now; false when the changes could not be written.
    bool close() {
        // Cleared before the call so that the destructor does not close the library a second time.
        opened_ = false;
        return system_.CloseLibrary();
    }

private:
    ToolLibrarySystem system_;
    bool opened_ = false;
};

// A linear search by identifier; null when no holder matches.
std::shared_ptr<TlHolder> findHolder(ToolLibrarySystem& library, const TlID& id) {
    for (const std::shared_ptr<TlHolder>& holder : library.GetAllTlHolders()) {
        if (holder->GetID() == id) {
            return holder;
        }
    }
    return nullptr;
}

}  // namespace

// Adds the sections behind those the host holder already has, so a caller that passes an existing
// holder must call ClearSegments first. The identifier is overwritten as well, even by an empty
// one, which browseAndSave has to make good.
void HolderSpecification::toHostHolder(TlHolder& holder) const {
    for (const Segment& section : sections_) {
        holder.AddSegment(section.first, section.second, section.third);
    }
    holder.SetID(TlID(id_));
    holder.SetName(name_);
    holder.SetLibraryName(library_);
    holder.SetDescription(description_);
    holder.SetIsMetric(metric_);
    holder.SetUpperConnectionSize(upperSize_);
    holder.SetUpperConnectionType(upperType_);
    holder.SetLowerConnectionSize(lowerSize_);
    holder.SetLowerConnectionType(lowerType_);
}

// The old sections are cleared first, so a value can be filled again without piling them up. The
// modified mark is not set here; newHolder and editHolder do that themselves.
bool HolderSpecification::fromHostHolder(const TlHolder& holder) {
    sections_.clear();
    for (const TlHolderSegment& segment : holder.GetSegments()) {
        // The order is end diameter, start diameter, length, and toHostHolder hands first, second
        // and third to AddSegment in turn. Both places must change together.
        sections_.push_back({segment.endDiameter, segment.startDiameter, segment.length});
    }
    id_ = holder.GetID().GetBytes();
    name_ = holder.GetName();
    library_ = holder.GetLibraryName();
    description_ = holder.GetDescription();
    metric_ = holder.GetIsMetric();
    lowerSize_ = holder.GetLowerConnectionSize();
    lowerType_ = holder.GetLowerConnectionType();
    upperSize_ = holder.GetUpperConnectionSize();
    upperType_ = holder.GetUpperConnectionType();
    return true;
}

size_t HolderLibrary::browseAndLoad(std::vector<HolderSpecification>& holders, std::u16string& path,
                                    bool browse) {
    // Works on a copy, so `path` takes the user's choice only once that library has opened and its
    // holders have been read.
    std::u16string chosen = path;
    if (browse) {
        ToolLibrarySystem::BrowseForToolLibraryToOpen(chosen);
    }
    OpenedLibrary library(chosen);
    if (!library.isOpen()) {
        return 0;
    }
    for (const std::shared_ptr<TlHolder>& holder : library->GetAllTlHolders()) {
        HolderSpecification value;
        value.fromHostHolder(*holder);
        // Replaces the library name copied from the host holder by the path just opened, because
        // resolveHolder later opens whatever this field holds.
        value.setLibrary(chosen);
        holders.push_back(std::move(value));
    }
    path = chosen;
    return holders.size();
}

bool HolderLibrary::browseAndSave(std::vector<HolderSpecification>& holders, const std::u16string& path,
                                  bool browse) {
    std::u16string chosen = path;
    if (browse) {
        ToolLibrarySystem::BrowseForToolLibraryToSave(chosen);
    }
    OpenedLibrary library(chosen);
    if (!library.isOpen()) {
        return false;
    }
    for (HolderSpecification& value : holders) {
        // Holders without the modified mark are passed over, so their stored versions are left
        // alone.
        if (!value.isModified()) {
            continue;
        }
        std::shared_ptr<TlHolder> holder = findHolder(*library, TlID(value.getId()));
        if (!holder) {
            holder = CreateITlAssemblyItemFactory().CreateHolder();
        } else {
            holder->ClearSegments();  // the value's sections replace the stored ones
        }
        // Taken before toHostHolder overwrites it: the identifier of the holder found in the
        // library, or the one the new holder was created with.
        const TlID made = holder->GetID();
        value.toHostHolder(*holder);
        if (holder->GetID() == TlID::EmptyID) {
            holder->SetID(made);  // a value without an identifier is a new holder, never the empty one
        }
        // Hands the identifier back to the caller's value, so that a later save finds this holder
        // by it instead of adding another.
        value.setId(holder->GetID().GetBytes());
        // Update is tried first, and Add follows when it answers false.
        if (!library->Update(*holder)) {
            library->Add(*holder);
        }
    }
    // Closed by hand because the result tells whether the changes were written; the destructor
    // would drop that answer.
    return library.close();
}

bool HolderLibrary::resolveHolder(std::shared_ptr<TlHolder>& holder, const HolderSpecification& value) {
    OpenedLibrary library(value.getLibrary());
    if (!library.isOpen()) {
        return false;
    }
    std::shared_ptr<TlHolder> found = findHolder(*library, TlID(value.getId()));
    if (!found) {
        return false;
    }
    // `holder` is assigned only on success. editHolder depends on this, since it passes in a new
    // holder to fall back on. The shared pointer keeps the object alive after the library is
    // closed on return.
    holder = found;
    return true;
}

bool HolderLibrary::newHolder(HolderSpecification& holder) {
    std::shared_ptr<TlHolder> made;
    if (!GetToolSystem().NewHolder(made)) {
        return false;
    }
    holder.fromHostHolder(*made);
    holder.setModified(true);
    holder.setName(made->GetName());
    return true;
}

bool HolderLibrary::editHolder(HolderSpecification& holder) {
    // Starts with a bare holder, which resolveHolder swaps for the library's own when the value's
    // library opens and holds its identifier. A holder that is in no library can thus be edited
    // too.
    std::shared_ptr<TlHolder> host = CreateITlAssemblyItemFactory().CreateHolder();
    if (resolveHolder(host, holder)) {
        host->ClearSegments();  // the value's sections replace the library's
    }
    holder.toHostHolder(*host);
    // When the editor answers false, the caller's value has not been touched, as it is read back
    // only afterwards.
    if (!GetToolSystem().EditHolder(host)) {
        return false;
    }
    holder.fromHostHolder(*host);
    holder.setModified(true);
    return true;
}

std::u16string HolderLibrary::currentLibraryPath() {
    return mastercam::ToolLibrary(nullptr, nullptr, nullptr);
}

bool HolderLibrary::findManufacturer(std::shared_ptr<TlManufacturer>& manufacturer,
                                     const std::array<uint8_t, 16>& id, const std::u16string& path) {
    OpenedLibrary library(path);
    if (!library.isOpen()) {
        return false;
    }
    for (const std::shared_ptr<TlManufacturer>& candidate : library->GetAllTlManufacturers()) {
        if (candidate->GetID() == TlID(id)) {
            // The output is set only on a match; a library that does not open or lacks the
            // identifier leaves it as it was.
            manufacturer = candidate;
            return true;
        }
    }
    return false;
}

bool HolderLibrary::assignToTool(const HolderSpecification& value, int32_t toolNumber) {
    std::shared_ptr<TlHolder> holder;
    // The value serves to find the holder by library and identifier. What the tool gets is the
    // holder as stored in the library, so changes to the value must be saved there before they can
    // show.
    return resolveHolder(holder, value) && GetToolSystem().AssignHolderToTool(*holder, toolNumber);
}

bool Tool::getHolder(uint32_t slot, HolderSpecification& holder) {
    std::shared_ptr<TlAssembly> assembly;
    // The slot lookup comes first, as `assembly` is null until it succeeds; the test for a main
    // holder then decides whether there is anything to read.
    if (!GetToolSystem().GetAssemblyBySlot(static_cast<int32_t>(slot), assembly) ||
        !assembly->HasMainHolder()) {
        return false;
    }
    return holder.fromHostHolder(*assembly->GetMainHolder());
}

// Works only on an assembly that already has a main holder; setHolder covers the other case.
bool Tool::replaceHolder(uint32_t slot, const HolderSpecification& holder) {
    std::shared_ptr<TlAssembly> assembly;
    if (!GetToolSystem().GetAssemblyBySlot(static_cast<int32_t>(slot), assembly) ||
        !assembly->HasMainHolder()) {
        return false;
    }
    std::shared_ptr<TlAssembly> copy = assembly->Clone();
    std::shared_ptr<TlHolder> main = copy->GetMainHolder();
    main->ClearSegments();  // the value's sections replace the old holder's
    holder.toHostHolder(*main);
    copy->SetMainHolder(main);
    return GetToolSystem().UpdateAssembly(*copy, 0);
}

bool Tool::setHolder(uint32_t slot, const HolderSpecification& holder) {
    std::shared_ptr<TlAssembly> assembly;
    if (!GetToolSystem().GetAssemblyBySlot(static_cast<int32_t>(slot), assembly)) {
        return false;
    }
    // replaceHolder looks the slot up again and reuses the existing holder object. Below, an
    // assembly without a main holder gets a newly created one, which has no old sections to clear.
    if (assembly->HasMainHolder()) {
        return replaceHolder(slot, holder);
    }
    std::shared_ptr<TlAssembly> copy = assembly->Clone();
    std::shared_ptr<TlHolder> main = CreateITlAssemblyItemFactory().CreateHolder();
    holder.toHostHolder(*main);
    copy->SetMainHolder(main);
    return GetToolSystem().UpdateAssembly(*copy, 0);
}
