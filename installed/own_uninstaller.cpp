#include "own_uninstaller.h"
