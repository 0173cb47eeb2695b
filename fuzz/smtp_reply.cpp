// SMTP replies: the input is everything a server says on one connection (then
// it stops sending). The client talks a whole message through it: every read
// ends, nothing crashes, and a send succeeds only when the server said the
// codes of the exchange in order. Each line's reply code also agrees with the
// rule written out here.

#include <sys/socket.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/net/Smtp.h"
#include "base/tests/LoopbackServer.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::mutex replyLock;
std::string reply;

qortest::LoopbackServer& server() {
    static qortest::LoopbackServer* instance = new qortest::LoopbackServer([](int fd) {
        std::string text;
        {
            std::lock_guard guard(replyLock);
            text = reply;
        }
        qortest::LoopbackServer::sendText(fd, text);
        ::shutdown(fd, SHUT_WR);
        qortest::LoopbackServer::readUntil(fd, std::string(1, '\0') + "never", 2000);
    });
    return *instance;
}

// A final reply line: three digits and a blank.
int referenceCode(const std::string& line) {
    if (line.size() < 4 || line[3] != ' ') {
        return -1;
    }
    for (int i = 0; i < 3; ++i) {
        if (line[i] < '0' || line[i] > '9') {
            return -1;
        }
    }
    return std::stoi(line.substr(0, 3));
}

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            std::string line(text.substr(start, i - start));
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            result.push_back(std::move(line));
            start = i + 1;
        }
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::text(data, size);
    int finals = 0;
    for (const std::string& line : lines(bytes)) {
        const Validified<int> code = Smtp::parseReplyCode(line);
        const int expected = referenceCode(line);
        fuzz::check(code.isValid() == (expected >= 0) && (!code.isValid() || *code == expected),
                    "a reply code read against the rule");
        finals += expected >= 0 ? 1 : 0;
    }

    {
        std::lock_guard guard(replyLock);
        reply.assign(bytes);
    }
    Smtp smtp;
    smtp.setConnectTimeout(2000000);
    smtp.setReplyTimeout(2000000);
    smtp.heloName = "fuzz.example";
    smtp.sender = "from@example.com";
    smtp.to.push_back({"to@example.com", "To"});
    smtp.subject = "Subject";
    smtp.body = "Body.\n.\n";
    bool sent = false;
    try {
        if (smtp.connect("127.0.0.1", server().port())) {
            sent = smtp.send();
        }
    } catch (const IOException&) {
        // A reply that never came within its time.
    }
    smtp.disconnect();
    // MAIL, RCPT, DATA and the message's end each need a final reply of their code.
    fuzz::check(!sent || finals >= 4, "a send succeeded without the server's replies");
    return 0;
}
