// The shared company fixture is compiled here until the test support library lists it (it needs
// velmora_store, which that library does not link).
#include "support/CompanyFixture.cpp"
