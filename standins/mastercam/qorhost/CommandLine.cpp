/*
 * Turns the program's arguments into a CommandLine and holds the usage and help texts.
 * parseCommandLine first splits the joined spellings of --out and --op, then answers a lone --help
 * or --version, passes an export line to parseExport and reads a run line itself. A failed parse
 * returns false with the reason in error, and the line may be partly filled by then. The list in
 * strategyNames decides what --op accepts and also feeds the error message and the help text.
 */
#include "standins/mastercam/qorhost/CommandLine.h"

#include <algorithm>

#include "standins/mastercam/qorhost/ParametersDocumentCheck.h"

namespace qorhost {

namespace {

std::string strategyList() {
    std::string list;
    for (const std::string& name : strategyNames()) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

// "export PART N FILE", or its help.
bool parseExport(const std::vector<std::string>& arguments, CommandLine& line, std::string& error) {
    line.command = CommandLine::Command::kExport;
    std::vector<std::string> operands;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            // The loop goes on after the help option, so an unknown option behind it is still an
            // error.
            line.help = true;
        } else if (argument.starts_with("-") && argument.size() > 1) {
            error = "unknown option '" + argument + "'";
            return false;
        } else {
            // A lone "-" counts as an operand, and so does an empty argument; the checks below
            // deal with the empty ones.
            operands.push_back(argument);
        }
    }
    // Help is accepted without operands, so part, exportOperation and exportFile are still unset
    // here and a caller has to look at help first.
    if (line.help) {
        return true;
    }
    if (operands.size() != 3) {
        error = "export needs a part file, an operation number and a document file";
        return false;
    }
    line.part = operands[0];
    const std::string& number = operands[1];
    // At most six digits keep the value at 999999 or below, so std::stoi cannot throw for range.
    // Signs and spaces are refused as well.
    const bool digits =
        !number.empty() && number.size() <= 6 &&
        std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    // 0 marks text that is no number, so "abc", "1234567" and "0" all end in the same message
    // below, while "007" is read as 7.
    line.exportOperation = digits ? std::stoi(number) : 0;
    if (line.exportOperation < 1) {
        error = "'" + number + "' is no operation number (1 for the part's first operation of the add-in)";
        return false;
    }
    line.exportFile = operands[2];
    if (line.exportFile.empty()) {
        error = "export needs a document file";
        return false;
    }
    return true;
}

}  // namespace

const std::vector<std::string>& strategyNames() {
    // Built once on the first call, so the returned reference stays valid. A name added here
    // becomes valid for --op at once and appears in the help text.
    static const std::vector<std::string> names = {"adaptive_clearing",
                                                   "adaptive_clearing_2d",
                                                   "contour",
                                                   "contour_2d",
                                                   "drilling",
                                                   "horizontal_clearing",
                                                   "morph",
                                                   "parallel",
                                                   "parallel_roughing",
                                                   "pencil",
                                                   "pocket",
                                                   "pocket_2d",
                                                   "radial",
                                                   "scallop",
                                                   "spiral",
                                                   "swarf"};
    return names;
}

bool parseCommandLine(const std::vector<std::string>& given, CommandLine& line, std::string& error) {
    // Back to the defaults, so nothing from an earlier parse stays in the caller's object.
    line = CommandLine();
    // "--out=DIR" and "--op=STRATEGY[=FILE]" as "--out DIR" and "--op STRATEGY[=FILE]".
    std::vector<std::string> arguments;
    for (const std::string& argument : given) {
        const size_t equals = argument.find('=');
        // Without '=' the length is npos and substr returns the whole argument.
        const std::string option = argument.substr(0, equals);
        // Only these two options take a value, so other arguments stay whole: a part file named
        // "a=b" is left alone, and "--help=x" ends as an unknown option.
        if (equals != std::string::npos && (option == "--out" || option == "--op")) {
            arguments.push_back(option);
            arguments.push_back(argument.substr(equals + 1));
        } else {
            arguments.push_back(argument);
        }
    }
    // This holds only for a lone option; "--help run" gets past it and fails as an unknown
    // command.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        line.help = true;
        return true;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        line.version = true;
        return true;
    }
    if (!arguments.empty() && arguments[0] == "export") {
        return parseExport(arguments, line, error);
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
            // last is tested first, as it guards the read of the next argument. "--out=" was split
            // into "--out" and an empty argument, and is refused here too.
            if (last || arguments[i + 1].empty()) {
                error = "--out needs a folder";
                return false;
            }
            if (outGiven) {
                error = "--out is given twice";
                return false;
            }
            outGiven = true;
            // The increment steps over the value, which the loop would otherwise take for the part
            // file.
            line.out = arguments[++i];
        } else if (argument == "--op") {
            // An empty value, as from "--op=", passes this test and fails below as an unknown
            // strategy.
            if (last) {
                error = "--op needs a strategy";
                return false;
            }
            const std::string& value = arguments[++i];
            // Only the first '=' separates the two: "--op=pocket=a=b.xml" arrives here as
            // "pocket=a=b.xml" and gives the strategy pocket and the document "a=b.xml".
            const size_t equals = value.find('=');
            const std::string strategy = value.substr(0, equals);
            const std::vector<std::string>& known = strategyNames();
            if (std::find(known.begin(), known.end(), strategy) == known.end()) {
                error = "unknown strategy '" + strategy + "' (the strategies: " + strategyList() + ")";
                return false;
            }
            OperationRequest request{strategy, ""};
            if (equals != std::string::npos) {
                request.document = value.substr(equals + 1);
                // "pocket=" is refused because an empty document means that none was given; it
                // would pass for a plain "--op pocket".
                if (request.document.empty()) {
                    error = "--op " + value + ": no parameters document after '='";
                    return false;
                }
                // The question depends on the strategy alone; the document itself is not opened
                // while parsing.
                if (!documentNamesStrategy(strategy)) {
                    error = "--op " + value + ": a parameters document of the " + strategy +
                            " strategy does not name its strategy, and the add-in imports none that does not";
                    return false;
                }
            }
            // Requests keep the order of the command line, and the same strategy may be given more
            // than once.
            line.operations.push_back(request);
        } else if (argument.starts_with("-")) {
            error = "unknown option '" + argument + "'";
            return false;
        } else if (line.part.empty()) {
            // An empty part stands for none given, both here and in the check after the loop.
            line.part = argument;
        } else {
            error = "more than one part file given";
            return false;
        }
    }
    // Checked after the loop, so "run --help" needs no part file, but a wrong option beside it is
    // still reported.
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
    return "usage: qorhost run PART [--op STRATEGY[=FILE]]... [--out DIR] [--single-threaded]\n"
           "       qorhost export PART N FILE\n"
           "       qorhost --help | --version\n";
}

std::string helpText() {
    // The strategies, wrapped to the width of the rest.
    std::string strategies;
    // Each item brings its own leading space and its comma or full stop. "Strategies:" has 11
    // characters and the names up to contour_2d bring the line to 73; " drilling," would make it
    // 83, so it starts the next line.
    std::string line = "Strategies:";
    for (const std::string& name : strategyNames()) {
        const std::string item = " " + name + (name == strategyNames().back() ? "." : ",");
        if (line.size() + item.size() > 80) {
            strategies += line + "\n";
            // This one space and the item's own indent a continued line by two.
            line = " ";
        }
        line += item;
    }
    // The loop writes a line out only when the next name does not fit, so the last one is still
    // held here.
    strategies += line + "\n";
    // Apart from the strategies this text is fixed: the options and the default folder named in it
    // have to be kept in step with parseCommandLine and the initial value of CommandLine::out.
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
           "  --op STRATEGY         first create an operation through the add-in's\n"
           "                        m_create_STRATEGY, its parameters sheet answered with\n"
           "                        \"OK and generate\"\n"
           "  --op STRATEGY=FILE    the same with the parameters of FILE, a parameters\n"
           "                        document of that strategy (*.param.xml) in the part's\n"
           "                        unit, imported through the add-in's import into the\n"
           "                        new operation's sheet\n"
           "  --out DIR             the output folder (default: out); --out=DIR and\n"
           "                        --op=STRATEGY are the same\n"
           "  --single-threaded     regenerate on the host's interface thread\n"
           "\n"
           "export writes the parameters of the part's operation N (numbered as the run's\n"
           "summary numbers them) to FILE, a parameters document for --op STRATEGY=FILE.\n"
           "\n" +
           strategies +
           "\n"
           "Written into DIR, per operation n: n-NAME.nci (its NCI records), n-NAME.tp.xml\n"
           "(the toolpath as NC XML), n-NAME.html (the setup sheet) and\n"
           "n-NAME-statistics.html (the toolpath statistics) with their pictures and style\n"
           "sheet, n-NAME.part.stl (the part the kernel saw, 3D strategies) and n-NAME.log\n"
           "(the regeneration's log, where the regeneration keeps one); after all\n"
           "operations stock.stl (the stock after machining) and the part file saved back\n"
           "with its operations and NCI.\n"
           "\n"
           "Exit status: 0 every operation succeeded (or the document was written), 1 one\n"
           "failed (or the document could not be written), 2 bad arguments, an unreadable\n"
           "part file, no operation N or a parameters document that cannot be imported.\n";
}

}  // namespace qorhost
