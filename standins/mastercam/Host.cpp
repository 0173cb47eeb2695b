#include "standins/mastercam/Host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "platform/os/FileSystem.h"
#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/PartFileError.h"

namespace mastercam {

namespace {

struct AreaType {
    std::string section;
    int order;
    std::unique_ptr<HostArea> (*make)();
};

std::vector<AreaType>& areaTypes() {
    static std::vector<AreaType> types;
    return types;
}

// Slots in load order.
std::vector<size_t> loadOrder() {
    std::vector<size_t> order(areaTypes().size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [](size_t a, size_t b) { return areaTypes()[a].order < areaTypes()[b].order; });
    return order;
}

constexpr const char* kFormat = "qor host part";
constexpr int64_t kFormatVersion = 1;

std::atomic<Host*> installed{nullptr};
std::unique_ptr<Host>& installedOwner() {
    static std::unique_ptr<Host> owner;
    return owner;
}
std::mutex installLock;

}  // namespace

size_t registerHostArea(const char* section, int order, std::unique_ptr<HostArea> (*make)()) {
    areaTypes().push_back(AreaType{section, order, make});
    return areaTypes().size() - 1;
}

Host::Host() {
    for (const AreaType& type : areaTypes()) {
        areas_.push_back(type.make());
    }
}

Host::~Host() = default;

Host& Host::current() {
    Host* host = installed.load();
    if (host != nullptr) {
        return *host;
    }
    std::lock_guard guard(installLock);
    if (!installedOwner()) {
        installedOwner() = std::make_unique<Host>();
        installed.store(installedOwner().get());
    }
    return *installedOwner();
}

std::unique_ptr<Host> Host::install(std::unique_ptr<Host> host) {
    std::lock_guard guard(installLock);
    std::unique_ptr<Host> previous = std::move(installedOwner());
    installedOwner() = std::move(host);
    installed.store(installedOwner().get());
    return previous;
}

int32_t Host::now() const {
    if (fixedTime_) {
        return *fixedTime_;
    }
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<int32_t>(seconds.count());
}

void Host::logCall(std::string line) { calls_.push_back(std::move(line)); }

void Host::injectFault(const std::string& name, int nth) { faults_[name].push_back(callCounts_[name] + nth); }

bool Host::shouldFail(const std::string& name) {
    int count = ++callCounts_[name];
    auto found = faults_.find(name);
    if (found == faults_.end()) {
        return false;
    }
    auto& nths = found->second;
    auto hit = std::find(nths.begin(), nths.end(), count);
    if (hit == nths.end()) {
        return false;
    }
    nths.erase(hit);
    return true;
}

void Host::dropOperation(int32_t id) {
    for (auto& area : areas_) {
        area->dropOperation(*this, id);
    }
}

namespace {

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The writer's bytes under a fresh temporary name beside the target, created
// exclusively (never through a link or over a file planted there) and synced,
// as they come: a part's mesh file of many megabytes is never held in memory
// whole. A writer that fails by itself gives no system error.
bool writeTemporary(const std::string& target, const std::function<bool(std::ostream&)>& write,
                    std::string& temporary, uint32_t& error) {
    error = platform::writeTemporaryBeside(target, write, 0666, temporary);
    if (error == platform::kWriterFailed) {
        error = 0;
        return false;
    }
    return error == 0;
}

// Holds the folder's advisory lock for its scope: saves into one folder put
// their sets of files in place one after the other, so no part file is paired
// with another save's side files.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// A killed save's files beside `target`: its temporaries (".NAME.<16
// hexadecimal digits>.tmp") and the fixed "NAME.saving" of earlier versions.
void removeLeftoversOf(const std::string& target) {
    const std::string folder = folderOf(target);
    const std::string name = target.substr(folder.size());
    const std::string prefix = "." + name + ".";
    std::vector<platform::FolderEntry> entries;
    if (platform::listFolder(folder.empty() ? "." : folder, entries) != 0) {
        return;
    }
    for (const platform::FolderEntry& entry : entries) {
        const std::string& found = entry.name;
        const bool temporary =
            found.size() == prefix.size() + 16 + 4 && found.starts_with(prefix) && found.ends_with(".tmp") &&
            std::all_of(found.begin() + static_cast<std::ptrdiff_t>(prefix.size()), found.end() - 4,
                        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
        if (!entry.isFolder && (temporary || found == name + ".saving")) {
            platform::deleteFile(folder + found);
        }
    }
}

std::string failureText(const std::string& target, uint32_t error) {
    std::string text = "cannot write " + target;
    if (error != 0) {
        text += " (system error " + std::to_string(error) + ")";
    }
    return text;
}

}  // namespace

void Host::savePartFile(const std::string& path) const {
    partFilePath_ = path;
    PartFileSave save{*this, path, {}};
    picojson::object sections;
    for (size_t slot : loadOrder()) {
        if (!areas_[slot]->inPartFile()) {
            continue;
        }
        PartFileSection section(areaTypes()[slot].section, {});
        section.setSave(&save);
        areas_[slot]->save(section);
        section.setSave(nullptr);
        sections[section.name()] = picojson::value(section.object());
    }
    picojson::object root;
    root["format"] = picojson::value(std::string(kFormat));
    root["version"] = picojson::value(kFormatVersion);
    root["sections"] = picojson::value(sections);

    // Every file goes to a temporary name beside its target first; only when
    // all are complete are they renamed into place, side files before the part
    // file. A failure (a full disk) leaves the old set as it was.
    std::vector<std::pair<std::string, std::function<bool(std::ostream&)>>> files;  // target, writer
    const std::string folder = folderOf(path);
    for (PartFileSideFile& side : save.sideFiles) {
        files.emplace_back(folder + side.name, std::move(side.write));
    }
    const std::string text = picojson::value(root).serialize(true);
    files.emplace_back(path, [&text](std::ostream& out) {
        return static_cast<bool>(out.write(text.data(), static_cast<std::streamsize>(text.size())));
    });
    // Each save has temporaries of its own, and saves into one folder take
    // turns: each puts a whole set in place, the last one's staying. Under the
    // folder's lock no other save is under way, so what a killed one left
    // beside these targets goes first.
    const FolderLock lock(folder);
    for (const auto& file : files) {
        removeLeftoversOf(file.first);
    }
    std::vector<std::string> temporaries;
    auto removeTemporaries = [&] {
        for (const std::string& temporary : temporaries) {
            platform::deleteFile(temporary);
        }
    };
    for (const auto& [target, write] : files) {
        std::string temporary;
        uint32_t error = 0;
        if (!writeTemporary(target, write, temporary, error)) {
            removeTemporaries();
            throw PartFileError(failureText(target, error));
        }
        temporaries.push_back(std::move(temporary));
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (const uint32_t error = platform::moveFile(temporaries[i], files[i].first, true); error != 0) {
            removeTemporaries();
            throw PartFileError(failureText(files[i].first, error));
        }
    }
}

void Host::loadPartFile(const std::string& path) {
    // A folder opens as a stream that fails at its first read.
    std::error_code notFolder;
    if (std::filesystem::is_directory(path, notFolder)) {
        throw PartFileError("cannot open the part file " + path + ": it is a folder");
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int cause = errno;
        throw PartFileError("cannot open the part file " + path +
                            (cause != 0 ? ": " + std::string(std::strerror(cause)) : std::string()));
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    picojson::value root;
    std::string error;
    try {
        error = picojson::parse(root, buffer.str());
    } catch (const std::overflow_error&) {
        // The parser refuses a number beyond the range of a double this way.
        error = "a number is out of range";
    }
    if (!error.empty()) {
        throw PartFileError(path + ": not a part file: " + error);
    }
    if (!root.is<picojson::object>() || !root.contains("format") || !root.get("format").is<std::string>() ||
        root.get("format").get<std::string>() != kFormat) {
        throw PartFileError(path + ": not a part file");
    }
    if (!root.get("version").is<int64_t>() || root.get("version").get<int64_t>() != kFormatVersion) {
        throw PartFileError(path + ": unknown part file version");
    }
    const picojson::value& sections = root.get("sections");
    if (!sections.is<picojson::object>()) {
        throw PartFileError(path + ": the part file has no sections");
    }

    // Everything is read into a fresh host first; only a complete load replaces the state.
    Host loaded;
    loaded.partFilePath_ = path;
    for (size_t slot : loadOrder()) {
        if (!loaded.areas_[slot]->inPartFile()) {
            continue;
        }
        const std::string& name = areaTypes()[slot].section;
        picojson::object object;
        if (sections.contains(name)) {
            if (!sections.get(name).is<picojson::object>()) {
                throw PartFileError(path + ": section " + name + " is not an object");
            }
            object = sections.get(name).get<picojson::object>();
        }
        try {
            loaded.areas_[slot]->load(PartFileSection(name, std::move(object)), loaded);
        } catch (const PartFileError& e) {
            throw PartFileError(path + ": " + e.what());
        }
    }
    partFilePath_ = path;
    for (size_t slot = 0; slot < areas_.size(); ++slot) {
        if (areas_[slot]->inPartFile()) {
            std::swap(areas_[slot], loaded.areas_[slot]);
        } else {
            areas_[slot]->partFileLoaded(path);
        }
    }
}

}  // namespace mastercam
