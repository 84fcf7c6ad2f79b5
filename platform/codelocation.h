#pragma once

#include <QString>

// Where a code address lies: the file name (without folder) of the module that holds it and
// the address relative to that module's start. Unknown addresses fall back to the executable
// and offset 0.
struct CodeLocation {
    QString moduleFileName;
    quintptr offset = 0;
};

CodeLocation locateCode(const void* address);
