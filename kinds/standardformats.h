#pragma once

// Every picture format of the codec table (formats/codectable.h) registered with the
// process-wide picture format registry with the image kind the window makes for it, in the
// table's order, which is the program's start-up
// order. The built-in entries ("wmf", "emf", "ico" and "bmp") come first, at the first
// registration of the process, and stay until the program ends; the others ("jpeg" and "jpg",
// "PNG" and "XYZ") are removed again, in the reverse order, when this object is destroyed. The
// program, the fuzz harness and the tests that load through the registry each hold one while
// they do.
class StandardFormats {
public:
    StandardFormats();
    ~StandardFormats();
    StandardFormats(const StandardFormats&) = delete;
    StandardFormats& operator=(const StandardFormats&) = delete;
};
