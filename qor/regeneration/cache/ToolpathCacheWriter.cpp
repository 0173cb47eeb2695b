/*
 * Writes toolpath calls through a raw writer and a buffer into a temporary file, which replaces
 * the cache file on commit. The writer doubles as the on switch: copy drops it at the first
 * failure, and later calls then do nothing but answer true. The stream calls come first, then end,
 * then commit or discard. Without either of these the destructor removes the temporary file.
 */
#include "qor/regeneration/cache/ToolpathCacheWriter.h"

#include <exception>
#include <utility>

#include "base/BufferedOutputStream.h"
#include "base/Exception.h"
#include "base/FileOutputStream.h"
#include "base/system/Files.h"
#include "nc/RawToolpathWriter.h"

// The temporary name is built from the member, as the argument has been moved from by then; this
// needs cachePath_ to be declared before temporaryPath_. cache12.raw gives cache12.raw.new.
ToolpathCacheWriter::ToolpathCacheWriter(std::u16string cachePath)
    : cachePath_(std::move(cachePath)), temporaryPath_(cachePath_ + u".new") {
    if (cachePath_.empty()) {
        return;
    }
    auto file = std::make_unique<FileOutputStream>();
    // On failure file_ stays null, which tells the destructor that there is no temporary file of
    // this object to delete.
    if (file->open(temporaryPath_, kFileCreateOrTruncate | kFileNoFollow) != 0) {
        return;
    }
    file_ = std::move(file);
    buffer_ = std::make_unique<BufferedOutputStream>(file_.get());
    writer_ = std::make_unique<RawToolpathWriter>(buffer_.get());
}

ToolpathCacheWriter::~ToolpathCacheWriter() {
    if (!committed_) {
        close();
        if (file_) {
            deleteFile(temporaryPath_);
        }
    }
}

// An exception leaves `written` false and so counts like a refusal. The answer is true in both
// cases, so the caller's own output continues without the copy.
template <class Call>
bool ToolpathCacheWriter::copy(Call call) {
    if (writer_) {
        bool written = false;
        try {
            written = call(*writer_);
        } catch (const Exception&) {
        } catch (const std::exception&) {
        }
        if (!written) {
            writer_.reset();
        }
    }
    return true;
}

void ToolpathCacheWriter::close() {
    try {
        // Flushed before the file is closed, or the last buffered bytes would be lost.
        if (buffer_) {
            buffer_->flush();
        }
    } catch (const Exception&) {
        writer_.reset();
    }
    if (file_) {
        file_->close();
    }
}

bool ToolpathCacheWriter::commit() {
    const bool complete = writer_ != nullptr && ended_;
    close();
    // An incomplete copy is not moved at all, because the condition stops before moveFile. A
    // nonzero answer from the move is a failure and also ends in discard.
    if (!complete || moveFile(temporaryPath_, cachePath_, true) != 0) {
        discard();
        return false;
    }
    committed_ = true;
    return true;
}

void ToolpathCacheWriter::discard() {
    writer_.reset();
    close();
    if (file_) {
        deleteFile(temporaryPath_);
    }
    // The older cache file goes as well, so no toolpath of an earlier run remains under the cache
    // name.
    deleteFile(cachePath_);
    committed_ = true;  // nothing left to remove
}

bool ToolpathCacheWriter::begin() {
    return copy([](ToolpathStream& s) { return s.begin(); });
}
bool ToolpathCacheWriter::toolChange() {
    return copy([](ToolpathStream& s) { return s.toolChange(); });
}
bool ToolpathCacheWriter::beginPass() {
    return copy([](ToolpathStream& s) { return s.beginPass(); });
}
bool ToolpathCacheWriter::dwell(double seconds) {
    return copy([&](ToolpathStream& s) { return s.dwell(seconds); });
}
bool ToolpathCacheWriter::move(const Vector3D& to, int type) {
    return copy([&](ToolpathStream& s) { return s.move(to, type); });
}
bool ToolpathCacheWriter::arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) {
    return copy([&](ToolpathStream& s) { return s.arc(center, to, normal, type); });
}
bool ToolpathCacheWriter::move5D(const Vector3D& to, const Vector3D& direction, int type) {
    return copy([&](ToolpathStream& s) { return s.move5D(to, direction, type); });
}
bool ToolpathCacheWriter::beginGroup(const char* id) {
    return copy([&](ToolpathStream& s) { return s.beginGroup(id); });
}
bool ToolpathCacheWriter::endGroup() {
    return copy([](ToolpathStream& s) { return s.endGroup(); });
}
bool ToolpathCacheWriter::setIntegerParameter(const char* name, int value) {
    return copy([&](ToolpathStream& s) { return s.setIntegerParameter(name, value); });
}
bool ToolpathCacheWriter::setFloatParameter(const char* name, double value) {
    return copy([&](ToolpathStream& s) { return s.setFloatParameter(name, value); });
}
bool ToolpathCacheWriter::setStringParameter(const char* name, const char* value) {
    return copy([&](ToolpathStream& s) { return s.setStringParameter(name, value); });
}
bool ToolpathCacheWriter::setWideStringParameter(const char* name, const char16_t* value) {
    return copy([&](ToolpathStream& s) { return s.setWideStringParameter(name, value); });
}
bool ToolpathCacheWriter::end() {
    copy([](ToolpathStream& s) { return s.end(); });
    // Set only if the writer survived the end record; commit requires it, so a copy without its
    // end is not put in place.
    ended_ = writer_ != nullptr;
    return true;
}
