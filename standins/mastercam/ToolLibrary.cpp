/*
 * Keeps a tool library in memory between opening and closing, and stores it as a JSON file.
 * Opening parses the file into holders, assemblies and manufacturers; the getters hand out copies,
 * and changes come back only through Update and Add, which mark the library as changed. The file
 * is written when a changed, writable library is closed. Dialogs are played by scripts queued in
 * the host's ToolSystemArea, and the tool picker button joins the two: it browses, opens, picks
 * and stores one assembly in the tool system.
 */
#include "standins/mastercam/ToolLibrary.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/os/FileSystem.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/PartFileError.h"
#include "standins/mastercam/ToolSystemArea.h"
#include "standins/mastercam/ToolSystemControl.h"
#include "standins/mastercam/ToolSystemJson.h"

namespace mastercam {

namespace {

// Written by Library::text and compared by Library::read, so changing either constant makes
// existing library files unreadable.
constexpr const char* kFormat = "qor tool library";
constexpr int64_t kVersion = 1;

std::string fileName(const std::u16string& path) { return toUtf8(path); }

// The host tells the user itself when a library cannot be read or written.
void reportError(const std::string& error) {
    MessageBoxOk(nullptr, utf8ToUtf16(error).c_str(), u"Tool library");
}

// Runs the next library browser script; true when it chose another path.
bool browse(std::u16string& path, const char* dialog) {
    HostLock host;
    auto& queue = host->area<ToolSystemArea>().libraryBrowser;
    host->logCall(std::string(dialog) + (queue.empty() ? " cancelled" : " scripted"));
    if (queue.empty()) {
        return false;
    }
    // The script is taken off the queue before it runs and is used up even when it leaves the path
    // alone, which counts as a cancelled dialog. For example, a script that sets the path to its
    // present value gives false.
    auto script = std::move(queue.front());
    queue.pop_front();
    std::u16string chosen = path;
    script(chosen);
    if (chosen == path) {
        return false;
    }
    path = chosen;
    return true;
}

template <class Object>
std::vector<PartFileSection> putAll(const std::vector<std::shared_ptr<Object>>& objects,
                                    void (*put)(PartFileSection&, const Object&)) {
    std::vector<PartFileSection> items;
    for (const auto& object : objects) {
        PartFileSection item("library", {});
        put(item, *object);
        items.push_back(std::move(item));
    }
    return items;
}

void putManufacturer(PartFileSection& out, const Cnc::Tool::TlManufacturer& manufacturer) {
    Cnc::Tool::TlHolder carrier;  // the object fields are written the same way for every kind
    carrier.SetID(manufacturer.GetID());
    carrier.SetName(manufacturer.GetName());
    carrier.SetDescription(manufacturer.GetDescription());
    putHolder(out, carrier);
}

}  // namespace

namespace Cnc::Tool {

TlManufacturer::~TlManufacturer() = default;

// The contents of one open library. CloseLibrary writes it only when `changed` is set and
// `readOnly` is not.
struct ToolLibrarySystem::Library {
    std::u16string path;
    bool readOnly = false;
    bool changed = false;
    std::vector<std::shared_ptr<TlHolder>> holders;
    std::vector<std::shared_ptr<TlAssembly>> assemblies;
    std::vector<std::shared_ptr<TlManufacturer>> manufacturers;

    // Fills the lists by appending, so it expects a fresh Library. It throws PartFileError on a
    // bad file, possibly after some lists are filled; OpenLibrary then drops the whole object.
    // `name` only serves the messages.
    void read(const std::string& name, const std::string& text) {
        picojson::value root;
        std::string error;
        try {
            error = picojson::parse(root, text);
        } catch (const std::overflow_error&) {
            // The parser refuses a number beyond the range of a double this way.
            error = "a number is out of range";
        }
        if (!error.empty()) {
            throw PartFileError(name + ": not a tool library: " + error);
        }
        if (!root.is<picojson::object>()) {
            throw PartFileError(name + ": not a tool library");
        }
        PartFileSection in(name, root.get<picojson::object>());
        // The type is tested before getText runs, so a missing format, one that is not a string
        // and a wrong one all end in the same message.
        if (!in.has("format") || !root.get("format").is<std::string>() || in.getText("format") != kFormat) {
            throw PartFileError(name + ": not a tool library");
        }
        // Only an exact match is accepted: with kVersion 1, a file of version 0 or 2 is refused
        // before its objects are read.
        if (in.getInteger("version") != kVersion) {
            throw PartFileError(name + ": unknown tool library version");
        }
        for (const PartFileSection& item : in.getObjects("holders")) {
            holders.push_back(getHolder(item));
        }
        for (const PartFileSection& item : in.getObjects("tools")) {
            assemblies.push_back(getAssembly(item));
        }
        // The reverse of putManufacturer: each entry is parsed as a holder, and only its ID, name
        // and description are kept.
        for (const PartFileSection& item : in.getObjects("manufacturers")) {
            std::shared_ptr<TlHolder> carrier = getHolder(item);
            auto manufacturer = std::make_shared<TlManufacturer>();
            manufacturer->SetID(carrier->GetID());
            manufacturer->SetName(carrier->GetName());
            manufacturer->SetDescription(carrier->GetDescription());
            manufacturers.push_back(manufacturer);
        }
    }

    // The keys must stay the same as those read looks for, above all "tools", which holds the
    // assemblies.
    std::string text() const {
        PartFileSection out("library", {});
        out.putText("format", kFormat);
        out.put("version", kVersion);
        out.putObjects("holders", putAll<TlHolder>(holders, &putHolder));
        out.putObjects("tools", putAll<TlAssembly>(assemblies, &putAssembly));
        out.putObjects("manufacturers", putAll<TlManufacturer>(manufacturers, &putManufacturer));
        return picojson::value(out.object()).serialize(true);
    }
};

ToolLibrarySystem::ToolLibrarySystem() = default;

// Destroying the object with a library open still writes pending changes. A failed write then
// shows only in the message box, as the result is dropped.
ToolLibrarySystem::~ToolLibrarySystem() {
    if (library_) {
        CloseLibrary();
    }
}

// Closes the library that was open first, writing its changes, so after a failed open no library
// is open at all.
bool ToolLibrarySystem::OpenLibrary(const std::u16string& path, bool readOnly, bool create) {
    HostLock host;
    std::string name = fileName(path);
    host->logCall("OpenLibrary " + name);
    if (library_) {
        CloseLibrary();
    }
    auto library = std::make_unique<Library>();
    library->path = path;
    library->readOnly = readOnly;
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        // With `create`, a file that cannot be opened becomes an empty library, but an empty path
        // is an error even then. Nothing is on disk until CloseLibrary, and a library also opened
        // with `readOnly` is never written.
        if (!create || path.empty()) {
            error_ = "cannot open the tool library " + name;
            reportError(error_);
            return false;
        }
        library->changed = true;  // a new library is written when closed
    } else {
        std::stringstream buffer;
        buffer << in.rdbuf();
        try {
            library->read(name, buffer.str());
        } catch (const PartFileError& error) {
            error_ = error.what();
            reportError(error_);
            return false;
        }
    }
    error_.clear();
    // Handed over only after a complete read, so a partly read library never becomes visible to
    // the other methods.
    library_ = std::move(library);
    return true;
}

// Answers true when the library was written or needed no writing, false when none was open or the
// write failed.
bool ToolLibrarySystem::CloseLibrary() {
    if (!library_) {
        return false;
    }
    // Ownership moves out first, so the library counts as closed whatever follows. After a failed
    // write the changes are gone, and calling again answers false.
    std::unique_ptr<Library> library = std::move(library_);
    HostLock host;
    std::string name = fileName(library->path);
    host->logCall("CloseLibrary " + name);
    if (!library->changed || library->readOnly) {
        return true;
    }
    // Through a temporary of its own, created exclusively and renamed over the library.
    if (const uint32_t error = platform::replaceFile(name, library->text(), 0666); error != 0) {
        error_ = "cannot write the tool library " + name + " (system error " + std::to_string(error) + ")";
        reportError(error_);
        return false;
    }
    return true;
}

bool ToolLibrarySystem::IsOpen() const { return library_ != nullptr; }

const std::string& ToolLibrarySystem::GetLastError() const { return error_; }

// Copies through the copy constructor of Object itself, for objects stored as exactly that type.
template <class Object>
std::vector<std::shared_ptr<Object>> copies(const std::vector<std::shared_ptr<Object>>& objects) {
    std::vector<std::shared_ptr<Object>> result;
    for (const auto& object : objects) {
        result.push_back(std::make_shared<Object>(*object));
    }
    return result;
}

// Clones of objects whose copies keep their own type (holders, assemblies).
template <class Object>
std::vector<std::shared_ptr<Object>> clones(const std::vector<std::shared_ptr<Object>>& objects) {
    std::vector<std::shared_ptr<Object>> result;
    for (const auto& object : objects) {
        result.push_back(object->Clone());
    }
    return result;
}

// The caller may change the results freely, since they are separate objects and outlive
// CloseLibrary. With no library open the list is empty.
std::vector<std::shared_ptr<TlHolder>> ToolLibrarySystem::GetAllTlHolders() const {
    return library_ ? clones(library_->holders) : std::vector<std::shared_ptr<TlHolder>>();
}

std::vector<std::shared_ptr<TlAssembly>> ToolLibrarySystem::GetAllTlAssemblies() const {
    return library_ ? clones(library_->assemblies) : std::vector<std::shared_ptr<TlAssembly>>();
}

std::vector<std::shared_ptr<TlManufacturer>> ToolLibrarySystem::GetAllTlManufacturers() const {
    return library_ ? copies(library_->manufacturers) : std::vector<std::shared_ptr<TlManufacturer>>();
}

// Replaces the first stored holder with the same ID by a clone. An unknown ID answers false and
// leaves `changed` as it was; Update never adds.
bool ToolLibrarySystem::Update(const TlHolder& holder) {
    if (!library_ || library_->readOnly) {
        return false;
    }
    for (auto& stored : library_->holders) {
        if (stored->GetID() == holder.GetID()) {
            stored = holder.Clone();
            library_->changed = true;
            return true;
        }
    }
    return false;
}

// Holder IDs stay unique here: adding a holder whose ID is already stored answers false, and
// Update is the way to replace it.
bool ToolLibrarySystem::Add(const TlHolder& holder) {
    if (!library_ || library_->readOnly) {
        return false;
    }
    for (const auto& stored : library_->holders) {
        if (stored->GetID() == holder.GetID()) {
            return false;
        }
    }
    library_->holders.push_back(holder.Clone());
    library_->changed = true;
    return true;
}

// An assembly without a main tool is refused. IDs are not compared, so adding the same assembly
// twice stores two clones.
bool ToolLibrarySystem::Add(const TlAssembly& assembly) {
    if (!library_ || library_->readOnly || !assembly.GetMainToolMill()) {
        return false;
    }
    library_->assemblies.push_back(assembly.Clone());
    library_->changed = true;
    return true;
}

bool ToolLibrarySystem::Add(const TlManufacturer& manufacturer) {
    if (!library_ || library_->readOnly) {
        return false;
    }
    library_->manufacturers.push_back(std::make_shared<TlManufacturer>(manufacturer));
    library_->changed = true;
    return true;
}

bool ToolLibrarySystem::BrowseForToolLibraryToOpen(std::u16string& path) {
    return browse(path, "BrowseForToolLibraryToOpen");
}

bool ToolLibrarySystem::BrowseForToolLibraryToSave(std::u16string& path) {
    return browse(path, "BrowseForToolLibraryToSave");
}

}  // namespace Cnc::Tool

// A null `set` only reads the current path. The pointer belongs to the host's string, so a later
// call that sets a path can invalidate it; copy the text to keep it.
const char16_t* ToolLibrary(const char16_t* set, void*, void*) {
    HostLock host;
    std::u16string& current = host->area<ToolSystemArea>().currentLibrary;
    if (set != nullptr) {
        current = set;
    }
    return current.c_str();
}

void CToolProp::OnSelectLibToolPb() {
    using namespace Cnc::Tool;
    std::u16string path = ToolLibrary(nullptr, nullptr, nullptr);
    // The answer is ignored on purpose of flow: a cancelled browse leaves `path` as it was, and
    // the current library is opened instead.
    ToolLibrarySystem::BrowseForToolLibraryToOpen(path);
    ToolLibrarySystem library;
    // Opened read-only and without `create`, so picking a tool can neither change nor create a
    // library file.
    if (!library.OpenLibrary(path, true, false)) {
        return;
    }
    std::vector<std::shared_ptr<TlAssembly>> tools = library.GetAllTlAssemblies();
    library.CloseLibrary();
    HostLock host;
    auto& queue = host->area<ToolSystemArea>().libraryToolPicker;
    host->logCall(std::string("OnSelectLibToolPb") + (queue.empty() ? " cancelled" : " scripted"));
    if (queue.empty()) {
        return;
    }
    auto script = std::move(queue.front());
    queue.pop_front();
    // The script gets the number of tools and answers an index. With 3 tools, 0 to 2 pick one,
    // while -1 or 3 ends without storing anything.
    int picked = script(tools.size());
    if (picked < 0 || static_cast<size_t>(picked) >= tools.size()) {
        return;
    }
    std::shared_ptr<TlAssembly> tool = tools[static_cast<size_t>(picked)];
    // `tool` is a clone, so resetting its IDs and slot leaves the library untouched. Both must
    // happen before StoreAssembly, or the library's slot number would go along.
    tool->ResetIDs();
    tool->SetSlot(0);
    GetToolSystem().StoreAssembly(*tool);
}

namespace control {

void queueToolEditor(std::function<bool(Cnc::Tool::TlToolMill&)> script) {
    HostLock host;
    host->area<ToolSystemArea>().toolEditor.push_back(std::move(script));
}

void queueHolderEditor(std::function<bool(Cnc::Tool::TlHolder&)> script) {
    HostLock host;
    host->area<ToolSystemArea>().holderEditor.push_back(std::move(script));
}

// Each browse uses one script, in the order queued; with none left, the dialog counts as
// cancelled.
void queueLibraryBrowser(std::function<void(std::u16string&)> script) {
    HostLock host;
    host->area<ToolSystemArea>().libraryBrowser.push_back(std::move(script));
}

void queueLibraryToolPick(std::function<int(size_t)> script) {
    HostLock host;
    host->area<ToolSystemArea>().libraryToolPicker.push_back(std::move(script));
}

// Counts the scripts still waiting in the four queues, so a test can check that every dialog it
// prepared was really opened.
size_t pendingToolSystemScripts() {
    HostLock host;
    const ToolSystemArea& area = host->area<ToolSystemArea>();
    return area.toolEditor.size() + area.holderEditor.size() + area.libraryBrowser.size() +
           area.libraryToolPicker.size();
}

}  // namespace control

}  // namespace mastercam
