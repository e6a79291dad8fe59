#pragma once

#include "../app/Ui.h"
