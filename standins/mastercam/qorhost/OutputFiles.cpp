#include "standins/mastercam/qorhost/OutputFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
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
    errno = 0;
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        const int cause = errno;
        error =
            "cannot read " + from + (cause != 0 ? ": " + std::string(std::strerror(cause)) : std::string());
        return false;
    }
    // In blocks: a part's STL of millions of triangles is never held whole.
    constexpr size_t kBlock = size_t{1} << 20;
    std::vector<char> block(kBlock);
    bool readFailed = false;
    const bool written = writeWholeFile(
        to,
        [&](OutputStream& out) {
            while (in) {
                in.read(block.data(), static_cast<std::streamsize>(block.size()));
                const auto count = static_cast<size_t>(in.gcount());
                if (count > 0 && !writeBytes(out, block.data(), count)) {
                    return false;
                }
            }
            readFailed = !in.eof();
            return !readFailed;
        },
        error);
    if (readFailed) {
        error = "cannot read " + from;
    }
    return written;
}

}  // namespace qorhost
