// xqk-run JOB.json OUT.json: replays a kernel job file and writes the passes
// it computes. Exit status 0 when the run ended Done, 1 when it failed (OUT
// then holds the errors), 2 when the job could not be read or OUT written.

#include <cstdio>
#include <exception>
#include <fstream>

#include "standins/xqkernel/JobFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xqk-run JOB.json OUT.json\n");
        return 2;
    }
    try {
        xqk::Operation operation(xqk::loadJobFile(argv[1]));
        int status = operation.run();
        std::string output = xqk::writeOutputText(operation);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << output;
        out.close();
        if (!out) {
            std::fprintf(stderr, "xqk-run: %s could not be written\n", argv[2]);
            return 2;
        }
        return status == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xqk-run: %s\n", e.what());
        return 2;
    }
}
