/*
 * Speaks the client side of an SMTP exchange over one socket and builds the MIME message it
 * carries. connect fixes the exchange's deadline, opens the socket and checks the greeting; send
 * then issues MAIL, RCPT and DATA through command, which pairs the line it sends with one reply;
 * disconnect says QUIT and closes. Replies come through readReply and readLine, which keep bytes
 * beyond the current line in buffer_ for the next call. Deadlines are absolute steady-clock
 * microseconds, turned into milliseconds when a wait needs them.
 */
#include "base/net/Smtp.h"

#include <fmt/format.h>

#include <chrono>
#include <cstring>

#include "base/Base64.h"
#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/HostNames.h"
#include "base/system/File.h"
#include "base/system/Path.h"

namespace {

// Continuation lines one reply may have before it counts as malformed.
constexpr int kMaximumReplyLines = 1000;
constexpr size_t kBase64LineLength = 76;

// The steady clock does not jump when the system time is set, so a deadline computed from it stays
// valid.
int64_t steadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Milliseconds left until a deadline, rounded up, at least 0.
int millisecondsUntil(int64_t deadline) {
    const int64_t left = deadline - steadyMicroseconds();
    if (left <= 0) {
        return 0;
    }
    // Rounding up keeps the last fraction of a millisecond usable: 1 microsecond left gives (1 +
    // 999) / 1000 = 1, where plain division would give 0, which sendText takes as time run out.
    const int64_t milliseconds = (left + 999) / 1000;
    return milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(milliseconds);
}

// An address goes between "<" and ">" of a command: nothing may end either early.
bool isSafeAddress(const std::string& address) {
    return address.find_first_of("\r\n<>") == std::string::npos;
}

// A header value or command argument on one line: each run of CR and LF becomes one blank.
std::string oneLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    bool inBreak = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!inBreak) {
                line += ' ';
            }
            inBreak = true;
        } else {
            line += c;
            inBreak = false;
        }
    }
    return line;
}

std::string recipientList(const std::vector<Smtp::Recipient>& recipients) {
    std::string list;
    for (const Smtp::Recipient& recipient : recipients) {
        if (!list.empty()) {
            list += ',';
        }
        // Only the name is flattened here; the address goes in as it is, because send has refused
        // unsafe ones before it builds the header. Two recipients give "A<x>,B<y>".
        list += oneLine(recipient.name) + '<' + recipient.address + '>';
    }
    return list;
}

// Line ends become CR LF (a lone CR or LF included), then a "." that starts a line is doubled.
std::string transparentBody(const std::string& body) {
    std::string text;
    text.reserve(body.size() + body.size() / 32 + 2);
    // Starts true so that a dot which is the body's very first character is doubled too.
    bool lineStart = true;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\r' || c == '\n') {
            // CR LF is one line end; without skipping the LF it would be written as a second,
            // blank line.
            if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
                ++i;
            }
            text += "\r\n";
            lineStart = true;
            continue;
        }
        // A line holding only "." ends the message in SMTP, and the receiver takes one leading dot
        // off again, so ".\n" travels as "..\r\n".
        if (lineStart && c == '.') {
            text += '.';
        }
        text += c;
        lineStart = false;
    }
    return text;
}

// A file name inside a quoted header parameter.
std::string quotedFileName(const std::string& name) {
    std::string quoted;
    for (char c : oneLine(name)) {
        // A bare quote would end the parameter early, and a bare backslash would escape the
        // character after it: a"b is written as a\"b.
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted;
}

// Gives a wait that ran out in this class the same exception type and code as a time-out reported
// by Socket, so callers handle both alike.
[[noreturn]] void throwTimedOut() {
    IOTimedOutException timedOut;
    timedOut.setSystemError(10060);
    throwException(timedOut);
}

}  // namespace

Smtp::Smtp() = default;

// An object that is still connected says QUIT here and waits for the answer, so destroying it can
// block for up to a time-out.
Smtp::~Smtp() {
    if (connected) {
        disconnect();
    }
}

// Scans only bytes not seen before, because searched moves up to used_ before more are received.
// An empty answer may be a blank line, a closed connection or a full buffer; parseReplyCode
// rejects all three alike.
std::string Smtp::readLine() {
    size_t searched = 0;
    for (;;) {
        const void* found = std::memchr(buffer_ + searched, '\n', used_ - searched);
        if (found != nullptr) {
            const size_t end = static_cast<size_t>(static_cast<const char*>(found) - buffer_);
            size_t length = end;
            if (length > 0 && buffer_[length - 1] == '\r') {
                --length;
            }
            std::string line(buffer_, length);
            used_ -= end + 1;
            // Moves what follows the line to the front, with memmove because the ranges may
            // overlap. With "220 ok\r\n250" buffered, end is 7 and the line has 6 characters;
            // used_ drops from 11 to 3 and "250" stays for the next call.
            std::memmove(buffer_, buffer_ + end + 1, used_);
            return line;
        }
        searched = used_;
        if (used_ == kBufferSize) {
            return {};
        }
        waitForReply();
        const int64_t count = socket.receive(buffer_ + used_, kBufferSize - used_);
        if (count <= 0) {
            return {};
        }
        used_ += static_cast<size_t>(count);
    }
}

void Smtp::waitForReply() {
    if (!socket.isOpen()) {
        return;  // the receive reports the missing socket
    }
    // An open socket is required at this point, since waitReadable also answers false for a closed
    // one and that would pass for a time-out.
    if (!socket.waitReadable(static_cast<uint32_t>(millisecondsUntil(replyDeadline_)))) {
        throwTimedOut();
    }
}

int64_t Smtp::deadlineAfter(int64_t timeout) const {
    const int64_t deadline = steadyMicroseconds() + timeout;
    // Zero means no exchange limit and has to be ruled out first, as it would otherwise compare as
    // the earlier deadline.
    return exchangeDeadline_ != 0 && exchangeDeadline_ < deadline ? exchangeDeadline_ : deadline;
}

std::string Smtp::readReply() {
    // One deadline covers the whole reply, so a server that sends its continuation lines slowly
    // gains no extra time with each of them.
    replyDeadline_ = deadlineAfter(replyTimeout_);
    for (int i = 0; i < kMaximumReplyLines; ++i) {
        std::string line = readLine();
        // "250-SIZE" keeps the loop going and "250 HELP" ends it. Empty or malformed lines end it
        // too and are left for parseReplyCode to reject.
        const bool continuation = line.size() >= 4 && line[3] == '-' && line[0] >= '0' && line[0] <= '9' &&
                                  line[1] >= '0' && line[1] <= '9' && line[2] >= '0' && line[2] <= '9';
        if (!continuation) {
            return line;
        }
    }
    return {};
}

Validified<int> Smtp::parseReplyCode(const std::string& line) {
    // The blank after the code is required, so a bare "250" is invalid. For "354 go" the loop
    // below builds 3, 35, 354.
    if (line.size() < 4 || line[3] != ' ') {
        return {};
    }
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        if (line[i] < '0' || line[i] > '9') {
            return {};
        }
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

bool Smtp::sendText(const std::string& text) {
    size_t sent = 0;
    // The socket may take only part of the text, so the rest is offered again until everything has
    // gone or nothing is taken.
    while (sent < text.size()) {
        if (exchangeDeadline_ != 0) {
            // A server that stops reading holds a send no longer than the exchange has left.
            const int left = millisecondsUntil(exchangeDeadline_);
            // By socket convention a send time-out of 0 means no limit, so having no time left
            // must throw here and not be passed on.
            if (left == 0) {
                throwTimedOut();
            }
            socket.setSendTimeout(static_cast<uint32_t>(left));
        }
        const int64_t count = socket.send(text.data() + sent, text.size() - sent);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<size_t>(count);
    }
    return true;
}

bool Smtp::command(const std::string& line, int code) {
    if (!sendText(line)) {
        return false;
    }
    Validified<int> reply = parseReplyCode(readReply());
    // The match is exact: another success code, such as 251 for a recipient, answers false.
    return reply.isValid() && *reply == code;
}

bool Smtp::splitServer(const std::string& host, std::string& name, uint16_t& port) {
    const size_t colon = host.rfind(':');
    if (colon == std::string::npos) {
        name = host;
        return true;
    }
    const std::string portText = host.substr(colon + 1);
    uint32_t value = 0;
    // Length and digits are tested before stoul runs, so it can neither throw nor overflow.
    // "mail:25" gives "mail" and 25, while "mail:", "mail:0" and "mail:70000" are refused with
    // name and port left unchanged.
    if (portText.empty() || portText.size() > 5 ||
        portText.find_first_not_of("0123456789") != std::string::npos ||
        (value = static_cast<uint32_t>(std::stoul(portText))) == 0 || value > 65535) {
        return false;
    }
    name = host.substr(0, colon);
    port = static_cast<uint16_t>(value);
    return true;
}

bool Smtp::connect(const std::string& host, uint16_t port) {
    if (connected) {
        return false;
    }
    std::string name;
    if (!splitServer(host, name, port)) {
        return false;
    }
    if (port == 0) {
        port = getServicePort("smtp");
    }
    // Set before the name lookup, so the lookup's time counts against the exchange; the connect
    // time-out further down starts only after it.
    exchangeDeadline_ = exchangeTimeout_ > 0 ? steadyMicroseconds() + exchangeTimeout_ : 0;
    if (!socket.create(true)) {
        return false;
    }
    const uint32_t address = resolveHostAddress(name);
    const uint32_t connectMilliseconds =
        static_cast<uint32_t>(millisecondsUntil(deadlineAfter(connectTimeout_)));
    if (address == 0 || !socket.connect(SocketAddress{address, port}, connectMilliseconds)) {
        return false;
    }
    // A server that stops reading cannot hold a send for longer than a reply may take.
    const int64_t sendMilliseconds = replyTimeout_ / 1000;
    // Kept at 1 or more, because a reply time-out under 1000 microseconds divides to 0, which
    // would mean no limit.
    socket.setSendTimeout(sendMilliseconds > 0xFFFFFFFF
                              ? 0xFFFFFFFFu
                              : static_cast<uint32_t>(sendMilliseconds > 0 ? sendMilliseconds : 1));
    const Validified<int> greeting = parseReplyCode(readReply());
    if (!greeting.isValid() || *greeting != 220) {
        // create refuses a socket that is open, so this one must be closed before another connect
        // can succeed.
        socket.close();
        return false;
    }
    const std::string ehlo =
        "EHLO " + (heloName.empty() ? std::string("Generic SMTP") : oneLine(heloName)) + "\r\n";
    if (!sendText(ehlo)) {
        socket.close();
        return false;
    }
    // The reply's code is not checked, but the reply must be read, or command would take it for
    // the answer to MAIL.
    readReply();
    connected = true;
    return true;
}

// Bcc recipients are left out on purpose of the visible lines: they appear only in the RCPT
// commands of send. An empty result makes send stop before it talks to the server.
std::string Smtp::buildHeader() {
    if (to.empty()) {
        return {};
    }
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const DateTime now = DateTime::now();
    const uint32_t month = now.getMonth();
    std::string header = fmt::format("DATE: {:2} {} {:4} {:02}:{:02}:{:02} UT\r\n", now.getDay(),
                                     month >= 1 && month <= 12 ? kMonths[month - 1] : "Jan", now.getYear(),
                                     now.getHour(), now.getMinute(), now.getSecond());
    if (!from.empty()) {
        header += "From: " + oneLine(from) + "\r\n";
    }
    header += "To: " + recipientList(to) + "\r\n";
    if (!cc.empty()) {
        header += "Cc: " + recipientList(cc) + "\r\n";
    }
    if (!subject.empty()) {
        header += "Subject: " + oneLine(subject) + "\r\n";
    }
    if (!mailer.empty()) {
        header += "X-Mailer: " + oneLine(mailer) + "\r\n";
    }
    if (!replyTo.empty()) {
        header += "Reply-To: " + oneLine(replyTo) + "\r\n";
    }
    header += "MIME-Version: 1.0\r\n";
    header += "Content-type: multipart/mixed;\r\n";
    // The leading blank makes this a continuation of the Content-type line; without it the
    // boundary would be read as a separate header.
    header += std::string(" boundary=\"") + BOUNDARY + "\"\r\n";
    header += "\r\n";
    return header;
}

bool Smtp::send() {
    if (sender.empty() || !isSafeAddress(sender)) {
        return false;
    }
    // All addresses are checked before the first command, so a bad one in any list leaves no
    // transaction half begun on the server.
    for (const std::vector<Recipient>* list : {&to, &cc, &bcc}) {
        for (const Recipient& recipient : *list) {
            if (!isSafeAddress(recipient.address)) {
                return false;
            }
        }
    }
    const std::string header = buildHeader();
    if (header.empty()) {
        return false;
    }
    if (!command("MAIL FROM:<" + sender + ">\r\n", 250)) {
        return false;
    }
    for (const std::vector<Recipient>* list : {&to, &cc, &bcc}) {
        for (const Recipient& recipient : *list) {
            // One refused recipient stops the whole message, and no DATA is sent.
            if (!command("RCPT TO:<" + recipient.address + ">\r\n", 250)) {
                return false;
            }
        }
    }
    // After the 354 the server takes everything as message text until a line with a single ".", so
    // no reply is read again before the last command.
    if (!command("DATA\r\n", 354) || !sendText(header)) {
        return false;
    }
    if (!sendText(std::string("--") + BOUNDARY + "\r\nContent-Type: text/plain; charset=US-ASCII\r\n\r\n")) {
        return false;
    }
    // The added CR LF makes sure that the next boundary starts on its own line, even when the body
    // does not end with one.
    if (!body.empty() && (!sendText(transparentBody(body)) || !sendText("\r\n"))) {
        return false;
    }
    for (const std::u16string& path : attachments) {
        if (!sendAttachment(path)) {
            return false;
        }
    }
    if (!sendText(std::string("--") + BOUNDARY + "--\r\n")) {
        return false;
    }
    // The preceding boundary ends in CR LF, which puts this dot alone on a line. The 250 that
    // answers it is the server accepting the message.
    return command(".\r\n", 250);
}

bool Smtp::sendAttachment(const std::u16string& path) {
    File file;
    // A file that cannot be opened is left out entirely and the message goes on; one that fails
    // after its part header was sent still appears by name.
    if (file.open(path, kFileAccessRead, kFileShareRead) != 0) {
        return true;
    }
    const std::string partHeader = std::string("--") + BOUNDARY +
                                   "\r\nContent-Type: application/octet-stream\r\n"
                                   "Content-Transfer-Encoding: base64\r\n"
                                   "Content-Disposition: attachment;\r\n"
                                   " filename=\"" +
                                   quotedFileName(toNarrow(getFilename(path))) + "\"\r\n\r\n";
    if (!sendText(partHeader)) {
        return false;
    }
    try {
        const uint64_t size = file.getSize();
        if (size >= kAttachmentSizeLimit) {
            return true;
        }
        std::string content(static_cast<size_t>(size), '\0');
        size_t read = 0;
        while (read < content.size()) {
            // The size is below kAttachmentSizeLimit here, so the remaining length fits 32 bits.
            const FileTransfer transfer =
                file.read(content.data() + read, static_cast<uint32_t>(content.size() - read));
            if (transfer.error != 0) {
                return true;  // the part goes out without content
            }
            if (transfer.count == 0) {
                content.resize(read);  // the file became shorter
                break;
            }
            read += transfer.count;
        }
        const std::string encoded = encodeBase64(content.data(), content.size());
        std::string lines;
        // Leaves room for two characters per line end: 136 encoded characters make lines of 76 and
        // 60, 140 in all, which is 136 + 1 * 2 + 2.
        lines.reserve(encoded.size() + encoded.size() / kBase64LineLength * 2 + 2);
        for (size_t at = 0; at < encoded.size(); at += kBase64LineLength) {
            lines.append(encoded, at, kBase64LineLength);
            lines += "\r\n";
        }
        if (!lines.empty() && !sendText(lines)) {
            return false;
        }
    } catch (...) {
        // The message goes out without this attachment's content.
    }
    return true;
}

bool Smtp::disconnect() {
    if (!connected) {
        return false;
    }
    // Cleared first, so that a second call or the destructor does not send QUIT again, whatever
    // happens below.
    connected = false;
    try {
        if (!sendText("QUIT\r\n")) {
            socket.close();
            return false;
        }
        readReply();
    } catch (...) {
        // The server may be gone; the connection is closed all the same.
    }
    try {
        socket.close();
    } catch (...) {
    }
    return true;
}
