// Each fuzz target over a bounded random corpus with a fixed seed: the seeds, then changes of
// them (bytes dropped, doubled, replaced, spliced from another seed, runs of one byte, nested
// brackets). A hang shows as the CTest timeout, a crash or undefined behaviour as a failed run
// (the sanitizer build makes the latter fatal).
#include "FuzzTargets.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QByteArray mutate(QRandomGenerator &rng, const std::vector<const char *> &seeds)
{
    QByteArray b(seeds[rng.bounded(quint32(seeds.size()))]);
    static const QByteArray pieces[] = { "(", ")", "'", "\"", "[", "]", "=", "NOT ", " OR ",
        " AND ", "\xED\xA0\x80", "\xD8\x00", "\xFF", "\r", "\n", "\x00", "9999999999999999999", "-",
        ".", "e", "IN (", ",", "*", "%", "\xE6\xBC\x94", "$", "0x" };
    const int changes = 1 + int(rng.bounded(6));
    for (int c = 0; c < changes; ++c) {
        const qsizetype at = b.isEmpty() ? 0 : qsizetype(rng.bounded(quint32(b.size() + 1)));
        switch (rng.bounded(6)) {
        case 0:
            if (!b.isEmpty() && at < b.size())
                b.remove(
                    at, 1 + qsizetype(rng.bounded(quint32(std::min<qsizetype>(8, b.size() - at)))));
            break;
        case 1:
            b.insert(at, char(rng.bounded(256)));
            break;
        case 2:
            b.insert(at, pieces[rng.bounded(quint32(std::size(pieces)))]);
            break;
        case 3: // a long run of one piece: deep nesting, long lists
            b.insert(at,
                pieces[rng.bounded(quint32(std::size(pieces)))].repeated(
                    1 + int(rng.bounded(400))));
            break;
        case 4:
            b.insert(at, QByteArray(seeds[rng.bounded(quint32(seeds.size()))]));
            break;
        default:
            if (at < b.size())
                b[at] = char(rng.bounded(256));
            break;
        }
    }
    return b;
}

class FuzzLoop : public ::testing::TestWithParam<fuzz::NamedTarget>
{
};

TEST_P(FuzzLoop, ReadsOrRefusesEveryInput)
{
    const fuzz::NamedTarget &t = GetParam();
    for (const char *seed : t.seeds)
        t.run(QByteArrayView(seed));
    QRandomGenerator rng(20261217);
    for (int round = 0; round < t.rounds; ++round)
        t.run(mutate(rng, t.seeds));
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzLoop, ::testing::ValuesIn(fuzz::targets()),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
