#pragma once
// The bits of one trivially copyable value read as another of the same size (a float's from its uint32).
// Copied through memory, which every standard library offers (std::bit_cast is not in every one).
#include <cstring>
#include <type_traits>

namespace qv {

template <typename To, typename From>
To bitsAs(const From& from) {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace qv
