#include "installed_programs.h"
