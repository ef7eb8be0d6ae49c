#include "common/targa.h"

#include <gtest/gtest.h>
