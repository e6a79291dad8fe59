#pragma once

#include "game/Card.h"
#include "table/PileView.h"
#include <vector>
