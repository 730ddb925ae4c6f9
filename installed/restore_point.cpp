#include "restore_point.h"
