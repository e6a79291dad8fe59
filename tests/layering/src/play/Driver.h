#pragma once

#include "table/PileView.h"
