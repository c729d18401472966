#include "simversion.h"
