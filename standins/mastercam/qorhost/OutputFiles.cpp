#include "standins/mastercam/qorhost/OutputFiles.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/ReplacingFileOutputStream.h"
#include "base/system/SystemErrorText.h"

namespace qorhost {

bool writeBytes(OutputStream& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const size_t written = out.write(bytes, size);
        if (written == 0) {
            return false;
        }
        bytes += written;
        size -= std::min(written, size);
    }
    return true;
}

bool writeWholeFile(const std::string& path, const std::function<bool(OutputStream&)>& write,
                    std::string& error) {
    try {
        ReplacingFileOutputStream file(fromUTF8(path));
        if (!write(file)) {
            error = "cannot write " + path;
            return false;
        }
        file.commit();
        return true;
    } catch (const Exception& e) {
        std::u16string text = e.getMessage();
        if (e.getSystemError() != 0) {
            text += (text.empty() ? u"" : u" ") + describeSystemError(e.getSystemError());
        }
        error = "cannot write " + path + (text.empty() ? "" : ": " + toUTF8(text));
    } catch (const std::exception& e) {
        error = "cannot write " + path + ": " + e.what();
    }
    return false;
}

bool copyWholeFile(const std::string& from, const std::string& to, std::string& error) {
    std::ifstream in(from, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        error = "cannot read " + from;
        return false;
    }
    return writeWholeFile(
        to, [&](OutputStream& out) { return writeBytes(out, bytes.data(), bytes.size()); }, error);
}

}  // namespace qorhost
