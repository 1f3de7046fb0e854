// The baseline of the tool start benchmark: a C++ program of the same kind (iostreams, a string, one
// printed version line) that links the standard library alone.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const std::string name = argc > 0 ? argv[0] : "version-baseline";
    std::printf("%s 0.1.0\n", name.substr(name.rfind('/') + 1).c_str());
    return 0;
}
