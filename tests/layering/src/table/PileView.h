#pragma once

#include "game/Card.h"
#include "play/GameController.h"
