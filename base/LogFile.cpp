/*
 * Writes stamped text lines to one file. The public methods pick a level word and pass it to a
 * writeLine overload, which builds the whole line and hands it to writeBytes in one piece. While
 * no file is open, messages are dropped.
 */
#include "base/LogFile.h"

#include <cstdint>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/FileOpenFlags.h"
#include "base/FormatPrintf.h"
#include "platform/os/FileIO.h"

namespace {

// Day, month and hour are not padded, minutes and seconds are: hour 9, minute 5, second 3 gives
// 9:05:03.
std::u16string stampText() {
    DateTime now = DateTime::now();
    return formatPrintf(u"%u-%u-%04u %u:%02u:%02u", now.getDay(), now.getMonth(), now.getYear(),
                        now.getHour(), now.getMinute(), now.getSecond());
}

}  // namespace

bool LogFile::open(std::u16string_view path, bool append) {
    // An open log is left as it is; close it before opening another path.
    if (handle_.isOpen()) {
        return false;
    }
    FileOpenFlags flags =
        append ? kFileOpenOrCreate : (kFileCreateOrTruncate | kFileShareRead | kFileShareWrite);
    Handle opened;
    if (openFileHandle(toUTF8(path), kFileAccessWrite, flags, opened) != 0) {
        return false;
    }
    // Assigned only after success, so a failed open leaves the log closed. The copy shares the
    // handle, which therefore outlives the local variable.
    handle_ = opened;
    if (append) {
        uint64_t position = 0;
        // Origin 2 is the end of the file, so new lines follow the existing ones.
        platform::seekFile(handle_.get(), 0, 2, position);
    }
    // Without append the shared open has emptied the file already.
    return true;
}

void LogFile::close() {
    if (handle_.isOpen()) {
        handle_.close();
    }
}

void LogFile::write(std::u16string_view text) { writeLine(u" ", text); }
void LogFile::write(std::string_view text) { writeLine(std::string_view(" "), text); }
void LogFile::error(std::u16string_view text) { writeLine(u" ERROR ", text); }
void LogFile::warning(std::u16string_view text) { writeLine(u" WARNING ", text); }
void LogFile::hint(std::u16string_view text) { writeLine(u" HINT ", text); }
void LogFile::debug(std::u16string_view text) { writeLine(u" DEBUG ", text); }
void LogFile::debug(std::string_view text) { writeLine(std::string_view(" DEBUG "), text); }

// Unlike the other levels, this line carries only the time, without the date, and puts a
// lower-case level word with a colon before the text.
void LogFile::warning(std::string_view text) {
    if (!handle_.isOpen()) {
        return;
    }
    DateTime now = DateTime::now();
    std::string line =
        formatPrintf("%02u:%02u:%02u warning: %s\r\n", now.getHour(), now.getMinute(), now.getSecond(), text);
    // formatPrintf answers an empty text when the result exceeds its 4096-byte limit, so an
    // overlong warning is left out entirely.
    if (!line.empty()) {
        writeBytes(line);
    }
}

void LogFile::writeLine(std::u16string_view level, std::u16string_view text) {
    if (!handle_.isOpen()) {
        return;
    }
    std::u16string line = stampText();
    line.append(level).append(text).append(u"\r\n");
    writeBytes(toNarrow(line));
}

void LogFile::writeLine(std::string_view level, std::string_view text) {
    if (!handle_.isOpen()) {
        return;
    }
    // Only the stamp is converted; the caller's bytes are appended unchanged.
    std::string line = toNarrow(stampText());
    line.append(level).append(text).append("\r\n");
    writeBytes(line);
}

void LogFile::writeBytes(const std::string& line) {
    size_t done = 0;
    platform::writeFile(handle_.get(), line.data(), line.size(), done);  // failures are dropped
}
