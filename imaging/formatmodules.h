#pragma once

// The JPEG and PNG units' registrations with the process-wide picture format registry: each
// registers its formats when made and removes its class (and classes derived from it) when
// destroyed.
class JpegFormatModule {
public:
    JpegFormatModule();
    ~JpegFormatModule();
    JpegFormatModule(const JpegFormatModule&) = delete;
    JpegFormatModule& operator=(const JpegFormatModule&) = delete;
};

class PngFormatModule {
public:
    PngFormatModule();
    ~PngFormatModule();
    PngFormatModule(const PngFormatModule&) = delete;
    PngFormatModule& operator=(const PngFormatModule&) = delete;
};
