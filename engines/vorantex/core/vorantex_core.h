// Everything of the engine's core: build settings, board, keys and table,
// English move generation, learning file and opening book.
#pragma once

#include "build_settings.h"
#include "engine_board.h"
#include "english_moves.h"
#include "hash_table.h"
#include "learning_book.h"
#include "next_random.h"
#include "perft.h"
#include "russian_moves.h"
