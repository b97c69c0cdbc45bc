// Reads arbitrary bytes as a component's stored properties: every outcome is either
// a successful read or EReadError, never a crash or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/Filer.h"

namespace {

class TFuzzTarget : public TComponent {
public:
    TFuzzTarget() : TComponent(nullptr) { }
    void DefineProperties(TFiler& filer) override
    {
        filer.DefineProperty(
            "ColorList",
            [](TReader& r) {
                r.ReadListBegin();
                while (!r.EndOfList()) r.ReadInteger32();
                r.ReadListEnd();
            },
            nullptr, false);
        filer.DefineBinaryProperty(
            "Data", [](TStream& s) { s.ReadRemaining(); }, nullptr, false);
        filer.DefineProperty(
            "Strings",
            [](TReader& r) {
                r.ReadListBegin();
                while (!r.EndOfList()) {
                    if (r.NextValue() == vaWString)
                        r.ReadWideString();
                    else
                        r.ReadString();
                }
                r.ReadListEnd();
            },
            nullptr, false);
        filer.DefineProperty("Keys", nullptr, nullptr, false);  // skipped whatever it holds
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzTarget target;
    try {
        ReadPropertiesFromBytes(target, std::string(reinterpret_cast<const char*>(data), size));
    } catch (const EReadError&) { }
    return 0;
}
