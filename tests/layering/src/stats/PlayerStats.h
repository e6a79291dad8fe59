#pragma once

#include "table/CardController2.h"
