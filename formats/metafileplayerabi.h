#pragma once

// The boundary between the programs of the core and the metafile player, which draws with Qt and
// lives in a module of its own (formats/metafile/), loaded when a program first reads a metafile.
// Plain C, so that the module and the program share nothing but these types: no C++ library, no
// exception and no allocation crosses it.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Raised for a version of this boundary other than the program's own.
#define VISTREL_METAFILE_PLAYER_ABI 1

// A failure of the player, as plain data: its family and cause (base/failuretable.h), the class
// of the exception, and both its texts, UTF-8, cut to the room there is.
struct VistrelMetafileFailure {
    char family[32];
    int cause;
    char className[64];
    char message[512];
    char shellMessage[512];
};

struct VistrelMetafilePlayer {
    int abiVersion;
    // Makes ready what playing needs (Qt's application object, for fonts), from any thread, once
    // before the first open().
    void (*prepare)(void);
    // Undoes what prepare() made, once the program reads no more.
    void (*finish)(void);
    // Reads the metafile of size bytes (a copy is kept). 1 with *metafile set and its frame in
    // pixels on success; 0 with failure filled otherwise.
    int (*open)(const unsigned char* bytes, size_t size, void** metafile, int* width, int* height,
                struct VistrelMetafileFailure* failure);
    // Plays an opened metafile at its frame's size over full transparency into pixels: width x
    // height colours 0xAARRGGBB, rows stride bytes apart. 1 on success; 0 with failure filled.
    int (*render)(void* metafile, unsigned char* pixels, ptrdiff_t stride, struct VistrelMetafileFailure* failure);
    void (*close)(void* metafile);
};

// The one symbol the module exports.
typedef const struct VistrelMetafilePlayer* (*VistrelMetafilePlayerEntry)(void);
#define VISTREL_METAFILE_PLAYER_ENTRY "vistrel_metafile_player"

#ifdef __cplusplus
}
#endif
