#pragma once
// Floating-point numbers read from text as std::from_chars reads them (not every standard library has
// its floating-point overloads): an optional '-', digits with an optional '.', an optional exponent, or
// "inf", "infinity", "nan"; no blanks, no '+', no hexadecimal; the nearest value, independent of the
// locale.
namespace qv {

struct FloatingRead {
    const char* end = nullptr;  // past the number; null when the text does not start with one
    bool outOfRange = false;    // a number whose value does not fit: the value is left as it was
};

FloatingRead readFloating(const char* begin, const char* end, double& value);
FloatingRead readFloating(const char* begin, const char* end, float& value);

}  // namespace qv
