#pragma once

#include <initializer_list>

class TGraphicClass;

// A unit's registration with the process-wide picture format registry: registers its formats
// (extension, description) for its image class when made, and removes the class (and classes
// derived from it) when destroyed.
class FormatModule {
public:
    struct Format {
        const char* extension;
        const char* description; // UTF-8
    };

    FormatModule(const TGraphicClass& graphicClass, std::initializer_list<Format> formats);
    ~FormatModule();
    FormatModule(const FormatModule&) = delete;
    FormatModule& operator=(const FormatModule&) = delete;

private:
    const TGraphicClass& graphicClass_;
};
