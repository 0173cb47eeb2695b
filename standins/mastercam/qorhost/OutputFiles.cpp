/*
 * Puts output files in place by way of a new name beside the target, so a failure part way leaves
 * the target as it was. writeWholeFile owns the temporary stream and turns exceptions into an
 * error text, while its callback supplies the bytes. copyWholeFile is such a callback reading in
 * blocks, and handOnFile tries a hard link first and falls back on that copy.
 */
#include "standins/mastercam/qorhost/OutputFiles.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/ReplacingFileOutputStream.h"
#include "base/system/SystemErrorText.h"

namespace fs = std::filesystem;

namespace qorhost {

bool writeBytes(OutputStream& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const size_t written = out.write(bytes, size);
        if (written == 0) {
            return false;
        }
        bytes += written;
        // The min keeps the unsigned size from wrapping if a stream reports more than it was asked
        // to take.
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
        // Reached only after `write` answered true; both a refusal and an exception leave the
        // function without a commit.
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
    if (!in) {
        error = "cannot read " + from;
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
            // The last short read sets the end-of-file state along with the failure that ends the
            // loop, so ending without it means a real read error.
            readFailed = !in.eof();
            return !readFailed;
        },
        error);
    // writeWholeFile has by now blamed the target, because the callback answered false; the true
    // cause replaces that text.
    if (readFailed) {
        error = "cannot read " + from;
    }
    return written;
}

bool handOnFile(const std::string& from, const std::string& to, std::string& error) {
    static std::atomic<unsigned> counter{0};
    const fs::path target(to);
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A new name: link never replaces nor follows what is there.
        const fs::path named =
            target.parent_path() / ("." + target.filename().string() + "." + std::to_string(getpid()) + "-" +
                                    std::to_string(counter.fetch_add(1)) + ".link");
        // A name already taken leads to the next counter value, at most eight times in all; any
        // other failure goes straight to the copy.
        if (::link(from.c_str(), named.c_str()) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            break;  // not on one file system, or no links: a copy
        }
        if (::rename(named.c_str(), to.c_str()) == 0) {
            return true;
        }
        ::unlink(named.c_str());
        break;
    }
    return copyWholeFile(from, to, error);
}

}  // namespace qorhost
