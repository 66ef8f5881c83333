#pragma once
// A table of cases that only read shares one company made by the store, built once for the
// suite rather than once per case.
#include "support/CompanyFixture.h"

#include <gtest/gtest.h>

template <class Case> class SharedCompanyTest : public ::testing::TestWithParam<Case>
{
protected:
    static void SetUpTestSuite() { company = new testsupport::TempCompany; }
    static void TearDownTestSuite()
    {
        delete company;
        company = nullptr;
    }
    static inline testsupport::TempCompany *company = nullptr;
};
