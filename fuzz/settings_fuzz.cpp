// Fuzz target for the settings file's text: any bytes read without a fault; a value has no spaces at
// its ends, and a web address taken holds no control byte.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/user_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* key : {"web-page", "stencil-shadows", "toon", "effects", "bloom", ""}) {
        const std::string value = qv::settingValue(text, key);
        if (!value.empty() && (value.front() == ' ' || value.back() == ' ' || value.find('\n') != std::string::npos))
            std::abort();
        (void)qv::switchValue(value);
        if (qv::isOpenableWebAddress(value)) {
            if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) std::abort();
            for (unsigned char c : value)
                if (c < 0x20 || c == 0x7F) std::abort();
        }
    }
    return 0;
}
