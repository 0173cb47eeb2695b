#include "qor/Options.h"

Options& Options::options() {
    static Options record;
    return record;
}
