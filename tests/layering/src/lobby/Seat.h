#pragma once

#include "game/Card.h"
