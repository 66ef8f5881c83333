// The libFuzzer entry of one target, chosen by VELMORA_FUZZ_TARGET (a name of
// fuzz::targets()); built only by the clang fuzz programs, empty elsewhere.
#ifdef VELMORA_FUZZ_TARGET
#include "FuzzTargets.h"

#include <QCoreApplication>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const fuzz::Target target = [] {
        for (const fuzz::NamedTarget &t : fuzz::targets()) {
            if (std::strcmp(t.name, VELMORA_FUZZ_TARGET) == 0)
                return t.run;
        }
        return fuzz::Target(nullptr);
    }();
    target(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
#endif
