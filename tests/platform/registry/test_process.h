// The registry tests' folder and program runs now come from tests/support.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_device.h"
