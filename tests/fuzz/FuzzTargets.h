#pragma once
// The parsers that read text from users, files and older data, each as one fuzz target: an
// input of any bytes is read, and must either be accepted or refused with the parser's own
// error, never crash, hang or do anything undefined. Run by the libFuzzer programs (clang builds
// with VELMORA_FUZZ) and, over a fixed-seed random corpus, by the normal test suite.
#include <QByteArrayView>

#include <vector>

namespace fuzz {

using Target = void (*)(QByteArrayView data);

struct NamedTarget
{
    const char *name;
    Target run;
    // A few well-formed inputs the random loop starts its changes from.
    std::vector<const char *> seeds;
    // Inputs the normal test suite tries (a few seconds' worth).
    int rounds = 20000;
};

void filterText(QByteArrayView data); // store filter parser, with a company-like table
void dateText(QByteArrayView data); // typed dates in two locales
void moneyText(QByteArrayView data); // amounts
void settingsFile(QByteArrayView data); // settings file bytes: read, write one key, read again
void sqlText(QByteArrayView data); // query translation with the company schema

const std::vector<NamedTarget> &targets();

} // namespace fuzz
