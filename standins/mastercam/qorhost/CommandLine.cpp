#include "standins/mastercam/qorhost/CommandLine.h"

namespace qorhost {

namespace {

// Strategy names of the add-in's creation entries ("m_create_<name>").
bool isStrategyName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool parseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error) {
    line = CommandLine();
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        line.help = true;
        return true;
    }
    if (arguments.empty() || arguments[0] != "run") {
        error = arguments.empty() ? "no command given" : "unknown command '" + arguments[0] + "'";
        return false;
    }
    bool outGiven = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool last = i + 1 == arguments.size();
        if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--single-threaded") {
            line.singleThreaded = true;
        } else if (argument == "--out") {
            if (last || arguments[i + 1].empty()) {
                error = "--out needs a folder";
                return false;
            }
            if (outGiven) {
                error = "--out is given twice";
                return false;
            }
            outGiven = true;
            line.out = arguments[++i];
        } else if (argument == "--op") {
            if (last) {
                error = "--op needs a strategy";
                return false;
            }
            const std::string& value = arguments[++i];
            const size_t equals = value.find('=');
            OperationRequest request{value.substr(0, equals),
                                     equals == std::string::npos ? std::string() : value.substr(equals + 1)};
            if (!isStrategyName(request.strategy)) {
                error = "'" + request.strategy + "' is not a strategy name";
                return false;
            }
            if (equals != std::string::npos && request.parameters.empty()) {
                error = "--op " + request.strategy + "= names no parameters document";
                return false;
            }
            line.operations.push_back(request);
        } else if (argument.starts_with("-")) {
            error = "unknown option '" + argument + "'";
            return false;
        } else if (line.part.empty()) {
            line.part = argument;
        } else {
            error = "more than one part file given";
            return false;
        }
    }
    if (line.help) {
        return true;
    }
    if (line.part.empty()) {
        error = "no part file given";
        return false;
    }
    return true;
}

std::string usageText() {
    return "usage: qorhost run PART [--op STRATEGY[=PARAMETERS.xml]]... [--out DIR] [--single-threaded]\n"
           "       qorhost --help\n";
}

std::string helpText() {
    return usageText() +
           "\n"
           "Runs the CAM host stand-in on a part file: loads the add-in qorhook.so from the\n"
           "host's C-hook folder, regenerates every add-in operation of the part in the\n"
           "operation order and writes what came out.\n"
           "\n"
           "The toolpaths come from this project's own toolpath kernel library\n"
           "(libXQKernel.so), the stock after machining from its own stock simulation\n"
           "(libXQSimulation.so).\n"
           "\n"
           "  --op STRATEGY[=PARAMETERS.xml]  first create an operation through the add-in's\n"
           "                                  m_create_STRATEGY, its parameters sheet answered\n"
           "                                  with the document given and \"OK and generate\"\n"
           "  --out DIR                       the output folder (default: out)\n"
           "  --single-threaded               regenerate on the host's interface thread\n"
           "\n"
           "Written into DIR, per operation n: n-NAME.nci (its NCI records), n-NAME.tp.xml\n"
           "(the toolpath as NC XML), n-NAME.part.stl (the part the kernel saw) and\n"
           "n-NAME.log (the regeneration's log); after all operations stock.stl (the stock\n"
           "after machining) and the part file saved back with its operations and NCI.\n"
           "\n"
           "Exit status: 0 every operation succeeded, 1 one failed, 2 bad arguments or an\n"
           "unreadable part file.\n";
}

}  // namespace qorhost
