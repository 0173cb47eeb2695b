/*
 * Copies the text values of one unit's defaults between the current user's registry and a JSON
 * file. Export gathers them into one JSON object, serialises it and passes the bytes to a stream
 * that must be committed before the export counts as done. Import works in stages, each able to
 * end it: open the key and the file, decode the bytes, parse, check and convert the members, and
 * only then write to the key. Failures found along these paths come back as false.
 */
#include "qor/document/DefaultsExchange.h"

#include <picojson.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/NativePath.h"
#include "base/ReplacingFileOutputStream.h"
#include "base/system/Registry.h"
#include "qor/document/DefaultParameters.h"

namespace {

RegistryKey openDefaults(int32_t unit, RegistryKey::Access access) {
    return RegistryKey::open(RegistryKey::kCurrentUser, getDefaultsKeyPath(unit), access,
                             RegistryKey::kDefaultView);
}

// A name the settings store can hold as a value name.
bool isValueName(const std::u16string& name) {
    // The length counts UTF-16 units. Registry calls take names that end at the first null, so a
    // name with U+0000 inside would be cut short there. An empty name passes.
    return name.size() <= platform::kMaximumValueNameLength && name.find(u'\0') == std::u16string::npos;
}

// The files keep the line ends they had on the system that first wrote them.
std::string withCrLf(const std::string& text) {
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Puts a carriage return before each line feed without looking at the character before it,
        // so the input must have bare line feeds. The serialiser gives that: a line feed inside a
        // string is escaped as a backslash and "n", so only line ends between the members change.
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

}  // namespace

bool exportDefaultsToFile(int32_t unit, const std::u16string& path) {
    const RegistryKey key = openDefaults(unit, RegistryKey::kRead);
    picojson::object members;
    for (const std::u16string& name : key.getValueNames()) {
        const Validified<std::u16string> text = key.getText(name);
        if (text.isValid()) {
            members[toUTF8(name)] = picojson::value(toUTF8(*text));
        }
    }
    const std::string json = withCrLf(picojson::value(members).serialize(true));
    try {
        // The old file stays whole until the new one is written.
        ReplacingFileOutputStream out(path);
        for (size_t done = 0; done < json.size();) {
            const size_t written = out.write(json.data() + done, json.size() - done);
            // A write that takes nothing would keep this loop running for ever; leaving here also
            // skips the commit.
            if (written == 0) {
                return false;
            }
            done += written;
        }
        out.commit();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool importDefaultsFromFile(int32_t unit, const std::u16string& path) {
    RegistryKey key = openDefaults(unit, RegistryKey::kWrite);
    const NativePath file = toNativePath(path);
    if (key.isNull() || !file.ok()) {
        return false;
    }
    std::ifstream in(file.path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return false;
    }
    // A lone byte 0xE9, for example, is no valid UTF-8 and is read as "é". Pure ASCII is the same
    // in both encodings.
    const std::string text = isValidUTF8(bytes) ? bytes : toUTF8(toWide(bytes, CP_WINDOWS_1252));
    picojson::value root;
    std::string error;
    std::string::const_iterator end;
    try {
        end = picojson::parse(root, text.begin(), text.end(), &error);
    } catch (const std::overflow_error&) {
        return false;  // a number beyond the range of a double, "1e999"
    }
    // One JSON text: only white space may follow the object.
    if (!error.empty() ||
        text.find_first_not_of(" \t\r\n", static_cast<size_t>(end - text.begin())) != std::string::npos) {
        return false;
    }
    if (!root.is<picojson::object>()) {
        return false;
    }
    const picojson::object& members = root.get<picojson::object>();
    if (members.empty()) {
        return false;
    }
    std::vector<std::pair<std::u16string, std::u16string>> values;
    values.reserve(members.size());
    for (const auto& [name, value] : members) {
        if (!value.is<std::string>()) {
            return false;
        }
        std::u16string wideName = fromUTF8(name);
        if (!isValueName(wideName)) {
            return false;
        }
        values.emplace_back(std::move(wideName), fromUTF8(value.get<std::string>()));
    }
    for (const auto& [name, value] : values) {
        // The first failed write ends the import, and values set before it keep their new texts.
        if (key.setText(name, value) != 0) {
            return false;
        }
    }
    return true;
}
