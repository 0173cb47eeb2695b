/*
 * Plays the server's side of a mail conversation so that a test can steer the replies and look at
 * what the client sent. The loopback server hands a connection to session, which cuts the input
 * into lines, records them and asks the script for replies. A mutex guards the transcript and the
 * message, which the accessors return as copies.
 */
#pragma once
// A mail server for the tests on 127.0.0.1.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "base/tests/LoopbackServer.h"

namespace qortest {

// A mail server of the test: greets, answers each command by the script and
// takes the message after DATA up to its closing dot, keeping every line the
// client sent. A silent server accepts and never answers.
class MailServer {
public:
    using Script = std::function<std::string(const std::string& command)>;

    explicit MailServer(Script script = standard, bool silent = false,
                        std::string greeting = "220 fake ESMTP\r\n")
        : script_(std::move(script)),
          silent_(silent),
          greeting_(std::move(greeting)),
          server_([this](int fd) { session(fd); }) {}

    static std::string standard(const std::string& command) {
        // In SMTP a hyphen after the code announces a further line and a blank marks the last one.
        // The comparison is case-sensitive.
        if (command.starts_with("EHLO")) {
            return "250-fake\r\n250 HELP\r\n";
        }
        if (command.starts_with("DATA")) {
            return "354 go ahead\r\n";
        }
        if (command.starts_with("QUIT")) {
            return "221 bye\r\n";
        }
        return "250 ok\r\n";
    }

    std::string address() const { return "127.0.0.1:" + std::to_string(server_.port()); }
    int connections() const { return server_.connections(); }
    std::vector<std::string> transcript() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::string message() const {
        std::lock_guard lock(mutex_);
        return message_;
    }

private:
    void session(int fd) {
        if (silent_) {
            LoopbackServer::readUntil(fd, "\n\n", 3000);
            return;
        }
        LoopbackServer::sendText(fd, greeting_);
        std::string pending;
        for (;;) {
            const size_t end = pending.find("\r\n");
            if (end == std::string::npos) {
                const std::string more = LoopbackServer::readUntil(fd, "\r\n", 3000);
                if (more.empty()) {
                    return;
                }
                // Input may come in pieces or several commands at once; what follows the first
                // line ending stays here for the next round.
                pending += more;
                continue;
            }
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 2);
            {
                std::lock_guard lock(mutex_);
                lines_.push_back(command);
            }
            const std::string reply = script_(command);
            LoopbackServer::sendText(fd, reply);
            // A script that refuses DATA keeps the session in command mode, so no message text is
            // awaited.
            if (command.starts_with("DATA") && reply.starts_with("354")) {
                pending += LoopbackServer::readUntil(fd, "\r\n.\r\n", 3000);
                const size_t dot = pending.find("\r\n.\r\n");
                std::lock_guard lock(mutex_);
                message_ = pending.substr(0, dot);
                // The closing mark is five characters long: "Hi\r\n.\r\nQUIT\r\n" leaves "Hi" as
                // the message and "QUIT\r\n" pending. Without the mark, what has arrived becomes
                // the message and nothing stays pending.
                pending.erase(0, dot == std::string::npos ? pending.size() : dot + 5);
                lines_.push_back(".");
                // Sent after the message and the dot are recorded, so a client that has this
                // answer can rely on both being there.
                LoopbackServer::sendText(fd, "250 queued\r\n");
            }
            if (command.starts_with("QUIT")) {
                return;
            }
        }
    }

    Script script_;
    bool silent_;
    std::string greeting_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::string message_;
    // Declared last, so it is built after the script, mutex and records that session uses, and
    // destroyed before them.
    LoopbackServer server_;
};

}  // namespace qortest
