#include "game/GameAI.h"

#include <sqlite3.h>
