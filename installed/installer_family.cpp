#include "installer_family.h"
