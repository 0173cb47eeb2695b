#pragma once
// The mail client: a plain SMTP connection that hands one MIME "multipart/mixed"
// message (a plain-text part and optional base64 attachments) to a server. No
// authentication, no encryption. Callers fill the message fields, then connect,
// send once, disconnect.
//
// Every wait is bounded: connecting gives up after the connect time-out (connect
// answers false), and each server reply has to arrive within the reply time-out
// (the receive throws IOTimedOutException 10060). An exchange time-out, when
// set, bounds the whole exchange from connect to the end of disconnect as well:
// no wait or send goes on past it (the same exception). A greeting other than
// 220 is a refused connection. Addresses that could break out
// of their command are refused, header values never carry a line break, and the
// body's line ends are made CR LF before dots are doubled.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Validified.h"
#include "base/net/Socket.h"

class Smtp {
public:
    struct Recipient {
        std::string address;  // the mailbox, written between "<" and ">"
        std::string name;     // written before the "<"; may be empty
    };

    static constexpr const char* BOUNDARY = "dnud83mfhsks8erncv3jsm4fndkx917xh58sdh38gfj236fkr78swg37rhd823";
    // Files of this size or larger are attached without content.
    static constexpr uint64_t kAttachmentSizeLimit = 67108864;
    static constexpr int64_t kDefaultConnectTimeout = 30000000;  // microseconds
    static constexpr int64_t kDefaultReplyTimeout = 60000000;    // microseconds

    Smtp();
    virtual ~Smtp();
    Smtp(const Smtp&) = delete;
    Smtp& operator=(const Smtp&) = delete;

    // Connects to `host` ("name" or "name:port") and greets the server. Port 0
    // means the "smtp" service's port; a port in the host text wins over `port`.
    // False when already connected, when the name does not resolve, the
    // connection cannot be made within the connect time-out, or the server's
    // greeting is not 220 (it does not offer its service).
    bool connect(const std::string& host, uint16_t port);
    // The host name and port of a server text ("name" or "name:port"): the
    // port after the last ':' (1 to 65535) replaces `port`. False when the text
    // after that ':' is no such port.
    static bool splitServer(const std::string& host, std::string& name, uint16_t& port);
    // Sends the message in the fields; false for a missing sender or To list, an
    // unsafe address, a refused command or a failed send.
    bool send();
    // QUIT and close; false when not connected. Never throws.
    bool disconnect();

    bool isConnected() const { return connected; }
    void setConnectTimeout(int64_t microseconds) { connectTimeout_ = microseconds; }
    void setReplyTimeout(int64_t microseconds) { replyTimeout_ = microseconds; }
    // The longest the whole exchange may take, counted from connect; 0 (the
    // default) sets no limit beyond the connect and reply time-outs.
    void setExchangeTimeout(int64_t microseconds) { exchangeTimeout_ = microseconds; }

    // One reply line without its line end; empty when the peer closed or the
    // buffer filled without a line end.
    std::string readLine();
    // The code of a final reply line ("250 ok" gives 250); a continuation line
    // ("250-") or anything else is invalid.
    static Validified<int> parseReplyCode(const std::string& line);
    // The header block of the message; empty without a To recipient.
    std::string buildHeader();

    std::string heloName;
    std::string sender;
    std::string from;
    std::string mailer;
    std::string replyTo;
    std::string subject;
    std::string body;
    std::vector<Recipient> to;
    std::vector<Recipient> cc;
    std::vector<Recipient> bcc;
    std::vector<std::u16string> attachments;

private:
    // Reads the lines of one reply up to its final "NNN " line and answers that line.
    std::string readReply();
    // Hands the whole text to the socket; false when the socket takes nothing.
    // Throws IOTimedOutException when the exchange's time is up.
    bool sendText(const std::string& text);
    // The deadline (steady clock, microseconds) of a wait of `timeout` from
    // now, kept within the exchange's deadline.
    int64_t deadlineAfter(int64_t timeout) const;
    // Sends a command and answers whether the reply has the code.
    bool command(const std::string& line, int code);
    void waitForReply();
    // False only when the socket took nothing.
    bool sendAttachment(const std::u16string& path);

    bool connected = false;
    Socket socket;
    int64_t connectTimeout_ = kDefaultConnectTimeout;
    int64_t replyTimeout_ = kDefaultReplyTimeout;
    int64_t exchangeTimeout_ = 0;
    int64_t exchangeDeadline_ = 0;  // steady clock, microseconds; 0: none
    int64_t replyDeadline_ = 0;     // steady clock, microseconds
    static constexpr size_t kBufferSize = 4096;
    char buffer_[kBufferSize];
    size_t used_ = 0;
};
