// Socket addresses of the settings: a dotted address with an optional port
// ("a.b.c.d[:port]"), and a server text ("name[:port]") as the mail client
// splits it. Any text reads, is out of range, or is refused with
// ParseException; what reads is a fixpoint of its written form.

#include <string>

#include "base/Exception.h"
#include "base/net/Smtp.h"
#include "base/net/Socket.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string dotted(const SocketAddress& address) {
    return std::to_string(address.address >> 24) + "." + std::to_string(address.address >> 16 & 0xFF) + "." +
           std::to_string(address.address >> 8 & 0xFF) + "." + std::to_string(address.address & 0xFF) + ":" +
           std::to_string(address.port);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::text(data, size));
    try {
        const Validified<SocketAddress> address = parseSocketAddress(text, 25);
        if (address.isValid()) {
            const Validified<SocketAddress> again = parseSocketAddress(dotted(*address), 1);
            fuzz::check(again.isValid() && *again == *address, "an address written back reads otherwise");
        }
    } catch (const ParseException&) {
        // no address at all
    }

    std::string name;
    uint16_t port = 25;
    if (Smtp::splitServer(text, name, port)) {
        fuzz::check(port != 0, "a server text gave port 0");
        std::string nameAgain;
        uint16_t portAgain = 1;
        fuzz::check(Smtp::splitServer(name + ":" + std::to_string(port), nameAgain, portAgain) &&
                        nameAgain == name && portAgain == port,
                    "a server written back reads otherwise");
    }
    return 0;
}
