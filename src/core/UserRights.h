#pragma once

namespace store {
class Dataset;
}

namespace core {

// Sets every right of the `Users` row being edited (each of its Boolean fields) to true: the
// first user of a new company and the sample company's user may use every command.
void grantEveryRight(store::Dataset &users);

} // namespace core
