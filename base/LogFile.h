#pragma once
// A plain-text log: one line per entry, a UTC time stamp, a level word, the
// text and CR LF, in the narrow code page. Nothing is buffered: every line
// reaches the operating system in one write, and write failures are dropped.
// A LogFile belongs to one thread at a time; copies share the open file.

#include <string>
#include <string_view>

#include "base/Handle.h"

class LogFile {
public:
    // Opens `path` for writing. Without `append` the file is made empty and
    // others may read and write it meanwhile; with `append` new lines follow
    // the old content and no other opener is let in. False when a file is
    // open already (it stays the target) or the file cannot be opened.
    bool open(std::u16string_view path, bool append);
    // Closes the file; nothing when none is open.
    void close();
    bool isOpen() const { return handle_.isOpen(); }

    // One line each, with the level word " ", " ERROR ", " WARNING ", " HINT "
    // or " DEBUG ". Wide text is converted whole; narrow text is written as
    // its bytes stand. Nothing happens while no file is open.
    void write(std::u16string_view text);
    void write(std::string_view text);
    void error(std::u16string_view text);
    void warning(std::u16string_view text);
    void hint(std::u16string_view text);
    void debug(std::u16string_view text);
    void debug(std::string_view text);
    // A short line "hh:mm:ss warning: text" without the date; a line above
    // 4096 bytes is not written.
    void warning(std::string_view text);

private:
    void writeLine(std::u16string_view level, std::u16string_view text);
    void writeLine(std::string_view level, std::string_view text);
    void writeBytes(const std::string& line);

    Handle handle_;
};
