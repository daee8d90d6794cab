// Precompiled once for all test programs (see bvx_test): the common headers
// and GoogleTest.
#pragma once

#include "common.h"

#include <gtest/gtest.h>
