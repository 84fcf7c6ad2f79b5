#pragma once

#include "formats/metafileplayerabi.h"

// Where a program of the core gets the metafile player: the one it carries itself (the window
// links it in, and says so with use()), else the module beside the program, loaded at the first
// call of player() and kept to the end (VISTREL_METAFILE_PLAYER, a path relative to the
// program's folder: ../lib/x86_64-linux-gnu/vistrel2000/metafileplayer.so on Debian, in the
// build tree as installed).
namespace MetafilePlayers {

// The player a program carries; call before any metafile is read.
void use(const VistrelMetafilePlayer& player);

// The player, loaded when first asked for, from any thread. Raises EInvalidGraphic naming the
// module and the reason when it cannot be loaded or is of another version.
const VistrelMetafilePlayer& player();

// Raises the failure the player reported: the exception class of its family's cause, with both
// its texts; an Exception with them where the family is not one the player raises.
[[noreturn]] void raise(const VistrelMetafileFailure& failure);

} // namespace MetafilePlayers
