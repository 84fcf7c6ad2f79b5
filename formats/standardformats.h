#pragma once

#include "imaging/formatmodules.h"

// Every picture format the program reads, registered with the process-wide registry in the
// program's start-up order. The built-in entries "wmf", "emf", "ico" and "bmp" come first, at
// the first registration of the process, and stay until the program ends; then "jpeg" and
// "jpg", "PNG" and "XYZ", which are removed again, in the reverse order, when this object is
// destroyed. The program, the converter, the fuzz harness and the tests that load through the
// registry each hold one while they do. Adding a format is one line here.
class StandardFormats {
public:
    StandardFormats();

private:
    struct BuiltIn {
        BuiltIn();
    };

    // Members are made in this order and destroyed in the reverse one.
    BuiltIn builtIn_;
    FormatModule jpeg_;
    FormatModule png_;
    FormatModule xyz_;
};
