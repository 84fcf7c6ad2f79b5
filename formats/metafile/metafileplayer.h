#pragma once

#include "formats/metafileplayerabi.h"

// The metafile player behind its plain boundary (formats/metafileplayerabi.h): what the module
// exports, and what a program that carries the player hands to MetafilePlayers::use().
extern "C" const VistrelMetafilePlayer* vistrel_metafile_player(void);
