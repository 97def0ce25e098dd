// A fresh machine and window layer for each case, with the fake clock on and the framework's
// module started.
#pragma once

#include "framework.h"
#include "machine_fixture.h"

class WindowTest : public MachineTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
